// The build-time generator must turn away input that would compile into wrong
// tables, and say why.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the whole file byte for byte; a file that cannot be opened gives an empty string, which
// the tests below treat as a missing input or as no stderr output.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates on open, so a shorter input never keeps the tail of the one written by an earlier
// case.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

struct Case {
    const char* name;
    std::function<void(std::string&)> change;
    // The expected refusal is matched as a substring of stderr, so it need only hold a distinctive
    // part of the generator's text.
    const char* message;  // part of the refusal; null when the input is fine
};

class DataGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs from sharing one scratch directory.
        dir_ = fs::path(::testing::TempDir()) / ("datagen-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the generator on `good` changed as the case says and checks the outcome.
    void Expect(const std::string& mode, const std::string& good, const Case& c) {
        SCOPED_TRACE(c.name);
        std::string input = good;
        // Each case changes its own copy, so every case starts from the unaltered good input
        // rather than from the previous case's result.
        c.change(input);
        const fs::path in = dir_ / "input", out = dir_ / "out.cpp", errors = dir_ / "errors";
        WriteFile(in, input);
        // Removed first so that an output left by an earlier case can neither satisfy the success
        // check nor fail the refusal check.
        fs::remove(out);
        const std::string cmd = std::string("'") + MERIVAN_DATAGEN + "' " + mode + " '" + in.string() + "' '" +
                                out.string() + "' 2>'" + errors.string() + "'";
        const int raw = std::system(cmd.c_str());
        // A run killed by a signal maps to -1, so a crash never passes as success (0) or as a
        // refusal (1).
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::string message = ReadFile(errors);
        // Messages name the input by its path; match against a fixed name.
        for (size_t p; (p = message.find(in.string())) != std::string::npos;)
            message.replace(p, in.string().size(), "INPUT");

        if (!c.message) {
            EXPECT_EQ(status, 0) << message;
            EXPECT_TRUE(fs::exists(out));
            return;
        }
        EXPECT_EQ(status, 1);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(out)) << "output written despite the refusal";
    }

    fs::path dir_;
};

TEST_F(DataGenTest, VerseInputIsCheckedBeforeAnythingIsWritten) {
    const std::string good = ReadFile(MERIVAN_KJV_FILE);
    ASSERT_FALSE(good.empty());
    const Case cases[] = {
        {"as it stands", [](std::string&) {}, nullptr},
        {"no line break after the last record", [](std::string& s) { s.pop_back(); }, nullptr},
        {"last record missing", [](std::string& s) { s.erase(s.rfind('\n', s.size() - 2) + 1); }, "31101 records"},
        {"one record too many", [](std::string& s) { s += "\"31103\";\"Rev 22:22\";\"Amen.\"\n"; }, "31103 records"},
        {"blank line at the end", [](std::string& s) { s += "\n"; }, "31103 records"},
        {"CR LF line breaks", [](std::string& s) { s.insert(s.find('\n'), 1, '\r'); }, "character 0x0D"},
        {"tab in a text", [](std::string& s) { s[s.find("In the beginning") + 2] = '\t'; },
         "INPUT:1:18: character 0x09"},
        {"UTF-8 apostrophe", [](std::string& s) { s.replace(s.find("God created"), 1, "\xE2\x80\x99"); },
         "character 0xE2"},
        {"records out of order",
         [](std::string& s) {
             const size_t a = s.find('\n') + 1, b = s.find('\n', a) + 1, c = s.find('\n', b) + 1;
             s = s.substr(0, a) + s.substr(b, c - b) + s.substr(a, b - a) + s.substr(c);
         },
         "INPUT:2: record does not begin with \"2\";\""},
    };
    for (const Case& c : cases) Expect("verses", good, c);
}

TEST_F(DataGenTest, PiInputIsCheckedBeforeAnythingIsWritten) {
    const std::string good = ReadFile(MERIVAN_PI_FILE);
    ASSERT_FALSE(good.empty());
    const Case cases[] = {
        {"as it stands", [](std::string&) {}, nullptr},
        {"one digit short", [](std::string& s) { s.pop_back(); }, "1000000 digits"},
        {"one digit too many", [](std::string& s) { s += '7'; }, "1000002 digits"},
        {"line break at the end", [](std::string& s) { s += '\n'; }, "character 0x0A at position 1000002"},
        {"decimal point", [](std::string& s) { s.insert(1, 1, '.'); }, "character 0x2E at position 2"},
    };
    for (const Case& c : cases) Expect("pi", good, c);
}

}  // namespace
