// The memory manager's test hook, and raising EOutOfMemory when no request
// can succeed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rtl/Memory.h"
#include "rtl/SysUtils.h"
#include "rtl/UString.h"

namespace {

namespace TestHeap = rtl::TestHeap;

// Which of the next six requests fail.
std::string Outcomes() {
    // Each round is one 16-byte request that is freed at once, so the live block count stays where
    // it was; '.' marks a request that succeeded and 'x' one that raised EOutOfMemory.
    std::string seen;
    for (int i = 0; i < 6; ++i) {
        try {
            rtl::FreeMem(rtl::GetMem(16));
            seen += '.';
        } catch (const rtl::EOutOfMemory&) {
            seen += 'x';
        }
    }
    return seen;
}

TEST(Memory, FailsTheChosenRequests) {
    const struct {
        long k;
        TestHeap::Mode mode;
        const char* outcomes;
    } cases[] = {
        {0, TestHeap::Mode::Once, "......"},     {1, TestHeap::Mode::Once, "x....."},
        {3, TestHeap::Mode::Once, "..x..."},     {3, TestHeap::Mode::FromThen, "..xxxx"},
        {1, TestHeap::Mode::FromThen, "xxxxxx"}, {7, TestHeap::Mode::FromThen, "......"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        // Constructing the guard restarts the counters, since each case expects exactly six
        // requests and Failed() to reflect only its own six; k counts requests from 1, so {3,
        // FromThen} refuses the third and every one after it, giving "..xxxx", while k 0 refuses
        // none and k 7 lies beyond the six made.
        TestHeap::Failure failure(c.k, c.mode);
        EXPECT_EQ(Outcomes(), c.outcomes);
        EXPECT_EQ(TestHeap::Requests(), 6);
        // Failed() is expected to be true exactly when at least one of the six requests was
        // refused.
        EXPECT_EQ(TestHeap::Failed(), std::strchr(c.outcomes, 'x') != nullptr);
    }
    // The last guard was destroyed at the end of its iteration, so no request may fail here.
    EXPECT_EQ(Outcomes(), "......") << "the failure outlived its guard";
}

TEST(Memory, CountsLiveBlocksAndLargestRequest) {
    const long live = TestHeap::LiveBlocks();
    // Fail(0) refuses nothing but, judging by the three requests expected below, restarts the
    // request count and the largest request.
    TestHeap::Fail(0);
    void* a = rtl::GetMem(10);
    // A resize of null is expected to act as a fresh allocation and add a live block.
    void* b = rtl::ReallocMem(nullptr, 300);
    EXPECT_EQ(TestHeap::LiveBlocks(), live + 2);
    b = rtl::ReallocMem(b, 5000);
    EXPECT_EQ(TestHeap::LiveBlocks(), live + 2) << "a resize is not a new block";
    // The largest of the sizes asked for here, 10, 300 and 5000.
    EXPECT_EQ(TestHeap::LargestRequest(), 5000u);
    EXPECT_EQ(TestHeap::Requests(), 3);
    rtl::FreeMem(a);
    rtl::FreeMem(b);
    // Freeing null must leave the live count alone.
    rtl::FreeMem(nullptr);
    EXPECT_EQ(TestHeap::LiveBlocks(), live);
}

TEST(Memory, AFailedResizeKeepsTheBlock) {
    char* block = static_cast<char*>(rtl::GetMem(4));
    std::memcpy(block, "abc", 4);
    {
        TestHeap::Failure failure(1);
        // The resize is the first request under the guard, so it is refused, and the old block
        // must still hold "abc" afterwards.
        EXPECT_THROW(rtl::ReallocMem(block, 1 << 20), rtl::EOutOfMemory);
    }
    EXPECT_STREQ(block, "abc");
    rtl::FreeMem(block);
}

// With every request refused, the exception and its message still stand, and
// a string that could not grow is as it was.
TEST(Memory, OutOfMemoryIsRaisedWhenNoRequestSucceeds) {
    rtl::UnicodeString text(u"kept");
    const long live = TestHeap::LiveBlocks();
    {
        // Every request from the first on is refused, so appending to the string cannot succeed.
        TestHeap::Failure failure(1, TestHeap::Mode::FromThen);
        try {
            text += u" and more";
            ADD_FAILURE() << "the string grew";
        } catch (const rtl::Exception& e) {
            EXPECT_STREQ(e.ClassName(), "EOutOfMemory");
            EXPECT_EQ(e.Message().View(), u"Out of memory");
            EXPECT_STREQ(e.what(), "Out of memory");
            EXPECT_NE(e.RaiseAddress(), nullptr);
            // The copy must still carry its message while allocation is refused.
            const rtl::Exception copy = e;  // as a handler that keeps it would
            EXPECT_EQ(copy.Message().View(), u"Out of memory");
        }
        EXPECT_THROW(rtl::RaiseOutOfMemory(), rtl::EOutOfMemory);
        // Only the append's request is expected to be counted; raising EOutOfMemory directly must
        // not ask the heap for anything.
        EXPECT_EQ(TestHeap::Requests(), 1);
    }
    EXPECT_EQ(text.View(), u"kept");
    // The refused growth must leave no block behind.
    EXPECT_EQ(TestHeap::LiveBlocks(), live);
}

}  // namespace
