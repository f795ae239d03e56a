// Division with remainder and decimal text to HugeWord.
#include <gtest/gtest.h>

#include <string>

#include "Support.h"

using namespace cHugeInt;
using namespace bigint_test;

namespace {

constexpr uint32_t Max = 0xFFFFFFFFu;

struct DivCase {
    const char* what;
    Words a, b, q, r;
};

const DivCase DivCases[] = {
    {"by one", {7, 8, 9}, {1}, {7, 8, 9}, {}},
    {"zero by one", {}, {1}, {}, {}},
    {"zero by five", {}, {5}, {}, {}},
    {"smaller dividend", {5}, {7}, {}, {5}},
    {"smaller two-word dividend", {0, 1}, {1, 1}, {}, {0, 1}},
    {"equal", {3, 4}, {3, 4}, {1}, {}},
    {"7 / 2", {7}, {2}, {3}, {1}},
    {"100 / 7", {100}, {7}, {14}, {2}},
    {"2^32 / 2", {0, 1}, {2}, {0x80000000u}, {}},
    {"2^40 / 3", {0, 0x100}, {3}, {0x55555555u, 0x55}, {1}},  // 366,503,875,925
    {"2^64 / (2^32 + 1)", {0, 0, 1}, {1, 1}, {Max}, {1}},
    {"(2^96 - 1) / (2^32 - 1)", {Max, Max, Max}, {Max}, {1, 1, 1}, {}},
    {"one-word divisor, top word below it", {5, 6, 2}, {7}, {0, 0x4924924Au}, {5}},
    {"multi-word, exact", {0, 0, 0, 1}, {0, 0, 1}, {0, 1}, {}},
    {"multi-word, divisor top bit set", {Max, Max, Max, Max}, {0, 0x80000000u}, {Max, Max, 1}, {Max, 0x7FFFFFFFu}},
    {"estimate one too large: the divisor is added back",
     {0x12743f36u, 0, 0x40000000u, 1},
     {1, 0x40000000u, 1},
     {Max},
     {0x12743f37u, 0x3fffffffu, 1}},
    {"added back, two quotient words",
     {0xc2f73235u, Max, 0x40000000u, 0x7fffffffu, 0x40000000u},
     {0x80000001u, 0, 0x80000000u},
     {0xfffffffdu, 0x80000000u},
     {0x42f73238u, 0, 0x80000000u}},
};

TEST(HugeWordDivide, QuotientAndRemainderInNormalForm) {
    for (const DivCase& c : DivCases) {
        SCOPED_TRACE(c.what);
        Value a(c.a), b(c.b), q({9, 9, 9, 9, 9, 9}), r({8});  // old values are overwritten
        HugeWordDivide(a.w, b.w, q.w, r.w);
        EXPECT_EQ(WordsOf(q.w), c.q);
        EXPECT_EQ(WordsOf(r.w), c.r);
        EXPECT_TRUE(IsNormal(q.w) && IsNormal(r.w));
        EXPECT_LE(q.w.Used, q.w.Alloc);
        EXPECT_LE(r.w.Used, r.w.Alloc);
        EXPECT_EQ(WordsOf(a.w), c.a);
        EXPECT_EQ(WordsOf(b.w), c.b);
    }
}

// Q or R may be the dividend or the divisor itself, and the dividend may be the
// divisor: the results are those of separate variables.
TEST(HugeWordDivide, ResultsMayShareAVariableWithAnOperand) {
    enum Role { QisA, RisA, QisB, RisB };
    for (const DivCase& c : DivCases) {
        for (Role role : {QisA, RisA, QisB, RisB}) {
            SCOPED_TRACE(std::string(c.what) + ", role " + std::to_string(role));
            Value a(c.a), b(c.b), other;
            switch (role) {
                case QisA:
                    HugeWordDivide(a.w, b.w, a.w, other.w);
                    break;
                case RisA:
                    HugeWordDivide(a.w, b.w, other.w, a.w);
                    break;
                case QisB:
                    HugeWordDivide(a.w, b.w, b.w, other.w);
                    break;
                case RisB:
                    HugeWordDivide(a.w, b.w, other.w, b.w);
                    break;
            }
            const HugeWord& q = role == QisA ? a.w : role == QisB ? b.w : other.w;
            const HugeWord& r = role == RisA ? a.w : role == RisB ? b.w : other.w;
            EXPECT_EQ(WordsOf(q), c.q);
            EXPECT_EQ(WordsOf(r), c.r);
        }
    }
    for (const Words& x : {Words{1}, Words{7}, Words{0, 1}, Words{5, 6, 7}}) {
        Value a(x), q, r;
        HugeWordDivide(a.w, a.w, q.w, r.w);
        EXPECT_EQ(WordsOf(q.w), (Words{1}));
        EXPECT_EQ(r.w.Used, 0);
        HugeWordDivide(a.w, a.w, a.w, r.w);  // all three the same value
        EXPECT_EQ(WordsOf(a.w), (Words{1}));
    }
}

TEST(HugeWordDivide, ByZeroRaisesAndLeavesTheResults) {
    for (const Words& x : {Words{}, Words{5}, Words{1, 2, 3}}) {
        Value a(x), zero, q({4}), r({6, 7});
        ExpectRaises([&] { HugeWordDivide(a.w, zero.w, q.w, r.w); }, "EDivByZero", u"Division by zero");
        EXPECT_EQ(WordsOf(q.w), (Words{4}));
        EXPECT_EQ(WordsOf(r.w), (Words{6, 7}));
    }
}

// The results reuse their blocks: a value set to 0 keeps its block.
TEST(HugeWordDivide, ResultsReuseTheirBlocks) {
    Value a({1, 2, 3, 4, 5}), b({7}), q, r;
    HugeWordSetSize(q.w, 100);
    HugeWordSetSize(r.w, 10);
    void* qBlock = q.w.Data;
    void* rBlock = r.w.Data;
    HugeWordDivide(a.w, b.w, q.w, r.w);
    EXPECT_EQ(q.w.Data, qBlock);
    EXPECT_EQ(q.w.Alloc, 100);
    EXPECT_EQ(r.w.Data, rBlock);
    EXPECT_EQ(r.w.Alloc, 10);
}

// Out of memory while the working copies are made leaves Q and R untouched; any
// later failure still leaves them valid to finalise, and nothing leaks.
TEST(HugeWordDivide, OutOfMemoryLeavesValuesThatCanBeFinalised) {
    const long live = TestHeap::LiveBlocks();
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("request " + std::to_string(n));
        {
            Value a({1, 2, 3, 4}), b({5, 6}), q({4}), r({6, 7});
            const long held = TestHeap::LiveBlocks();
            TestHeap::Fail(n);
            ExpectRaises([&] { HugeWordDivide(a.w, b.w, q.w, r.w); }, "EOutOfMemory", u"Out of memory");
            TestHeap::Fail(0);
            EXPECT_EQ(WordsOf(q.w), (Words{4}));
            EXPECT_EQ(WordsOf(r.w), (Words{6, 7}));
            EXPECT_EQ(TestHeap::LiveBlocks(), held) << "a working copy was kept";
        }
        EXPECT_EQ(TestHeap::LiveBlocks(), live);
    }
    for (const Words& divisor : {Words{7}, Words{5, 6}}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE("divisor of " + std::to_string(divisor.size()) + " words, request " + std::to_string(n));
            bool failed;
            {
                Value a({1, 2, 3, 4, 5, 6}), b(divisor), q, r;
                TestHeap::Fail(n);
                try {
                    HugeWordDivide(a.w, b.w, q.w, r.w);
                } catch (const rtl::EOutOfMemory&) {
                }
                failed = TestHeap::Failed();
                TestHeap::Fail(0);
                EXPECT_LE(q.w.Used, q.w.Alloc);
                EXPECT_LE(r.w.Used, r.w.Alloc);
            }
            EXPECT_EQ(TestHeap::LiveBlocks(), live);
            if (!failed) break;
        }
    }
}

// The working copies are made once, each in a block of its final size: the long
// division's copy of the dividend with the word it is widened by, the copy for a
// one-word divisor exactly. Q and R already have blocks large enough, so the two
// copies are all that is asked for.
TEST(HugeWordDivide, WorkingCopiesAreMadeOnceAtTheirFinalSize) {
    struct Case {
        const char* what;
        size_t dividendWords, divisorWords;
        size_t copyWords;  // of the dividend's copy, the largest block
    };
    const Case cases[] = {
        {"long division", 1000, 3, 1001},
        {"long division, the largest dividend of the program", 103811, 2, 103812},
        {"by one word", 1000, 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Words dividend(c.dividendWords), divisor(c.divisorWords);
        for (size_t i = 0; i < dividend.size(); ++i) dividend[i] = static_cast<uint32_t>(i * 2654435761u + 1);
        for (size_t i = 0; i < divisor.size(); ++i) divisor[i] = static_cast<uint32_t>(7 + 2 * i);
        Value a(dividend), b(divisor), q, r;
        HugeWordSetSize(q.w, a.w.Used);
        HugeWordSetSize(r.w, a.w.Used);
        TestHeap::Fail(0);
        HugeWordDivide(a.w, b.w, q.w, r.w);
        EXPECT_EQ(TestHeap::Requests(), 2) << "a copy was made again or grown";
        EXPECT_EQ(TestHeap::LargestRequest(), c.copyWords * sizeof(uint32_t));
        EXPECT_LT(HugeWordCompare(r.w, b.w), 0);
    }
}

// Bit indices of the dividend are signed 32-bit: a dividend of 2^26 words
// overflows them in the long division, after Q and R have been set to 0. The
// shortcuts, taken first, read no bit index: by one and by itself still divide.
TEST(HugeWordDivide, DividendOfTwoToTheTwentySixWordsOverflowsOnlyInTheLongDivision) {
    Value a;
    HugeWordSetSize(a.w, 67108864);
    static_cast<uint32_t*>(a.w.Data)[0] = 5;
    static_cast<uint32_t*>(a.w.Data)[67108863] = 1;
    enum Outcome { Overflow, QuotientIsTheDividend, QuotientIsOne };
    struct Case {
        const char* what;
        Words b;  // empty: the dividend itself
        Outcome outcome;
    };
    const Case cases[] = {
        {"by 3", {3}, Overflow},
        {"by 2^32 + 3", {3, 1}, Overflow},
        {"by one", {1}, QuotientIsTheDividend},
        {"by itself", {}, QuotientIsOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value b(c.b), q({1, 2}), r({3});
        const HugeWord& divisor = c.b.empty() ? a.w : b.w;
        if (c.outcome == Overflow) {
            ExpectRaises([&] { HugeWordDivide(a.w, divisor, q.w, r.w); }, "EIntOverflow", u"Integer overflow");
            EXPECT_EQ(q.w.Used, 0);
        } else {
            HugeWordDivide(a.w, divisor, q.w, r.w);
            if (c.outcome == QuotientIsTheDividend) {
                EXPECT_EQ(HugeWordCompare(q.w, a.w), 0);
            } else {
                EXPECT_EQ(WordsOf(q.w), (Words{1}));
            }
        }
        EXPECT_EQ(r.w.Used, 0);
    }
}

struct ParseCase {
    std::string text;
    Words value;  // R afterwards
    bool raises;
};

const ParseCase ParseCases[] = {
    {"0", {}, false},
    {"000", {}, false},
    {"007", {7}, false},
    {"4294967295", {Max}, false},
    {"4294967296", {0, 1}, false},
    {"4294967300", {4, 1}, false},
    {"18446744073709551616", {0, 0, 1}, false},
    {"00000000000000000000000000018446744073709551615", {Max, Max}, false},
    {"12a4", {12}, true},
    {"-5", {}, true},
    {"+5", {}, true},
    {" 5", {}, true},
    {"5 ", {5}, true},
    {"1,000", {1}, true},
    {"1.5", {1}, true},
    {"/", {}, true},
    {":", {}, true},
    {"9/", {9}, true},
    {"4294967296:", {0, 1}, true},
    {std::string("12\0"
                 "3",
                 4),
     {12},
     true},
    {"\xB3", {}, true},
};

TEST(StrToHugeWordA, DecimalTextAndThePartialValueAfterABadCharacter) {
    for (const ParseCase& c : ParseCases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        Value r({1, 2, 3});
        if (c.raises) {
            ExpectRaises([&] { StrToHugeWordA(c.text, r.w); }, "EConvertError", u"Convert error");
        } else {
            StrToHugeWordA(c.text, r.w);
        }
        EXPECT_EQ(WordsOf(r.w), c.value);
        EXPECT_TRUE(IsNormal(r.w));
    }
}

TEST(StrToHugeWordA, EmptyTextRaisesAndLeavesTheResult) {
    Value r({1, 2, 3});
    ExpectRaises([&] { StrToHugeWordA("", r.w); }, "EConvertError", u"Convert error");
    EXPECT_EQ(WordsOf(r.w), (Words{1, 2, 3}));
}

// The block grows as if one word were added at a time: the first block is exact
// only for one word, and a block held before is reused.
TEST(StrToHugeWordA, ResultBlockGrowsByDoubling) {
    struct Case {
        const char* text;
        int32_t blockBefore;  // 0: no block
        int32_t used, alloc;
    };
    const Case cases[] = {
        {"7", 0, 1, 1},
        {"0", 0, 0, 0},
        {"4294967296", 0, 2, 2},
        {"18446744073709551616", 0, 3, 4},
        {"340282366920938463463374607431768211456", 0, 5, 8},  // 2^128
        {"340282366920938463463374607431768211456", 3, 5, 6},
        {"340282366920938463463374607431768211456", 9, 5, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value r;
        if (c.blockBefore > 0) {
            HugeWordSetSize(r.w, c.blockBefore);
            HugeWordAssignZero(r.w);
        }
        StrToHugeWordA(c.text, r.w);
        EXPECT_EQ(r.w.Used, c.used);
        EXPECT_EQ(r.w.Alloc, c.alloc);
    }
}

// Texts long enough for every way of joining digits, each next to 10^n: a run of
// nines (10^n - 1), a one and n zeros (10^n), whose zeros leave whole parts of
// the text zero, and 10^n + 1. The value is moved to 10^n and checked by
// dividing by 10^9 and by 10 until 1 is left, with no remainder on the way.
TEST(StrToHugeWordA, TextsNextToAPowerOfTen) {
    struct Case {
        size_t n;
        int offset;  // the text spells 10^n + offset
    };
    const Case cases[] = {
        {18, -1},   {19, -1},   {20, -1},    {38, -1},     {1216, -1}, {1217, -1}, {2432, -1},
        {2433, -1}, {5000, -1}, {40000, -1}, {120000, -1}, {1216, 0},  {2432, 0},  {2433, 0},
        {3999, 0},  {40000, 0}, {120000, 0}, {2433, 1},    {40000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("10^" + std::to_string(c.n) + " + " + std::to_string(c.offset));
        std::string text(c.offset < 0 ? c.n : c.n + 1, c.offset < 0 ? '9' : '0');
        if (c.offset >= 0) text.front() = '1';
        if (c.offset > 0) text.back() = '1';
        Value r, one({1}), billion({1000000000u}), ten({10}), q, rem;
        StrToHugeWordA(text, r.w);
        ASSERT_TRUE(IsNormal(r.w));
        if (c.offset < 0) HugeWordAddWord32(r.w, 1);
        if (c.offset > 0) HugeWordSubtract(r.w, one.w);
        for (size_t i = 0; i < c.n; i += i + 9 <= c.n ? 9 : 1) {
            HugeWordDivide(r.w, i + 9 <= c.n ? billion.w : ten.w, q.w, rem.w);
            ASSERT_EQ(rem.w.Used, 0) << "after " << i << " digits";
            HugeWordAssign(r.w, q.w);
        }
        EXPECT_TRUE(HugeWordIsOne(r.w));
    }
}

TEST(StrToHugeWordA, BadCharacterFarIntoALongTextLeavesTheValueBeforeIt) {
    const std::string digits(3000, '7');
    for (size_t at : {size_t{1}, size_t{19}, size_t{1216}, size_t{2999}}) {
        SCOPED_TRACE("bad character at " + std::to_string(at));
        std::string text = digits;
        text[at] = 'x';
        Value r, expected;
        ExpectRaises([&] { StrToHugeWordA(text, r.w); }, "EConvertError", u"Convert error");
        StrToHugeWordA(digits.substr(0, at), expected.w);
        EXPECT_EQ(WordsOf(r.w), WordsOf(expected.w));
    }
}

TEST(StrToHugeWordA, OutOfMemoryLeavesAResultThatCanBeFinalised) {
    const std::string text(50000, '3');
    const long live = TestHeap::LiveBlocks();
    for (int n = 1;; ++n) {
        SCOPED_TRACE("request " + std::to_string(n));
        bool failed;
        {
            Value r({1});
            TestHeap::Fail(n);
            try {
                StrToHugeWordA(text, r.w);
            } catch (const rtl::EOutOfMemory&) {
            }
            failed = TestHeap::Failed();
            TestHeap::Fail(0);
            EXPECT_LE(r.w.Used, r.w.Alloc);
            // The parse's own working blocks are gone; only R's may be left.
            EXPECT_LE(TestHeap::LiveBlocks(), live + 1);
        }
        EXPECT_EQ(TestHeap::LiveBlocks(), live);
        if (!failed) break;
    }
}

}  // namespace
