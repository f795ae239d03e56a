#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "rtl/StartUpCopy.h"
#include "rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StartUpCopy : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rtl-startup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        source_ = root_ / "StartUp";
        target_ = root_ / "home" / ".local" / "share";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_, source_, target_;
};

TEST_F(StartUpCopy, CopiesNestedFoldersAndCreatesMissingOnes) {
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
    Write(target_ / "settings.ini", "the user's own");
    Write(target_ / "sub" / "mine.txt", "mine");
    // A dangling link at the target counts as existing and is never written through.
    Write(source_ / "link.txt", "shipped");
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

    Write(source_, "a file, not a folder");
    rtl::CopyStartUpFolder(source_, target_);
    EXPECT_FALSE(fs::exists(root_ / "home"));
}

TEST_F(StartUpCopy, ImpossibleCopiesRaise) {
    struct Case {
        const char* what;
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
             fs::create_directory_symlink(s, s / "sub" / "loop");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_);
        fs::create_directories(root_);
        c.arrange(source_, target_, root_);
        EXPECT_THROW(rtl::CopyStartUpFolder(source_, target_), rtl::Exception);
    }
}

TEST(StartUpFolders, RoamingFolderFollowsXdgDataHomeElseHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/of/user", "/data/of/user"},
        {"", "/home/someone/.local/share"},
        {"relative/path", "/home/someone/.local/share"},
        {std::nullopt, "/home/someone/.local/share"},
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> savedXdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    const char* oldHome = std::getenv("HOME");
    const std::optional<std::string> savedHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;

    ::setenv("HOME", "/home/someone", 1);
    for (const Case& c : cases) {
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(rtl::RoamingAppDataFolder(), fs::path(c.expected)) << (c.xdg ? *c.xdg : "unset");
    }

    if (savedXdg) ::setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (savedHome) ::setenv("HOME", savedHome->c_str(), 1);
    else ::unsetenv("HOME");
}

TEST(StartUpFolders, ExecutableFolderHoldsTheRunningProgram) {
    EXPECT_TRUE(fs::is_regular_file(rtl::ExecutableFolder() / "rtl_tests"));
}

}  // namespace
