// Blocks of words: set-up, growth and shrink, normal form, copies, assertions,
// the overflow of byte counts and the memory manager's failures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Support.h"

using namespace cHugeInt;
using namespace bigint_test;

namespace {

uint32_t* W(const HugeWord& a) { return static_cast<uint32_t*>(a.Data); }

TEST(HugeWordStorage, InitGivesZeroWithoutBlockAndFinaliseReleasesOnce) {
    HugeWord a;
    a.Used = 7;  // old fields are not looked at
    a.Alloc = 9;
    a.Data = reinterpret_cast<void*>(uintptr_t{0x1234});
    HugeWordInit(a);
    EXPECT_EQ(a.Used, 0);
    EXPECT_EQ(a.Alloc, 0);
    EXPECT_EQ(a.Data, nullptr);
    HugeWordFinalise(a);  // no block: nothing happens
    EXPECT_EQ(a.Data, nullptr);

    HugeWordSetSize(a, 3);
    HugeWordFinalise(a);
    EXPECT_EQ(a.Alloc, 0);
    EXPECT_EQ(a.Data, nullptr);
    EXPECT_EQ(a.Used, 3);  // Used is left as it was
    HugeWordFinalise(a);   // the second call finds no block
}

// One value through a sequence of sizes: the first block is exact, growth takes
// the larger of twice the block and the size needed, a shrink keeps the block and
// its words, and growth brings back zeros.
TEST(HugeWordStorage, SetSizeGrowsByDoublingAndNeverShrinksTheBlock) {
    struct Step {
        int32_t size;
        int32_t alloc;
    };
    const Step steps[] = {{5, 5}, {6, 10}, {25, 25}, {2, 25}, {4, 25}, {0, 25}, {25, 25}, {26, 50}};
    Value v;
    int32_t used = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("size " + std::to_string(s.size));
        // Mark every word of the block so that cleared and kept words can be told apart.
        for (int32_t i = 0; i < v.w.Alloc; ++i) W(v.w)[i] = 0xA0000000u + static_cast<uint32_t>(i);
        HugeWordSetSize(v.w, s.size);
        EXPECT_EQ(v.w.Used, s.size);
        EXPECT_EQ(v.w.Alloc, s.alloc);
        ASSERT_NE(v.w.Data, nullptr);
        for (int32_t i = 0; i < s.alloc && i < std::max(used, s.size); ++i) {
            const uint32_t marked = 0xA0000000u + static_cast<uint32_t>(i);
            if (i < std::min(used, s.size)) {
                EXPECT_EQ(W(v.w)[i], marked) << "word " << i << " of the value changed";
            } else if (i >= used) {
                EXPECT_EQ(W(v.w)[i], 0u) << "new word " << i << " not zero";
            } else {
                EXPECT_EQ(W(v.w)[i], marked) << "word " << i << " above a shrink changed";
            }
        }
        used = s.size;
    }
}

TEST(HugeWordStorage, SetSizeToTheSameSizeChangesNothing) {
    Value v({1, 2, 3});
    void* block = v.w.Data;
    HugeWordSetSize(v.w, 3);
    EXPECT_EQ(WordsOf(v.w), (Words{1, 2, 3}));
    EXPECT_EQ(v.w.Data, block);
    EXPECT_EQ(v.w.Alloc, 3);
}

TEST(HugeWordStorage, NormaliseDropsZeroTopWordsAndKeepsTheBlock) {
    struct Case {
        Words words;
        int32_t used;
    };
    const Case cases[] = {
        {{5, 0, 0}, 1}, {{0, 0, 0}, 0}, {{0, 0, 7}, 3}, {{}, 0}, {{0, 9, 0}, 2},
    };
    for (const Case& c : cases) {
        Value v(c.words);
        const int32_t alloc = v.w.Alloc;
        HugeWordNormalise(v.w);
        EXPECT_EQ(v.w.Used, c.used);
        EXPECT_EQ(v.w.Alloc, alloc);
        EXPECT_EQ(WordsOf(v.w), Words(c.words.begin(), c.words.begin() + c.used));
    }
}

TEST(HugeWordStorage, InitHugeWordCopiesOnlyTheWordsInUse) {
    Value zeroWithBlock({1, 2});
    HugeWordAssignZero(zeroWithBlock.w);
    ASSERT_NE(zeroWithBlock.w.Data, nullptr);
    HugeWord copy;
    copy.Data = reinterpret_cast<void*>(uintptr_t{0x1});  // old fields are not read
    HugeWordInitHugeWord(copy, zeroWithBlock.w);
    EXPECT_EQ(copy.Used, 0);
    EXPECT_EQ(copy.Alloc, 0);
    EXPECT_EQ(copy.Data, nullptr);

    Value spare;
    HugeWordSetSize(spare.w, 8);
    SetWords(spare.w, {10, 20, 30});
    ASSERT_EQ(spare.w.Alloc, 8);
    HugeWordInitHugeWord(copy, spare.w);
    EXPECT_EQ(copy.Used, 3);
    EXPECT_EQ(copy.Alloc, 3);
    EXPECT_NE(copy.Data, spare.w.Data);
    EXPECT_EQ(WordsOf(copy), (Words{10, 20, 30}));
    W(copy)[0] = 99;  // deep: the source keeps its words
    EXPECT_EQ(WordsOf(spare.w), (Words{10, 20, 30}));
    HugeWordFinalise(copy);
}

TEST(HugeWordStorage, ReallocResizesReleasesOrMakesABlock) {
    Value none;
    HugeWordRealloc(none.w, 0);  // the current size of no block: nothing to release
    EXPECT_EQ(none.w.Data, nullptr);

    Value v({1, 2, 3});
    void* block = v.w.Data;
    HugeWordRealloc(v.w, 3);  // the current size: nothing happens
    EXPECT_EQ(v.w.Data, block);
    HugeWordRealloc(v.w, 40);
    EXPECT_EQ(v.w.Alloc, 40);
    EXPECT_EQ(v.w.Used, 3);
    EXPECT_EQ(WordsOf(v.w), (Words{1, 2, 3}));

    HugeWordAssignZero(v.w);
    HugeWordRealloc(v.w, 0);
    EXPECT_EQ(v.w.Alloc, 0);
    EXPECT_EQ(v.w.Data, nullptr);

    HugeWordRealloc(v.w, 6);  // no block: a new one, not cleared
    EXPECT_EQ(v.w.Alloc, 6);
    EXPECT_NE(v.w.Data, nullptr);
    EXPECT_EQ(v.w.Used, 0);
}

// The six assertion lines, in source order, as the source file has them.
std::vector<int> AssertionLines() {
    std::ifstream in(MERIVAN_SOURCE_DIR "/bigint/cHugeInt.cpp");
    EXPECT_TRUE(in) << "cannot read the unit's source";
    std::vector<int> lines;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.find("HUGE_ASSERT(") != std::string::npos && line.find("#define") == std::string::npos) {
            lines.push_back(n);
        }
    }
    return lines;
}

TEST(HugeWordStorage, FailedAssertionsNameTheirLineAndChangeNothing) {
    const std::vector<int> lines = AssertionLines();
    ASSERT_EQ(lines.size(), 6u);
    struct Case {
        const char* what;
        Words words;
        bool block;  // false: the value has no block
        std::function<void(HugeWord&)> call;
        size_t assertion;  // index in source order
    };
    const Case cases[] = {
        {"HugeWordAlloc(0)", {}, false, [](HugeWord& a) { HugeWordAlloc(a, 0); }, 0},
        {"HugeWordAlloc(-3)", {}, false, [](HugeWord& a) { HugeWordAlloc(a, -3); }, 0},
        {"HugeWordAllocZero(0)", {}, false, [](HugeWord& a) { HugeWordAllocZero(a, 0); }, 1},
        {"HugeWordFree without block", {}, false, [](HugeWord& a) { HugeWordFree(a); }, 2},
        {"HugeWordRealloc(-1)", {4, 5}, true, [](HugeWord& a) { HugeWordRealloc(a, -1); }, 4},
        {"HugeWordSetSize(-1)", {4, 5}, true, [](HugeWord& a) { HugeWordSetSize(a, -1); }, 5},
        {"HugeWordSetSize(-1) on 0", {}, false, [](HugeWord& a) { HugeWordSetSize(a, -1); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value v(c.words);
        const HugeWord before = v.w;
        const std::string text = "Assertion failure (cHugeInt, line " + std::to_string(lines[c.assertion]) + ")";
        ExpectRaises([&] { c.call(v.w); }, "EAssertionFailed", std::u16string(text.begin(), text.end()));
        EXPECT_EQ(v.w.Used, before.Used);
        EXPECT_EQ(v.w.Alloc, before.Alloc);
        EXPECT_EQ(v.w.Data, before.Data);
        EXPECT_EQ(WordsOf(v.w), c.words);
    }
}

TEST(HugeWordStorage, FreeAssertsThatTheBlockIsPresent) {
    const std::vector<int> lines = AssertionLines();
    ASSERT_EQ(lines.size(), 6u);
    HugeWord broken{0, 4, nullptr};
    const std::string text = "Assertion failure (cHugeInt, line " + std::to_string(lines[3]) + ")";
    ExpectRaises([&] { HugeWordFree(broken); }, "EAssertionFailed", std::u16string(text.begin(), text.end()));
    EXPECT_EQ(broken.Alloc, 4);
}

// A byte count of 2^29 words or more does not fit a signed 32-bit integer: the
// overflow is raised before memory is asked for, and the value is unchanged.
TEST(HugeWordStorage, ByteCountOverflowIsRaisedBeforeMemoryIsAsked) {
    const int32_t tooMany = 536870912;  // 2^29
    struct Case {
        const char* what;
        Words words;
        std::function<void(HugeWord&)> call;
    };
    const Case cases[] = {
        {"HugeWordAlloc", {}, [&](HugeWord& a) { HugeWordAlloc(a, tooMany); }},
        {"HugeWordAllocZero", {}, [&](HugeWord& a) { HugeWordAllocZero(a, tooMany); }},
        {"HugeWordAlloc max", {}, [&](HugeWord& a) { HugeWordAlloc(a, INT32_MAX); }},
        {"HugeWordRealloc", {1, 2}, [&](HugeWord& a) { HugeWordRealloc(a, tooMany); }},
        {"HugeWordSetSize on 0", {}, [&](HugeWord& a) { HugeWordSetSize(a, tooMany); }},
        {"HugeWordSetSize growth", {1, 2}, [&](HugeWord& a) { HugeWordSetSize(a, tooMany); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value v(c.words);
        const HugeWord before = v.w;
        TestHeap::Fail(0);
        ExpectRaises([&] { c.call(v.w); }, "EIntOverflow", u"Integer overflow");
        EXPECT_LT(TestHeap::LargestRequest(), size_t{1} << 16) << "memory was asked for";
        EXPECT_EQ(v.w.Used, before.Used);
        EXPECT_EQ(v.w.Alloc, before.Alloc);
        EXPECT_EQ(v.w.Data, before.Data);
        EXPECT_EQ(WordsOf(v.w), c.words);
    }
}

// Once a block holds 2^28 words, growing past its end would ask for 2^29 words.
// The record below claims such a block over a small real one; the routine must
// fail before it touches any word.
TEST(HugeWordStorage, GrowingPastABlockOfTwoToTheTwentyEightWordsOverflows) {
    Value v({7});
    void* real = v.w.Data;
    v.w.Used = 1;
    v.w.Alloc = 268435456;
    ExpectRaises([&] { HugeWordSetSize(v.w, 268435457); }, "EIntOverflow", u"Integer overflow");
    EXPECT_EQ(v.w.Used, 1);
    EXPECT_EQ(v.w.Alloc, 268435456);
    EXPECT_EQ(v.w.Data, real);
    EXPECT_EQ(W(v.w)[0], 7u);
    v.w.Alloc = 1;
}

// When the memory manager cannot supply a block, the value keeps its fields and
// words; a failed resize leaves the old block valid.
TEST(HugeWordStorage, OutOfMemoryLeavesTheValueAsItWas) {
    struct Case {
        const char* what;
        Words words;
        std::function<void(HugeWord&)> call;
    };
    Value source({1, 2, 3});
    const Case cases[] = {
        {"first block of SetSize", {}, [](HugeWord& a) { HugeWordSetSize(a, 4); }},
        {"resize in SetSize", {1, 2, 3}, [](HugeWord& a) { HugeWordSetSize(a, 4); }},
        {"HugeWordAlloc", {}, [](HugeWord& a) { HugeWordAlloc(a, 4); }},
        {"HugeWordAllocZero", {}, [](HugeWord& a) { HugeWordAllocZero(a, 4); }},
        {"HugeWordRealloc", {1, 2}, [](HugeWord& a) { HugeWordRealloc(a, 9); }},
        {"growth in Shl1", {0x80000000u}, [](HugeWord& a) { HugeWordShl1(a); }},
        {"growth in SetBit", {1}, [](HugeWord& a) { HugeWordSetBit(a, 40); }},
        {"growth in Assign", {5}, [&](HugeWord& a) { HugeWordAssign(a, source.w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value v(c.words);
        const HugeWord before = v.w;
        const long live = TestHeap::LiveBlocks();
        TestHeap::Fail(1);
        ExpectRaises([&] { c.call(v.w); }, "EOutOfMemory", u"Out of memory");
        EXPECT_TRUE(TestHeap::Failed());
        TestHeap::Fail(0);
        EXPECT_EQ(TestHeap::LiveBlocks(), live);
        EXPECT_EQ(v.w.Used, before.Used);
        EXPECT_EQ(v.w.Alloc, before.Alloc);
        EXPECT_EQ(v.w.Data, before.Data);
        EXPECT_EQ(WordsOf(v.w), c.words);
    }
}

TEST(HugeWordStorage, OutOfMemoryInACopyLeavesTheTargetNotSetUp) {
    Value b({1, 2, 3});
    HugeWord a{-5, -6, reinterpret_cast<void*>(uintptr_t{0x10})};
    const long live = TestHeap::LiveBlocks();
    TestHeap::Fail(1);
    ExpectRaises([&] { HugeWordInitHugeWord(a, b.w); }, "EOutOfMemory", u"Out of memory");
    TestHeap::Fail(0);
    EXPECT_EQ(TestHeap::LiveBlocks(), live);
    EXPECT_EQ(a.Used, -5);
    EXPECT_EQ(a.Alloc, -6);
    EXPECT_EQ(a.Data, reinterpret_cast<void*>(uintptr_t{0x10}));
}

}  // namespace
