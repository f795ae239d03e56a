// Word and bit operations on HugeWord values.
#include <gtest/gtest.h>

#include "Support.h"

using namespace cHugeInt;
using namespace bigint_test;

namespace {

// The largest 32-bit word, used for carries and borrows.
constexpr uint32_t Max = 0xFFFFFFFFu;

// Every assignment reuses the four-word block, so Data and Alloc stay as they were; 0 given as
// Word32 or Int32 leaves Used at 0, with no zero word.
TEST(HugeWordOperations, AssignmentsSetTheValueAndKeepTheBlock) {
    Value v({1, 2, 3, 4});
    void* block = v.w.Data;
    HugeWordAssignOne(v.w);
    EXPECT_EQ(WordsOf(v.w), (Words{1}));
    HugeWordAssignWord32(v.w, Max);
    EXPECT_EQ(WordsOf(v.w), (Words{Max}));
    HugeWordAssignInt32(v.w, 2147483647);
    EXPECT_EQ(WordsOf(v.w), (Words{2147483647u}));
    HugeWordAssignWord32(v.w, 0);
    EXPECT_EQ(v.w.Used, 0);
    HugeWordAssignInt32(v.w, 0);
    EXPECT_EQ(v.w.Used, 0);
    HugeWordAssignZero(v.w);
    EXPECT_EQ(v.w.Used, 0);
    EXPECT_EQ(v.w.Data, block);
    EXPECT_EQ(v.w.Alloc, 4);
}

// The error is raised before anything is written, so {8, 9} survives.
TEST(HugeWordOperations, AssignInt32RefusesNegativeNumbers) {
    for (int32_t b : {-1, INT32_MIN}) {
        Value v({8, 9});
        ExpectRaises([&] { HugeWordAssignInt32(v.w, b); }, "ERangeError", u"Range error");
        EXPECT_EQ(WordsOf(v.w), (Words{8, 9}));
    }
}

// The copy gets a block of its own. Assigning a value to itself keeps its words, and assigning a
// zero with no block gives the target no block.
TEST(HugeWordOperations, AssignMakesADeepCopy) {
    Value a({1});
    Value b({5, 6, 7});
    HugeWordAssign(a.w, b.w);
    EXPECT_EQ(WordsOf(a.w), (Words{5, 6, 7}));
    EXPECT_NE(a.w.Data, b.w.Data);
    HugeWordAssign(a.w, a.w);
    EXPECT_EQ(WordsOf(a.w), (Words{5, 6, 7}));
    Value zero;
    HugeWordAssign(a.w, zero.w);
    EXPECT_EQ(a.w.Used, 0);
    EXPECT_EQ(zero.w.Data, nullptr);
}

// IsOne needs a single word equal to 1: {1, 1} has 1 as its low word but two words. ToWord32
// raises for more than one word; -1 in word32 marks that case.
TEST(HugeWordOperations, TestsAndConversionToWord32) {
    struct Case {
        Words a;
        bool zero, one;
        int64_t word32;  // -1: Range error
    };
    const Case cases[] = {
        {{}, true, false, 0},       {{1}, false, true, 1},      {{2}, false, false, 2}, {{Max}, false, false, Max},
        {{0, 1}, false, false, -1}, {{1, 1}, false, false, -1},  // not one, however its low word reads
    };
    for (const Case& c : cases) {
        Value v(c.a);
        EXPECT_EQ(HugeWordIsZero(v.w), c.zero);
        EXPECT_EQ(HugeWordIsOne(v.w), c.one);
        if (c.word32 < 0) {
            ExpectRaises([&] { HugeWordToWord32(v.w); }, "ERangeError", u"Range error");
        } else {
            EXPECT_EQ(HugeWordToWord32(v.w), static_cast<uint32_t>(c.word32));
        }
    }
}

// More words means larger, then words compare unsigned from the top down. 0x80000000 beats
// 0x7FFFFFFF, and in {9, 1} against {0, 2} the top words 1 < 2 decide despite 9 > 0.
TEST(HugeWordOperations, CompareOrdersByWordCountThenUnsignedWords) {
    struct Case {
        Words a, b;
        int32_t expected;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{}, {1}, -1},
        {{1}, {}, 1},
        {{0, 1}, {Max}, 1},
        {{Max}, {0, 1}, -1},
        {{0x80000000u}, {0x7FFFFFFFu}, 1},
        {{0x7FFFFFFFu}, {0x80000000u}, -1},
        {{5, 7}, {6, 7}, -1},
        {{6, 7}, {5, 7}, 1},
        {{5, 7}, {5, 7}, 0},
        {{9, 1}, {0, 2}, -1},  // the top word decides
    };
    for (const Case& c : cases) {
        Value a(c.a), b(c.b);
        EXPECT_EQ(HugeWordCompare(a.w, b.w), c.expected);
        EXPECT_EQ(HugeWordCompare(b.w, a.w), -c.expected);
    }
    Value self({3, 4});
    EXPECT_EQ(HugeWordCompare(self.w, self.w), 0);
    // A zero that kept its block equals a zero with none: only Used counts.
    Value zeroWithBlock({1});
    HugeWordAssignZero(zeroWithBlock.w);
    Value zero;
    EXPECT_EQ(HugeWordCompare(zeroWithBlock.w, zero.w), 0);
}

// {0, 1} is 2^32, so it is larger than any single word, Max included.
TEST(HugeWordOperations, CompareWord32) {
    struct Case {
        Words a;
        uint32_t b;
        int32_t expected;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{}, 1, -1},
        {{}, Max, -1},
        {{5}, 5, 0},
        {{5}, 6, -1},
        {{6}, 5, 1},
        {{0x80000000u}, 0x7FFFFFFFu, 1},
        {{0, 1}, Max, 1},
    };
    for (const Case& c : cases) {
        Value a(c.a);
        EXPECT_EQ(HugeWordCompareWord32(a.w, c.b), c.expected);
    }
}

// Bit i lives in word i / 32 at position i % 32: 0x80000001 sets bits 0 and 31, and 0x4 in word 1
// is bit 34. Negative or out-of-range indexes answer false, not an error.
TEST(HugeWordOperations, IsBitSet) {
    Value v({0x80000001u, 0x4u});
    struct Case {
        int32_t bit;
        bool set;
    };
    const Case cases[] = {{-1, false}, {INT32_MIN, false}, {0, true},   {1, false},  {31, true},
                          {32, false}, {34, true},         {63, false}, {64, false}, {INT32_MAX, false}};
    for (const Case& c : cases) EXPECT_EQ(HugeWordIsBitSet(v.w, c.bit), c.set) << "bit " << c.bit;
    Value zero;
    for (int32_t bit : {-1, 0, 5, 1000}) EXPECT_FALSE(HugeWordIsBitSet(zero.w, bit));
}

// Growth adds zero words up to the needed one: bit 64 on an empty value gives {0, 0, 1}. Negative
// bits change nothing, and the result stays normalised.
TEST(HugeWordOperations, SetBitGrowsWithZeroWords) {
    struct Case {
        Words a;
        int32_t bit;
        Words expected;
    };
    const Case cases[] = {
        {{}, 64, {0, 0, 1}}, {{}, 0, {1}},
        {{}, -5, {}},        {{7}, -5, {7}},
        {{1}, 0, {1}},  // already set
        {{1}, 33, {1, 2}},   {{0, 1}, 31, {0x80000000u, 1}},
    };
    for (const Case& c : cases) {
        Value v(c.a);
        HugeWordSetBit(v.w, c.bit);
        EXPECT_EQ(WordsOf(v.w), c.expected) << "bit " << c.bit;
        EXPECT_TRUE(IsNormal(v.w));
    }
}

// -1 means no bit is set; zero top words are skipped, so {1, 0, 0} gives 0.
TEST(HugeWordOperations, SetBitScanReverseFindsTheHighestSetBit) {
    struct Case {
        Words a;
        int32_t expected;
    };
    const Case cases[] = {
        {{}, -1},       {{1}, 0}, {{Max}, 31}, {{0, 1}, 32}, {{5, 0x80000000u}, 63},
        {{1, 0, 0}, 0},  // zero top words are scanned through
        {{0, 0}, -1},
    };
    for (const Case& c : cases) {
        Value v(c.a);
        EXPECT_EQ(HugeWordSetBitScanReverse(v.w), c.expected);
    }
}

// A bit count of 2^31 or more does not fit a signed 32-bit index. The record
// claims 2^26 words over a one-word block: the overflow must come before any
// word is read.
TEST(HugeWordOperations, BitCountOverflowsFromTwoToTheTwentySixWords) {
    Value v({1});
    // 2^26 words times 32 is 2^31 bits, one past INT32_MAX.
    v.w.Used = 67108864;
    v.w.Alloc = 67108864;
    ExpectRaises([&] { HugeWordIsBitSet(v.w, 0); }, "EIntOverflow", u"Integer overflow");
    ExpectRaises([&] { HugeWordSetBitScanReverse(v.w); }, "EIntOverflow", u"Integer overflow");
    EXPECT_FALSE(HugeWordIsBitSet(v.w, -1));  // a negative index is answered first
    // 67108863 words hold 2^31 - 32 bits, which fits; INT32_MAX lies in word 67108863, at Used, so
    // false comes without reading a word.
    v.w.Used = 67108863;                      // one word less fits
    EXPECT_FALSE(HugeWordIsBitSet(v.w, INT32_MAX));
    // The real one-word sizes are restored before the Value is released.
    v.w.Used = 1;
    v.w.Alloc = 1;
}

// The top bit of each word moves into the next word, and the value gains a word when the highest
// word's top bit is set: {0x80000000} becomes {0, 1}. A zero stays without a block.
TEST(HugeWordOperations, Shl1) {
    struct Case {
        Words a;
        Words expected;
    };
    const Case cases[] = {
        {{0x80000000u}, {0, 1}},
        {{0x7FFFFFFFu}, {0xFFFFFFFEu}},
        {{0x80000000u, 0x80000000u}, {0, 1, 1}},
        {{0xFFFFFFFFu, 0x1u}, {0xFFFFFFFEu, 0x3u}},
        {{1, 2, 3}, {2, 4, 6}},
    };
    for (const Case& c : cases) {
        Value v(c.a);
        HugeWordShl1(v.w);
        EXPECT_EQ(WordsOf(v.w), c.expected);
    }
    Value zero;
    HugeWordShl1(zero.w);
    EXPECT_EQ(zero.w.Used, 0);
    EXPECT_EQ(zero.w.Data, nullptr);
}

// {Max, 4} + Max: the low word gives 2^33 - 2, that is Max - 1 and a carry of 1, so the high word
// becomes 5. {Max, Max, 7} + 2 carries through two words.
TEST(HugeWordOperations, AddWord32CarriesThroughWords) {
    struct Case {
        Words a;
        uint32_t b;
        Words expected;
    };
    const Case cases[] = {
        {{5}, 0, {5}},
        {{}, 9, {9}},
        {{Max}, 1, {0, 1}},
        {{Max, Max}, 1, {0, 0, 1}},
        {{Max, 4}, Max, {Max - 1, 5}},
        {{Max, Max, 7}, 2, {1, 0, 8}},
    };
    for (const Case& c : cases) {
        Value v(c.a);
        HugeWordAddWord32(v.w, c.b);
        EXPECT_EQ(WordsOf(v.w), c.expected);
    }
    Value zero;
    HugeWordAddWord32(zero.w, 0);
    EXPECT_EQ(zero.w.Data, nullptr);
}

// Max * 255 = 255 * 2^32 - 255, so the low word is 2^32 - 255 = 4294967041 and the new top word is
// 254.
TEST(HugeWordOperations, MultiplyWord8) {
    struct Case {
        Words a;
        uint8_t b;
        Words expected;
    };
    const Case cases[] = {
        {{Max}, 255, {4294967041u, 254}},
        {{Max}, 10, {4294967286u, 9}},
        {{Max, Max}, 255, {4294967041u, Max, 254}},
        {{3, 5}, 1, {3, 5}},
        {{0x20000000u}, 8, {0, 1}},
        {{0x1FFFFFFFu}, 8, {0xFFFFFFF8u}},
    };
    for (const Case& c : cases) {
        Value v(c.a);
        HugeWordMultiplyWord8(v.w, c.b);
        EXPECT_EQ(WordsOf(v.w), c.expected);
    }
    Value zero;
    HugeWordMultiplyWord8(zero.w, 7);
    EXPECT_EQ(zero.w.Data, nullptr);
    // A product of 0 leaves Used at 0 but keeps the block.
    Value v({1, 2});
    HugeWordMultiplyWord8(v.w, 0);
    EXPECT_EQ(v.w.Used, 0);
    EXPECT_NE(v.w.Data, nullptr);  // the block stays
}

// The return is the sign of a - b, and a receives |a - b| while b is unchanged: {0, 1} - {1} is
// 2^32 - 1, the single word Max, with the borrow taken from the top word.
TEST(HugeWordOperations, SubtractGivesTheAbsoluteDifferenceAndItsSign) {
    struct Case {
        Words a, b;
        int32_t sign;
        Words expected;
    };
    const Case cases[] = {
        {{}, {}, 0, {}},
        {{}, {4, 5}, -1, {4, 5}},
        {{4, 5}, {}, 1, {4, 5}},
        {{4, 5}, {4, 5}, 0, {}},
        {{0, 1}, {1}, 1, {Max}},
        {{1}, {0, 1}, -1, {Max}},
        {{0, 0, 1}, {1}, 1, {Max, Max}},
        {{1}, {0, 0, 1}, -1, {Max, Max}},
        {{5, 9}, {7, 3}, 1, {Max - 1, 5}},
        {{7, 3}, {5, 9}, -1, {Max - 1, 5}},
        {{0, 0, 0, 1}, {1, 0, 0, 1}, -1, {1}},
        {{3, 0, 0, 2}, {4, 0, 1}, 1, {Max, Max, Max - 1, 1}},
    };
    for (const Case& c : cases) {
        Value a(c.a), b(c.b);
        EXPECT_EQ(HugeWordSubtract(a.w, b.w), c.sign);
        EXPECT_EQ(WordsOf(a.w), c.expected);
        EXPECT_EQ(WordsOf(b.w), c.b);
        EXPECT_TRUE(IsNormal(a.w));
    }
    // With the same record as both operands, the result is 0 with Used 0.
    Value self({8, 9});
    EXPECT_EQ(HugeWordSubtract(self.w, self.w), 0);
    EXPECT_EQ(self.w.Used, 0);
}

}  // namespace
