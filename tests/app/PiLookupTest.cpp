// "Pi Position" lookups through the real window: the digit listing in lines
// of 42 and the verse that the digits' value modulo 31102 selects.
#include "LookupFixture.h"
#include "data/pi10m.h"

using guitest::Utf8;
using namespace lookuptest;

namespace {

const std::string& PiDigits() {
    static const std::string digits = [] {
        std::ifstream in(MERIVAN_PI_FILE);
        std::string s;
        std::getline(in, s);
        return s;
    }();
    return digits;
}

}  // namespace

class PiLookup : public Lookup {
protected:
    void SetUp() override {
        Lookup::SetUp();
        ClickInPanel(150, 70);  // "Pi Position"
        ASSERT_TRUE(form->PiPosition->IsChecked());
    }
    // The header, the lines of 42 of the first n digits, the last line and " ".
    void ExpectListing(int n) {
        ASSERT_EQ(PiDigits().size(), 1000001u);
        const std::vector<std::string> e = Entries();
        const size_t full = n / 42;
        ASSERT_GE(e.size(), full + 3);
        EXPECT_EQ(e[0], "Pi value till the requested postion is:");
        for (size_t i = 0; i < full; ++i) ASSERT_EQ(e[i + 1], PiDigits().substr(i * 42, 42)) << "line " << i + 1;
        EXPECT_EQ(e[full + 1], PiDigits().substr(full * 42, n % 42));
        EXPECT_EQ(e[full + 2], " ");
    }
};

TEST_F(PiLookup, ListsTheDigitsAndShowsTheVerseOfTheirRemainder) {
    struct Case {
        const char* input;
        int n;
        int verse;
        const char* reference;
    };
    const Case cases[] = {
        {"1", 1, 3, "Gen 1:3"},
        {"2", 2, 31, "Gen 1:31"},
        {"3", 3, 314, "Gen 12:15"},
        {"5", 5, 313, "Gen 12:14"},
        {"42", 42, 30290, "Jam 1:23"},
        {"43", 43, 22991, "Zec 8:14"},
        {"255", 255, 20342, "Lam 2:9"},
        {"256", 256, 16816, "Pro 15:8"},
        {"1000", 1000, 24304, "Mar 3:15"},
        {"32362", 32362, 31102, "Rev 22:21"},  // the digits' value is a multiple of 31102
        {"999855", 999855, 31033, "Rev 19:15"},
        {"1000000", 1000000, 5645, "Deu 28:33"},
        {"0", 1000001, 25349, "Luk 9:47"},
        {"1000001", 1000001, 25349, "Luk 9:47"},
        {"2000002", 1000001, 25349, "Luk 9:47"},
        {"1000002", 1, 3, "Gen 1:3"},
        {"10000000", 999991, 17004, "Pro 21:19"},
        {"2147483647", 481500, 16799, "Pro 14:26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        recorder.boxes.clear();
        LookUp(c.input);
        ASSERT_EQ(Entries().size(), static_cast<size_t>(c.n / 42 + 8));
        ExpectListing(c.n);
        ExpectVerse(c.verse, c.n / 42 + 3);
        EXPECT_EQ(Verses().at(c.verse).reference, c.reference);
    }
}

TEST_F(PiLookup, AMultipleOf42EndsWithAnEmptyLine) {
    LookUp("42");
    const std::vector<std::string> e = Entries();
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[1], "314159265358979323846264338327950288419716");
    EXPECT_EQ(e[2], "");
    LookUp("43");
    ASSERT_EQ(Entries().size(), 9u);
    EXPECT_EQ(Entries()[2], "9");
}

TEST_F(PiLookup, AFailingReductionKeepsTheListingAndShowsTheError) {
    // A non-digit in the table makes the conversion of the digit string fail
    // after the listing; the leak check of the sanitizer build sees whether
    // the three big values of the step were released on that path.
    // The lookup runs a few times: a block that only the last one left
    // behind can still be referenced from stale stack memory.
    {
        const PatchedEntry patch(pi10m::pi1[2], u"x" + rtl::Copy(pi10m::pi1[2], 2, 254));
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            recorder.boxes.clear();
            LookUp(round == 2 ? "300" : "1000001");
            ASSERT_EQ(recorder.boxes.size(), 1u);
            EXPECT_EQ(Utf8(recorder.boxes[0].Text), "Convert error.");
            EXPECT_EQ(Utf8(recorder.boxes[0].Caption), "Error");
        }
    }
    const std::vector<std::string> e = Entries();
    ASSERT_EQ(e.size(), 300u / 42 + 3);
    EXPECT_EQ(e[0], "Pi value till the requested postion is:");
    EXPECT_EQ(e[7].substr(3, 1), "x");  // digit 256 is the 4th of the 7th line
    EXPECT_EQ(e.back(), " ");

    recorder.boxes.clear();
    LookUp("1");
    ExpectVerse(3, 3);
}

TEST_F(PiLookup, RepeatedLargeLookupsLeaveTheSameResult) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        LookUp("1000001");
        ExpectVerse(25349, 1000001 / 42 + 3);
    }
}
