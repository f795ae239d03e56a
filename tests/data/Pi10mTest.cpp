/*
 * Checks the table pi10m::pi1 that pi10m::Initialization fills from MERIVAN_PI_FILE: each element
 * holds the next run of PiChunkLength digits, and the last holds the remainder. It also checks
 * that every element is a string of its own and that pi10m::Finalization empties the table. The
 * suite reads the file once into digits_ as the reference. Each test fills the table through a
 * Filled guard and must leave it empty, which SetUp and TearDown check around every test. The
 * out-of-memory test drives the fill through rtl::TestHeap and calls Finalization itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "data/pi10m.h"
#include "rtl/Memory.h"
#include "rtl/SysUtils.h"

namespace {

using pi10m::PiChunkLength;
using pi10m::PiDigitCount;
// 3921 elements of 255 digits and one of 146: 3921 × 255 + 146 = 1,000,001 digits.
constexpr int ElementCount = 3922;

// FNV-1a over the digits, one byte per digit.
std::uint64_t Hash(std::u16string_view digits, std::uint64_t h = 0xcbf29ce484222325u) {
    // Each character is cut to its low byte, which for '0' to '9' is the ASCII code. Passing the
    // previous result as h continues one hash across several views.
    for (char16_t c : digits) h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001b3u;
    return h;
}

bool AllEmpty() {
    return std::all_of(pi10m::pi1.begin(), pi10m::pi1.end(), [](const rtl::UnicodeString& s) { return s.IsEmpty(); });
}

class Pi10mTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(MERIVAN_PI_FILE, std::ios::binary);
        ASSERT_TRUE(in) << "cannot open " << MERIVAN_PI_FILE;
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Widens each file byte to one char16_t, so slices compare directly with the elements'
        // View().
        digits_.assign(file.begin(), file.end());
        ASSERT_EQ(digits_.size(), static_cast<size_t>(PiDigitCount));
    }

    // ASSERT here skips the test body, so a test never runs on a table that an earlier test left
    // filled.
    void SetUp() override { ASSERT_TRUE(AllEmpty()) << "an earlier test left pi1 filled"; }
    void TearDown() override { EXPECT_TRUE(AllEmpty()) << "pi1 was not released"; }

    static std::u16string_view Digits(size_t from1, size_t count) {
        // from1 counts from 1, like the digit positions in the test names. substr clamps count at
        // the end, so Digits(999856, 255) gives only the last 146 digits.
        return std::u16string_view(digits_).substr(from1 - 1, count);
    }

    static std::u16string digits_;
};

std::u16string Pi10mTest::digits_;

// Fills in its constructor and releases in its destructor, so Finalization still runs when an
// ASSERT returns early from a test.
struct Filled {
    Filled() { pi10m::Initialization(); }
    ~Filled() { pi10m::Finalization(); }
};

TEST_F(Pi10mTest, ElementsBeginAndEndWithTheirDigits) {
    struct Case {
        int k;
        int length;
        std::u16string_view begins, ends;
    };
    const Case cases[] = {
        {1, 255, u"3141592653", u"0190914564"},
        {2, 255, u"8566923460", u"2983367336"},
        {3921, 255, u"0624299412", u"1408399779"},  // ends with digit 999,855
        {3922, 146, u"1937654232", u"5779458151"},  // digits 999,856 to 1,000,001
    };
    Filled filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const rtl::UnicodeString& e = pi10m::pi1[c.k];
        ASSERT_EQ(e.Length(), c.length);
        EXPECT_EQ(e.View().substr(0, 10), c.begins);
        EXPECT_EQ(e.View().substr(e.Length() - 10), c.ends);
    }
    EXPECT_EQ(pi10m::pi1[ElementCount].At(146), u'1');  // digit 1,000,001
}

TEST_F(Pi10mTest, TableHoldsExactlyTheDigitsOfTheInput) {
    Filled filled;
    size_t total = 0;
    std::uint64_t h = Hash({});
    for (int k = 1; k <= ElementCount; ++k) {
        const rtl::UnicodeString& e = pi10m::pi1[k];
        ASSERT_EQ(e.Length(), k < ElementCount ? PiChunkLength : 146) << k;
        ASSERT_TRUE(std::all_of(e.View().begin(), e.View().end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            << k;
        ASSERT_EQ(e.View(), Digits(total + 1, PiChunkLength)) << k;
        total += e.Length();
        h = Hash(e.View(), h);
    }
    EXPECT_EQ(total, static_cast<size_t>(PiDigitCount));
    // Chaining the hash element by element equals hashing the whole file at once. The fixed value
    // on the next line also pins the input file itself.
    EXPECT_EQ(h, Hash(digits_));
    EXPECT_EQ(h, 0x6e3b88b8372318f8u);
}

// The first N digits are elements 1 to N div 255 whole and the first N mod 255
// characters of element N div 255 + 1.
TEST_F(Pi10mTest, JoiningElementsGivesTheFirstNDigits) {
    const int cases[] = {1, 254, 255, 256, 510, 999855, 999856, PiDigitCount};
    Filled filled;
    for (int n : cases) {
        SCOPED_TRACE(n);
        rtl::UnicodeString joined;
        for (int k = 1; k <= n / PiChunkLength; ++k) joined += pi10m::pi1[k];
        // Copies from position 1 of the next element. With n = 255 that copies 0 characters of
        // element 2; with n = 1,000,001 it takes all 146 characters of element 3922.
        joined += rtl::Copy(pi10m::pi1[n / PiChunkLength + 1], 1, n % PiChunkLength);
        ASSERT_EQ(joined.Length(), n);
        EXPECT_TRUE(joined.View() == Digits(1, n));
    }
}

TEST_F(Pi10mTest, EveryElementIsAStringOfItsOwn) {
    Filled filled;
    std::vector<const char16_t*> storage;
    for (const rtl::UnicodeString& e : pi10m::pi1) {
        // A count of 1 means the table holds the only reference. Sorting the data pointers then
        // puts any two elements that share one buffer next to each other.
        ASSERT_EQ(e.RefCount(), 1);
        storage.push_back(e.Data());
    }
    std::sort(storage.begin(), storage.end());
    EXPECT_EQ(std::adjacent_find(storage.begin(), storage.end()), storage.end()) << "two elements share one string";
}

TEST_F(Pi10mTest, ReleaseEmptiesEveryElementAndDropsItsReference) {
    rtl::UnicodeString kept;
    {
        Filled filled;
        kept = pi10m::pi1[ElementCount];
    }
    EXPECT_TRUE(AllEmpty());
    EXPECT_EQ(kept.RefCount(), 1);
    EXPECT_EQ(kept.View(), Digits(999856, 146));
}

// Running out of memory at element m: the exception leaves the fill, element m
// keeps what it held, later ones stay empty, and the release frees the rest.
TEST_F(Pi10mTest, OutOfMemoryStopsTheFillAndTheReleaseStillFrees) {
    for (int m : {1, 1961, ElementCount}) {
        SCOPED_TRACE(m);
        const long live = rtl::TestHeap::LiveBlocks();
        // Element m is preset so the check below can tell that the failing assignment left its old
        // value in place.
        pi10m::pi1[m] = rtl::UnicodeString(u"previous");
        rtl::TestHeap::Fail(m);  // one request per element
        EXPECT_THROW(pi10m::Initialization(), rtl::EOutOfMemory);
        // Disarmed so the checks and Finalization allocate normally. LiveBlocks back at the
        // baseline shows that "previous" and every filled element were freed.
        rtl::TestHeap::Disarm();
        for (int k = 1; k <= ElementCount; ++k) {
            const std::u16string_view want = k < m
                                                 ? Digits(static_cast<size_t>(k - 1) * PiChunkLength + 1, PiChunkLength)
                                             : k == m ? u"previous"
                                                      : u"";
            ASSERT_EQ(pi10m::pi1[k].View(), want) << k;
        }
        pi10m::Finalization();
        ASSERT_TRUE(AllEmpty());
        EXPECT_EQ(rtl::TestHeap::LiveBlocks(), live) << "blocks of the fill were kept";
    }
}

}  // namespace
