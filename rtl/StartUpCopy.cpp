#include "rtl/StartUpCopy.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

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

// Removes the file that a failed copy has begun and raises: a half-written
// file would count as existing at the next start and never be mended.
[[noreturn]] void AbandonCopy(Descriptor& out, const fs::path& to, int error) {
    ::close(out.Release());
    ::unlink(to.c_str());
    RaiseCopyError("Cannot write", to, error);
}

// Copies one file unless something already stands at `to`.
void CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        if (fs::is_directory(fs::status(to, ec))) RaiseCopyError("Cannot copy to", to, "a folder stands there");
        return;  // an existing file is the user's now, whatever its content
    }

    // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below.
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.Get() < 0) RaiseCopyError("Cannot read", from, errno);
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0) RaiseCopyError("Cannot read", from, errno);
    if (!S_ISREG(st.st_mode)) RaiseCopyError("Cannot copy", from, "not a regular file");

    // O_EXCL: never write through a link or over a file that appeared meanwhile.
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
    if (out.Get() < 0) {
        if (errno == EEXIST) return;
        RaiseCopyError("Cannot create", to, errno);
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            AbandonCopy(out, to, errno);
        }
        if (n == 0) break;
        if (!WriteAll(out.Get(), buffer.data(), static_cast<size_t>(n))) AbandonCopy(out, to, errno);
    }
    if (::close(out.Release()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        RaiseCopyError("Cannot write", to, error);
    }
}

void MakeFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(fs::status(folder, ec))) return;
    if (fs::exists(fs::symlink_status(folder, ec))) RaiseCopyError("Cannot create folder", folder, "a file stands there");
    if (!fs::create_directory(folder, ec) && !fs::is_directory(fs::status(folder, ec)))
        RaiseCopyError("Cannot create folder", folder, ec.message());
}

using FolderId = std::pair<dev_t, ino_t>;

// Links are followed; a folder that holds itself through a link is refused
// rather than copied into ever deeper folders.
void CopyFolder(const fs::path& from, const fs::path& to, std::set<FolderId>& open) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) RaiseCopyError("Cannot read folder", from, errno);
    const FolderId id{st.st_dev, st.st_ino};
    if (!open.insert(id).second) RaiseCopyError("Cannot copy", from, "the folder holds itself through a link");

    std::error_code listError;
    fs::directory_iterator it(from, listError);
    for (; !listError && it != fs::directory_iterator(); it.increment(listError)) {
        const fs::path source = it->path();
        const fs::path dest = to / source.filename();
        std::error_code ec;
        if (fs::is_directory(fs::status(source, ec))) {
            MakeFolder(dest);
            CopyFolder(source, dest, open);
        } else {
            CopyFile(source, dest);
        }
    }
    if (listError) RaiseCopyError("Cannot read folder", from, listError.message());
    open.erase(id);
}

}  // namespace

void CopyStartUpFolder(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_directory(fs::status(source, ec))) return;
    if (!fs::is_directory(fs::status(target, ec))) {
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
    const fs::path exeFolder = ExecutableFolder();
    if (exeFolder.empty()) return;  // no folder known, so none beside it
    const fs::path source = exeFolder / "StartUp";
    std::error_code ec;
    if (!fs::is_directory(fs::status(source, ec))) return;
    const fs::path target = RoamingAppDataFolder();
    if (target.empty()) RaiseCopyError("Cannot copy", source, "no application-data folder is known");
    CopyStartUpFolder(source, target);
}

}  // namespace rtl
