/*
 * Tests CopyStartUpFolder, which fills a per-user data folder from a StartUp folder: it copies
 * what is absent, never overwrites, writes each file through a temporary name, raises when a copy
 * is impossible, and waits for a temporary another start holds locked. It also tests where
 * RoamingAppDataFolder and ExecutableFolder point. The fixture gives each test a fresh folder
 * under the system temporary folder, with the source and a target shaped like HOME/.local/share
 * inside it, and removes it by relative names, since some tests build paths longer than the system
 * accepts.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "rtl/StartUpCopy.h"
#include "rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps bytes such as NUL and 0xFF as they are.
    std::ofstream(file, std::ios::binary) << content;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Removes `name` below the folder `parent` and everything in it, by relative
// names: the trees here may have paths too long for the system.
void RemoveTree(int parent, const char* name) {
    // O_NOFOLLOW keeps a link from being entered, so it is removed as an entry and what it names
    // stays; anything that is not a folder fails here and is unlinked instead.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    // The folder stream takes over fd, and closedir closes it.
    DIR* folder = ::fdopendir(fd);
    while (const dirent* entry = ::readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            RemoveTree(::dirfd(folder), entry->d_name);
    ::closedir(folder);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// Makes folders inside one another below `top` until the path is longer than
// the system takes, step by step, with an empty file `file` in the last one;
// returns the last one's path.
fs::path MakeTooLongPath(const fs::path& top, const char* file) {
    fs::create_directories(top);
    const std::string part(200, 'd');
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fs::path path = top;
    // Each step adds 201 characters (a slash and 200 letters) until the whole path exceeds
    // PATH_MAX; mkdirat and openat only ever see the short relative name.
    while (path.native().size() <= PATH_MAX) {
        ::mkdirat(fd, part.c_str(), 0700);
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        path /= part;
    }
    ::close(::openat(fd, file, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ::close(fd);
    return path;
}

// Every path below `folder` that holds the temporary name.
std::vector<fs::path> Temporaries(const fs::path& folder) {
    std::vector<fs::path> found;
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() == rtl::StartUpCopyTemporaryName) found.push_back(entry.path());
    return found;
}

class StartUpCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in the buffer in place, which is why pattern's data is
        // passed.
        std::string pattern = (fs::temp_directory_path() / "rtl-startup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        source_ = root_ / "StartUp";
        target_ = root_ / "home" / ".local" / "share";
    }
    // Relative-name removal copes with the over-long trees some tests leave.
    void TearDown() override { RemoveTree(AT_FDCWD, root_.c_str()); }

    fs::path root_, source_, target_;
};

TEST_F(StartUpCopy, CopiesNestedFoldersAndCreatesMissingOnes) {
    // The length is given because the literal holds a NUL; the five bytes include NUL and 0xFF.
    const std::string binary("a\0b\xff\n", 5);
    Write(source_ / "top.txt", "top");
    Write(source_ / "sub" / "inner.txt", "inner");
    Write(source_ / "sub" / "deeper" / "data.bin", binary);
    fs::create_directories(source_ / "empty");
    fs::create_symlink(source_ / "top.txt", source_ / "linked.txt");

    rtl::CopyStartUpFolder(source_, target_);

    EXPECT_EQ(Read(target_ / "top.txt"), "top");
    EXPECT_EQ(Read(target_ / "sub" / "inner.txt"), "inner");
    EXPECT_EQ(Read(target_ / "sub" / "deeper" / "data.bin"), binary);
    EXPECT_TRUE(fs::is_directory(target_ / "empty"));
    // A link is copied as the file it names.
    EXPECT_FALSE(fs::is_symlink(target_ / "linked.txt"));
    EXPECT_EQ(Read(target_ / "linked.txt"), "top");
    // Straight into the target: no "StartUp" folder inside it.
    EXPECT_FALSE(fs::exists(target_ / "StartUp"));
}

TEST_F(StartUpCopy, LeavesExistingFilesAloneAndFillsExistingFolders) {
    Write(source_ / "settings.ini", "shipped");
    Write(source_ / "sub" / "new.txt", "new");
    // A file the user already has must survive the copy.
    Write(target_ / "settings.ini", "the user's own");
    Write(target_ / "sub" / "mine.txt", "mine");
    // A dangling link at the target counts as existing and is never written through.
    Write(source_ / "link.txt", "shipped");
    // The link names a file that does not exist; the check below shows the copy did not create it
    // through the link.
    fs::create_symlink(root_ / "elsewhere.txt", target_ / "link.txt");

    rtl::CopyStartUpFolder(source_, target_);

    EXPECT_EQ(Read(target_ / "settings.ini"), "the user's own");
    EXPECT_EQ(Read(target_ / "sub" / "mine.txt"), "mine");
    EXPECT_EQ(Read(target_ / "sub" / "new.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(target_ / "link.txt"));
    EXPECT_FALSE(fs::exists(root_ / "elsewhere.txt"));
}

TEST_F(StartUpCopy, WithoutAStartUpFolderNothingIsCreated) {
    rtl::CopyStartUpFolder(source_, target_);
    EXPECT_FALSE(fs::exists(root_ / "home"));

    // A source that is a file, not a folder, must create nothing either.
    Write(source_, "a file, not a folder");
    rtl::CopyStartUpFolder(source_, target_);
    EXPECT_FALSE(fs::exists(root_ / "home"));
}

TEST_F(StartUpCopy, ImpossibleCopiesRaise) {
    struct Case {
        const char* what;
        // Builds the case in the fresh source, target and root.
        std::function<void(const fs::path& source, const fs::path& target, const fs::path& root)> arrange;
    };
    const Case cases[] = {
        {"a file where a folder must go",
         [](const fs::path& s, const fs::path& t, const fs::path&) {
             Write(s / "sub" / "inner.txt", "inner");
             Write(t / "sub", "a file");
         }},
        {"a folder where a file must go",
         [](const fs::path& s, const fs::path& t, const fs::path&) {
             Write(s / "data.txt", "data");
             fs::create_directories(t / "data.txt");
         }},
        {"the target folder itself is a file",
         [](const fs::path& s, const fs::path& t, const fs::path&) {
             Write(s / "data.txt", "data");
             Write(t, "a file");
         }},
        {"a named pipe is no file to copy",
         [](const fs::path& s, const fs::path&, const fs::path&) {
             fs::create_directories(s);
             // A failing ASSERT here only leaves the lambda; the loop still runs the copy.
             ASSERT_EQ(::mkfifo((s / "pipe").c_str(), 0600), 0);
         }},
        {"a link to nothing",
         [](const fs::path& s, const fs::path&, const fs::path& r) {
             fs::create_directories(s);
             fs::create_symlink(r / "nothing", s / "broken");
         }},
        {"a folder that holds itself through a link",
         [](const fs::path& s, const fs::path&, const fs::path&) {
             fs::create_directories(s / "sub");
             // The link inside sub points back at the source, so following it would never end.
             fs::create_directory_symlink(s, s / "sub" / "loop");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty root, since the previous one left its own tree.
        fs::remove_all(root_);
        fs::create_directories(root_);
        c.arrange(source_, target_, root_);
        EXPECT_THROW(rtl::CopyStartUpFolder(source_, target_), rtl::Exception);
    }
}

TEST_F(StartUpCopy, LeftoverTemporaryFilesAreNeverTakenForACopy) {
    const std::string temp = rtl::StartUpCopyTemporaryName;
    // Larger than the leftover temporary, so content from the leftover cannot pass for the
    // finished copy.
    Write(source_ / "big.bin", std::string(300000, 'x'));
    Write(source_ / "done" / "kept.txt", "kept");
    // What a start stopped part-way leaves: a temporary beside a file still
    // to copy, and one in a folder whose files are all in place by now.
    Write(target_ / temp, "half of big.bin");
    Write(target_ / "done" / "kept.txt", "the user's own");
    // The folder's files are all in place, yet its leftover must still go.
    Write(target_ / "done" / temp, "half of something");

    rtl::CopyStartUpFolder(source_, target_);

    EXPECT_EQ(Read(target_ / "big.bin"), Read(source_ / "big.bin"));
    EXPECT_EQ(Read(target_ / "done" / "kept.txt"), "the user's own");
    // Every leftover temporary is expected to be gone after the copy.
    EXPECT_EQ(Temporaries(target_), std::vector<fs::path>{});
}

TEST_F(StartUpCopy, SourceEntriesOfTheTemporaryNameAreNotCopied) {
    const std::string temp = rtl::StartUpCopyTemporaryName;
    Write(source_ / temp, "stray");
    // A folder of the temporary name, with content, must not be copied either.
    Write(source_ / "sub" / temp / "inside.txt", "stray");
    Write(source_ / "sub" / "real.txt", "real");

    rtl::CopyStartUpFolder(source_, target_);

    EXPECT_EQ(Read(target_ / "sub" / "real.txt"), "real");
    EXPECT_EQ(Temporaries(target_), std::vector<fs::path>{});
}

// A write that fails part-way, here at a file size limit, as a full disk would.
TEST_F(StartUpCopy, CopyFailingPartWayLeavesNeitherTheFileNorItsTemporary) {
    const std::string content(1 << 20, 'z');
    Write(source_ / "sub" / "large.bin", content);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which would end the process; ignored, the write fails
    // with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 100000 bytes is well below the 1 MiB file, so the write stops part-way.
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool raised = false;
    try {
        rtl::CopyStartUpFolder(source_, target_);
    } catch (const rtl::Exception&) {
        raised = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    EXPECT_FALSE(fs::exists(target_ / "sub" / "large.bin"));
    EXPECT_EQ(Temporaries(target_), std::vector<fs::path>{});
    // The next start copies it whole.
    rtl::CopyStartUpFolder(source_, target_);
    EXPECT_EQ(Read(target_ / "sub" / "large.bin"), content);
}

// Two starts at once: the second waits for the temporary that the first is
// writing instead of taking it for a leftover, and then finds the file there.
TEST_F(StartUpCopy, ATemporaryAnotherStartIsWritingIsWaitedFor) {
    Write(source_ / "shared.txt", "from the second start");
    fs::create_directories(target_);
    const fs::path temp = target_ / rtl::StartUpCopyTemporaryName;
    // Lets the main thread start the copy only once the temporary exists and is locked.
    std::promise<void> locked;
    bool placed = false;
    std::thread first([&] {
        // The temporary is created exclusively and held with an exclusive flock, as a start that
        // is still writing it would hold it.
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ::flock(fd, LOCK_EX);
        locked.set_value();
        // Holds the lock long enough that the copy runs into it while the temporary is still
        // empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string content = "from the first start";
        // Renaming the temporary onto the final name is what finishes a copy.
        placed = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
                 ::rename(temp.c_str(), (target_ / "shared.txt").c_str()) == 0;
        ::close(fd);
    });
    locked.get_future().wait();
    EXPECT_NO_THROW(rtl::CopyStartUpFolder(source_, target_));
    first.join();

    EXPECT_TRUE(placed);
    // The first start's file is kept; the second found it in place and did not overwrite it.
    EXPECT_EQ(Read(target_ / "shared.txt"), "from the first start");
    EXPECT_EQ(Temporaries(target_), std::vector<fs::path>{});
}

TEST_F(StartUpCopy, PathsTooLongForTheSystemRaise) {
    struct Case {
        const char* what;
        // Arranges the case and returns the source and target to copy.
        std::function<std::pair<fs::path, fs::path>(const fs::path& source, const fs::path& target,
                                                    const fs::path& root)>
            arrange;
    };
    const Case cases[] = {
        {"the source folder's own path",
         [](const fs::path&, const fs::path& t, const fs::path& r) {
             // The source folder itself lies at the end of the over-long path.
             return std::pair(MakeTooLongPath(r / "deep", "file.txt"), t);
         }},
        {"a file deep inside the source",
         [](const fs::path& s, const fs::path& t, const fs::path&) {
             MakeTooLongPath(s / "sub", "file.txt");
             return std::pair(s, t);
         }},
        {"the target folder",
         [](const fs::path& s, const fs::path&, const fs::path& r) {
             Write(s / "data.txt", "data");
             return std::pair(s, MakeTooLongPath(r / "home", "mine.txt"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's tree can be too long for path-based removal.
        RemoveTree(AT_FDCWD, root_.c_str());
        fs::create_directories(root_);
        const auto [source, target] = c.arrange(source_, target_, root_);
        EXPECT_THROW(rtl::CopyStartUpFolder(source, target), rtl::Exception);
    }
}

TEST(StartUpFolders, RoamingFolderFollowsXdgDataHomeElseHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME is used as it is; an empty or relative one is ignored, as is an
    // unset one, and the folder falls back to .local/share under HOME.
    const Case cases[] = {
        {"/data/of/user", "/data/of/user"},
        {"", "/home/someone/.local/share"},
        {"relative/path", "/home/someone/.local/share"},
        {std::nullopt, "/home/someone/.local/share"},
    };
    // Both variables are saved so that the process environment can be put back after the cases.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> savedXdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    const char* oldHome = std::getenv("HOME");
    const std::optional<std::string> savedHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;

    ::setenv("HOME", "/home/someone", 1);
    for (const Case& c : cases) {
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(rtl::RoamingAppDataFolder(), fs::path(c.expected)) << (c.xdg ? *c.xdg : "unset");
    }

    if (savedXdg)
        ::setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    if (savedHome)
        ::setenv("HOME", savedHome->c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST(StartUpFolders, ExecutableFolderHoldsTheRunningProgram) {
    // rtl_tests is expected to be the file name of this test program.
    EXPECT_TRUE(fs::is_regular_file(rtl::ExecutableFolder() / "rtl_tests"));
}

}  // namespace
