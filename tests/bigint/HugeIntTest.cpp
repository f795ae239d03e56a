// Signed values: set-up, conversion to 32 bits, division, remainder, text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Support.h"

using namespace cHugeInt;
using namespace bigint_test;

namespace {

// A one-byte Sign followed by the 16-byte HugeWord with no padding gives 17 bytes and puts Value
// at offset 1.
TEST(HugeInt, RecordLayoutIsPacked) {
    EXPECT_EQ(sizeof(HugeWord), 16u);
    EXPECT_EQ(sizeof(HugeInt), 17u);
    EXPECT_EQ(offsetof(HugeInt, Value), 1u);
    EXPECT_EQ(MinInt32, -2147483647 - 1);
}

// The magnitude is unsigned, so the most negative input, -2^31, stores the word 2147483648, which
// has no positive int32 counterpart; zero keeps no words at all.
TEST(HugeInt, InitInt32StoresSignAndMagnitude) {
    struct Case {
        int32_t b;
        int8_t sign;
        Words magnitude;
    };
    const Case cases[] = {
        {0, 0, {}},
        {31102, 1, {31102}},
        {-1, -1, {1}},
        {2147483647, 1, {2147483647u}},
        {-2147483647 - 1, -1, {2147483648u}},
    };
    for (const Case& c : cases) {
        Signed a(c.b);
        EXPECT_EQ(a.v.Sign, c.sign);
        EXPECT_EQ(WordsOf(a.v.Value), c.magnitude);
        EXPECT_EQ(HugeIntToInt32(a.v), c.b);
        // Reassigning after every case shows HugeIntAssignInt32 works over a record that held
        // zero, a positive value or the minimum value.
        HugeIntAssignInt32(a.v, -7);  // reassign in place
        EXPECT_EQ(HugeIntToInt32(a.v), -7);
    }
    // 5 is no valid sign, so a passing check shows HugeIntInitZero writes the field rather than
    // reading it.
    HugeInt z;
    z.Sign = 5;
    HugeIntInitZero(z);
    EXPECT_EQ(z.Sign, 0);
    EXPECT_EQ(z.Value.Used, 0);
    EXPECT_EQ(z.Value.Data, nullptr);
    HugeIntFinalise(z);
}

// Only Sign and Used are cleared; Data keeps the old block, so a later assignment can reuse it.
TEST(HugeInt, AssignZeroKeepsTheBlock) {
    Signed a(-123456);
    void* block = a.v.Value.Data;
    HugeIntAssignZero(a.v);
    EXPECT_EQ(a.v.Sign, 0);
    EXPECT_EQ(a.v.Value.Used, 0);
    EXPECT_EQ(a.v.Value.Data, block);
}

TEST(HugeInt, ToInt32AcceptsExactlyTheSigned32BitRange) {
    struct Case {
        int8_t sign;
        Words magnitude;
        bool fits;
        int32_t value;
    };
    // Boundaries: sign 1 with 2147483648 is 2^31, above INT32_MAX, so it raises; sign -1 with the
    // same word is -2^31 and fits; {0, 1} is 2^32 and fails with either sign. A zero Sign returns
    // 0 without reading the words {9, 9}.
    const Case cases[] = {
        {1, {2147483647u}, true, 2147483647},
        {1, {2147483648u}, false, 0},
        {-1, {2147483648u}, true, -2147483647 - 1},
        {-1, {2147483649u}, false, 0},
        {1, {0, 1}, false, 0},
        {-1, {0, 1}, false, 0},
        {-1, {5}, true, -5},
        {0, {}, true, 0},
        {0, {9, 9}, true, 0},  // a zero sign is not looked past
    };
    for (const Case& c : cases) {
        Signed a(c.sign, c.magnitude);
        if (c.fits) {
            EXPECT_EQ(HugeIntToInt32(a.v), c.value);
        } else {
            ExpectRaises([&] { HugeIntToInt32(a.v); }, "ERangeError", u"Range error");
        }
        // Success or failure, the conversion leaves the magnitude unchanged.
        EXPECT_EQ(WordsOf(a.v.Value), c.magnitude);
    }
}

// The quotient truncates toward zero and takes its sign from the two signs; the remainder is that
// of the magnitudes, with sign 1 or 0: for -7 and 2, 7 mod 2 = 1. For -2^31 and 2147483647,
// 2147483648 / 2147483647 gives 1 rem 1, so q = -1, r = 1.
TEST(HugeInt, DivisionTruncatesAndTheRemainderIsNeverNegative) {
    struct Case {
        int32_t a, b;
        int32_t q, r;
    };
    const Case cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, 1},
        {7, -2, -3, 1},
        {-7, -2, 3, 1},
        {6, -3, -2, 0},
        {2, 7, 0, 2},
        {-2, 7, 0, 2},
        {0, 5, 0, 0},
        {0, -5, 0, 0},
        {-2147483647 - 1, -1, 0, 0},
        {-2147483647 - 1, 2147483647, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
        // q and r start at 99 and -99, so any result that is not written shows up.
        Signed a(c.a), b(c.b), q(99), r(-99);
        HugeIntDivideHugeInt(a.v, b.v, q.v, r.v);
        if (c.a == -2147483647 - 1 && c.b == -1) {
            // 2^31 does not fit 32 bits: look at the magnitude.
            EXPECT_EQ(q.v.Sign, 1);
            EXPECT_EQ(WordsOf(q.v.Value), (Words{2147483648u}));
        } else {
            EXPECT_EQ(HugeIntToInt32(q.v), c.q);
            EXPECT_EQ(q.v.Sign, c.q > 0 ? 1 : (c.q < 0 ? -1 : 0));
        }
        EXPECT_EQ(HugeIntToInt32(r.v), c.r);
        // The remainder's sign is only ever 1 or 0.
        EXPECT_EQ(r.v.Sign, c.r > 0 ? 1 : 0);

        // HugeIntMod must give the same remainder, and the same sign, as the full division.
        Signed m(-99);
        HugeIntMod(a.v, b.v, m.v);
        EXPECT_EQ(HugeIntToInt32(m.v), c.r);
        EXPECT_EQ(m.v.Sign, r.v.Sign);
    }
}

// For every sign of the dividend, including zero, the error comes before either output is written,
// so q and r keep 11 and 12.
TEST(HugeInt, DivisionByZeroRaisesAndLeavesTheResults) {
    for (int32_t x : {5, 0, -5}) {
        Signed a(x), zero(0), q(11), r(12);
        ExpectRaises([&] { HugeIntDivideHugeInt(a.v, zero.v, q.v, r.v); }, "EDivByZero", u"Division by zero");
        EXPECT_EQ(HugeIntToInt32(q.v), 11);
        EXPECT_EQ(HugeIntToInt32(r.v), 12);
        ExpectRaises([&] { HugeIntMod(a.v, zero.v, r.v); }, "EDivByZero", u"Division by zero");
        EXPECT_EQ(HugeIntToInt32(r.v), 12);
    }
}

// The outputs may be the same records as the inputs; the signs and magnitudes still have to come
// from the values on entry.
TEST(HugeInt, OneRecordInTwoRoles) {
    {
        Signed a(-7), b(2), r;
        HugeIntDivideHugeInt(a.v, b.v, a.v, r.v);  // Q is A: signed by the signs on entry
        EXPECT_EQ(HugeIntToInt32(a.v), -3);
        EXPECT_EQ(HugeIntToInt32(r.v), 1);
    }
    {
        Signed a(7), b(-2), q;
        // The quotient's sign needs b's sign of -1 even though r overwrites b.
        HugeIntDivideHugeInt(a.v, b.v, q.v, b.v);  // R is B
        EXPECT_EQ(HugeIntToInt32(q.v), -3);
        EXPECT_EQ(HugeIntToInt32(b.v), 1);
    }
    {
        Signed a(-100), m(31102);
        // The result overwrites the dividend: |-100| mod 31102 = 100, with sign 1.
        HugeIntMod(a.v, m.v, a.v);
        EXPECT_EQ(HugeIntToInt32(a.v), 100);
        EXPECT_EQ(a.v.Sign, 1);
    }
    {
        Signed a(-9), r;
        // -9 / -9 with one record in three roles gives 1 with a zero remainder.
        HugeIntDivideHugeInt(a.v, a.v, a.v, r.v);  // A is B is Q
        EXPECT_EQ(HugeIntToInt32(a.v), 1);
        EXPECT_EQ(r.v.Sign, 0);
    }
}

// A negative dividend gives the remainder of its magnitude: -31103 gives 31103 mod 31102 = 1,
// positive.
TEST(HugeInt, ModBy31102) {
    struct Case {
        int32_t a, r;
    };
    const Case cases[] = {{31102, 0}, {62204, 0}, {31101, 31101}, {31103, 1}, {-31103, 1}, {3, 3}};
    for (const Case& c : cases) {
        Signed a(c.a), m(31102), r;
        HugeIntMod(a.v, m.v, r.v);
        EXPECT_EQ(HugeIntToInt32(r.v), c.r);
        EXPECT_EQ(r.v.Sign, c.r == 0 ? 0 : 1);
    }
}

TEST(HugeInt, ModReleasesItsQuotientWhenMemoryRunsOut) {
    const long live = TestHeap::LiveBlocks();
    // n grows until TestHeap::Failed reports that no failure took place in the run; each run
    // checks the live block count once the records have gone out of scope.
    for (int n = 1;; ++n) {
        SCOPED_TRACE("request " + std::to_string(n));
        bool failed;
        {
            Signed a(1, {1, 2, 3, 4, 5}), m(31102), r;
            TestHeap::Fail(n);
            try {
                HugeIntMod(a.v, m.v, r.v);
            } catch (const rtl::EOutOfMemory&) {
            }
            failed = TestHeap::Failed();
            TestHeap::Fail(0);
        }
        // The quotient's block went with the failure; the others with their values.
        EXPECT_EQ(TestHeap::LiveBlocks(), live);
        if (!failed) break;
    }
}

// The text may start with one '-' followed by digits only. A failure may leave the sign set and
// the digits read so far: "12ab" leaves 12, "+5" leaves sign 1 and no words. "-0" gives sign 0,
// and "-4294967296" is -2^32, the words {0, 1}.
TEST(StrToHugeInt, SignedDecimalText) {
    struct Case {
        const char* text;
        bool raises;
        int8_t sign;
        Words magnitude;
    };
    const Case cases[] = {
        {"0", false, 0, {}},
        {"000", false, 0, {}},
        {"-0", false, 0, {}},
        {"-000", false, 0, {}},
        {"-00123", false, -1, {123}},
        {"123", false, 1, {123}},
        {"-4294967296", false, -1, {0, 1}},
        {"-", true, -1, {8, 9}},  // the digit part is empty: the magnitude is untouched
        {"+5", true, 1, {}},
        {" 5", true, 1, {}},
        {"5 ", true, 1, {5}},
        {"--5", true, -1, {}},
        {"5-", true, 1, {5}},
        {"-5-", true, -1, {5}},
        {"12ab", true, 1, {12}},
        {"-12ab", true, -1, {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // r starts with sign 0 and the words {8, 9}, so fields the parse leaves alone stay
        // visible.
        Signed r(0, {8, 9});
        if (c.raises) {
            ExpectRaises([&] { StrToHugeInt(c.text, r.v); }, "EConvertError", u"Convert error");
        } else {
            StrToHugeInt(c.text, r.v);
        }
        EXPECT_EQ(r.v.Sign, c.sign);
        EXPECT_EQ(WordsOf(r.v.Value), c.magnitude);
    }
}

// Unlike "-", which sets the sign, empty text raises with r untouched: it is still -42.
TEST(StrToHugeInt, EmptyTextLeavesTheResult) {
    Signed r(-42);
    ExpectRaises([&] { StrToHugeInt("", r.v); }, "EConvertError", u"Convert error");
    EXPECT_EQ(r.v.Sign, -1);
    EXPECT_EQ(HugeIntToInt32(r.v), -42);
}

// The file is read whole in binary mode, and trailing CR and LF are stripped, so the line-ending
// style does not change the digit count.
std::string PiDigits() {
    std::ifstream in(MERIVAN_SOURCE_DIR "/data/pi.txt", std::ios::binary);
    std::string digits((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r')) digits.pop_back();
    return digits;
}

// The first N digits of pi, the leading 3 first, modulo 31102, as the lookup
// takes them.
TEST(StrToHugeInt, DigitsOfPiModulo31102) {
    const std::string pi = PiDigits();
    // The count check makes sure that the cases of up to 1,000,001 digits read real data.
    ASSERT_EQ(pi.size(), 1000001u) << "data/pi.txt must hold the first 1,000,001 digits of pi";
    ASSERT_EQ(pi.substr(0, 10), "3141592653");
    struct Case {
        size_t n;
        int32_t remainder;
    };
    const Case cases[] = {{1, 3}, {5, 313}, {10, 10735}, {1000000, 5645}, {1000001, 25349}};
    for (const Case& c : cases) {
        SCOPED_TRACE("digits " + std::to_string(c.n));
        Signed a, m(31102), r;
        StrToHugeInt(pi.substr(0, c.n), a.v);
        EXPECT_EQ(a.v.Sign, 1);
        HugeIntMod(a.v, m.v, r.v);
        EXPECT_EQ(HugeIntToInt32(r.v), c.remainder);
        // 103811 words hold 3321952 bits; the highest set bit is 3321929, so the value has 3321930
        // bits and its top word holds 10. Alloc is 131072, that is 2^17.
        if (c.n == 1000001) {
            EXPECT_EQ(a.v.Value.Used, 103811);
            EXPECT_EQ(a.v.Value.Alloc, 131072);
            EXPECT_EQ(HugeWordSetBitScanReverse(a.v.Value), 3321929);
        }
    }
}

}  // namespace
