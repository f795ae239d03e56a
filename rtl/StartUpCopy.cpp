#include "rtl/StartUpCopy.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace rtl {

namespace {

[[noreturn]] void RaiseCopyError(const char* what, const fs::path& path, const std::string& why) {
    throw Exception(UnicodeString::FromUtf8(std::string(what) + " \"" + path.string() + "\": " + why));
}
// Takes errno by value before anything can change it.
[[noreturn]] void RaiseCopyError(const char* what, const fs::path& path, int error) {
    RaiseCopyError(what, path, std::string(std::strerror(error)));
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// stat or lstat: false when nothing is there; raises when that cannot be
// told, a path too long for the system among the reasons, rather than take
// the entry for missing.
bool StatOf(int (*call)(const char*, struct stat*), const fs::path& path, struct stat& st) {
    if (call(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    RaiseCopyError("Cannot read", path, errno);
}
// Whether anything stands at `path`, a link to nothing included.
bool Exists(const fs::path& path) {
    struct stat st = {};
    return StatOf(::lstat, path, st);
}
bool IsFolder(const fs::path& path) {
    struct stat st = {};
    return StatOf(::stat, path, st) && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A file is written under a temporary name in its target folder and renamed
// into place only once it is whole and flushed: a start stopped part-way
// leaves no half file under the file's own name, which the next start would
// take for the user's. The name is hidden and the unit's own.
constexpr const char* TemporaryName = StartUpCopyTemporaryName;

// Two starts at once share a folder's temporary file. Whoever renames or
// removes it holds its lock and has made sure that the name still leads to
// the file locked. Locks the open temporary `fd`; false when `temp` no
// longer leads to it.
bool LockTemporary(int fd, const fs::path& temp) {
    // Where the file system has no locks this fails, and the copy goes on
    // without: there only one start at a time is safe.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat opened = {}, named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(temp.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Removes the temporary file that a start stopped part-way left; waits for
// one that another start is writing, which is gone by then.
void RemoveLeftover(const fs::path& temp) {
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(temp.c_str(), O_RDWR | Flags);
    // The temporary of a read-only file; some file systems lock only what is open for writing.
    if (fd < 0 && errno == EACCES) fd = ::open(temp.c_str(), O_RDONLY | Flags);
    if (fd < 0) {
        if (errno == ENOENT) return;
        RaiseCopyError("Cannot remove", temp, errno);
    }
    const Descriptor leftover(fd);
    if (LockTemporary(fd, temp) && ::unlink(temp.c_str()) != 0 && errno != ENOENT)
        RaiseCopyError("Cannot remove", temp, errno);
}

// Creates the temporary file, locked, with the copy's permissions.
Descriptor CreateTemporary(const fs::path& temp, mode_t mode) {
    for (;;) {
        Descriptor out(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (out.Get() < 0) {
            if (errno != EEXIST) RaiseCopyError("Cannot create", temp, errno);
            RemoveLeftover(temp);
        } else if (LockTemporary(out.Get(), temp)) {
            return out;
        }  // else another start took it for a leftover before it was locked
    }
}

// Removes the locked temporary `out` at `temp` and raises.
[[noreturn]] void AbandonCopy(Descriptor& out, const fs::path& temp, const fs::path& to, int error) {
    ::unlink(temp.c_str());
    ::close(out.Release());
    RaiseCopyError("Cannot write", to, error);
}

// Writes everything of `in` into the temporary `out` and flushes it.
void WriteCopy(const Descriptor& in, Descriptor& out, const fs::path& temp, const fs::path& to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            AbandonCopy(out, temp, to, errno);
        }
        if (n == 0) break;
        if (!WriteAll(out.Get(), buffer.data(), static_cast<size_t>(n))) AbandonCopy(out, temp, to, errno);
    }
    if (::fsync(out.Get()) != 0) AbandonCopy(out, temp, to, errno);
}

// Renames the whole temporary into place unless something has come to stand
// there meanwhile: false then.
bool PlaceCopy(Descriptor& out, const fs::path& temp, const fs::path& to) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // A file system without that rename (NFS among them): a new link replaces nothing either.
    if (errno == EINVAL && ::link(temp.c_str(), to.c_str()) == 0) {
        ::unlink(temp.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    AbandonCopy(out, temp, to, errno);
}

// Copies one file unless something already stands at `to`.
void CopyFile(const fs::path& from, const fs::path& to) {
    if (Exists(to)) {
        struct stat st = {};
        if (::stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            RaiseCopyError("Cannot copy to", to, "a folder stands there");
        return;  // an existing file is the user's now, whatever its content
    }

    // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below.
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.Get() < 0) RaiseCopyError("Cannot read", from, errno);
    struct stat st = {};
    if (::fstat(in.Get(), &st) != 0) RaiseCopyError("Cannot read", from, errno);
    if (!S_ISREG(st.st_mode)) RaiseCopyError("Cannot copy", from, "not a regular file");

    const fs::path temp = to.parent_path() / TemporaryName;
    Descriptor out = CreateTemporary(temp, st.st_mode & 0777);
    if (!Exists(to)) {  // else placed by another start while this one waited
        WriteCopy(in, out, temp, to);
        if (PlaceCopy(out, temp, to)) return;
    }
    ::unlink(temp.c_str());
}

void MakeFolder(const fs::path& folder) {
    if (IsFolder(folder)) return;
    if (Exists(folder)) RaiseCopyError("Cannot create folder", folder, "a file stands there");
    std::error_code ec;
    if (!fs::create_directory(folder, ec) && !IsFolder(folder))
        RaiseCopyError("Cannot create folder", folder, ec.message());
}

using FolderId = std::pair<dev_t, ino_t>;

// Links are followed; a folder that holds itself through a link is refused
// rather than copied into ever deeper folders.
void CopyFolder(const fs::path& from, const fs::path& to, std::set<FolderId>& open) {
    struct stat st = {};
    if (::stat(from.c_str(), &st) != 0) RaiseCopyError("Cannot read folder", from, errno);
    const FolderId id{st.st_dev, st.st_ino};
    if (!open.insert(id).second) RaiseCopyError("Cannot copy", from, "the folder holds itself through a link");

    RemoveLeftover(to / TemporaryName);
    std::error_code listError;
    fs::directory_iterator it(from, listError);
    for (; !listError && it != fs::directory_iterator(); it.increment(listError)) {
        const fs::path source = it->path();
        if (source.filename() == TemporaryName) continue;
        const fs::path dest = to / source.filename();
        if (IsFolder(source)) {
            MakeFolder(dest);
            CopyFolder(source, dest, open);
        } else {
            CopyFile(source, dest);
        }
    }
    if (listError) RaiseCopyError("Cannot read folder", from, listError.message());
    open.erase(id);
}

// The folder "StartUp" beside the executable; empty when there is none, or
// when no executable is known (no /proc) and so no folder beside it.
fs::path StartUpBesideExecutable() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path source = exe.parent_path() / "StartUp";
        return IsFolder(source) ? source : fs::path();
    }
    if (ec != std::errc::filename_too_long) return fs::path();
    // The folder's path is too long for the system to give or to use. Whether
    // a folder "StartUp" lies there is still told by the name the program was
    // started by, relative to the working folder it started in, as long as
    // that name is the executable's own and not a link to it.
    const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    struct stat self = {}, named = {};
    if (started && ::stat("/proc/self/exe", &self) == 0 && ::lstat(started, &named) == 0 &&
        self.st_dev == named.st_dev && self.st_ino == named.st_ino &&
        !IsFolder(fs::path(started).parent_path() / "StartUp"))
        return fs::path();
    RaiseCopyError("Cannot copy", "StartUp", "the path of the executable's folder is too long for the system");
}

}  // namespace

void CopyStartUpFolder(const fs::path& source, const fs::path& target) {
    if (!IsFolder(source)) return;
    if (!IsFolder(target)) {
        std::error_code ec;
        fs::create_directories(target, ec);
        if (ec) RaiseCopyError("Cannot create folder", target, ec.message());
    }
    std::set<FolderId> open;
    CopyFolder(source, target, open);
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path RoamingAppDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);

    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return fs::path();
    return fs::path(home) / ".local" / "share";
}

void StartUpCopyInitialization() {
    const fs::path source = StartUpBesideExecutable();
    if (source.empty()) return;
    const fs::path target = RoamingAppDataFolder();
    if (target.empty()) RaiseCopyError("Cannot copy", source, "no application-data folder is known");
    CopyStartUpFolder(source, target);
}

}  // namespace rtl
