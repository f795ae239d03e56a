#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "data/DataSet.h"
#include "rtl/Memory.h"
#include "rtl/SysUtils.h"

namespace {

using DataSet::VerseCount;
using Table = rtl::StaticArray<rtl::UnicodeString, 1, VerseCount>;

Table& Zz(int t) { return t == 0 ? DataSet::zz1 : t == 1 ? DataSet::zz2 : DataSet::zz3; }
const char* ZzName(int t) { return t == 0 ? "zz1" : t == 1 ? "zz2" : "zz3"; }

bool AllEmpty() {
    for (int t = 0; t < 3; ++t)
        for (const rtl::UnicodeString& s : Zz(t))
            if (!s.IsEmpty()) return false;
    return true;
}

// Storage of every entry in fill order (null for empty ones): tells a refill
// or a release apart from an untouched table.
std::vector<const char16_t*> Storage() {
    std::vector<const char16_t*> out;
    for (int k = 1; k <= VerseCount; ++k)
        for (int t = 0; t < 3; ++t) out.push_back(Zz(t)[k].IsEmpty() ? nullptr : Zz(t)[k].Data());
    return out;
}

class DataSetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(MERIVAN_KJV_FILE, std::ios::binary);
        ASSERT_TRUE(in) << "cannot open " << MERIVAN_KJV_FILE;
        records_.assign(1, std::u16string());  // index 0 unused: records count from 1
        for (std::string line; std::getline(in, line);) records_.emplace_back(line.begin(), line.end());
        ASSERT_EQ(records_.size(), static_cast<size_t>(VerseCount) + 1);
    }

    void SetUp() override { ASSERT_TRUE(AllEmpty()) << "an earlier test left the tables filled"; }
    void TearDown() override { EXPECT_TRUE(AllEmpty()) << "the tables were not released"; }

    // Piece t (0, 1, 2) of record k as the table should hold it.
    static std::u16string Piece(int k, int t) {
        const std::u16string& r = records_[k];
        const size_t from = static_cast<size_t>(t) * DataSet::VersePieceLength;
        if (r.size() <= from) return {};
        return r.substr(from, t < 2 ? DataSet::VersePieceLength : std::u16string::npos);
    }

    static std::vector<std::u16string> records_;
};

std::vector<std::u16string> DataSetTest::records_;

struct Filled {
    Filled() { DataSet::Initialization(); }
    ~Filled() { DataSet::Finalization(); }
};

TEST_F(DataSetTest, JoiningTheThreeEntriesGivesEveryRecord) {
    Filled filled;
    int wrong = 0;
    for (int k = 1; k <= VerseCount; ++k) {
        const rtl::UnicodeString joined = DataSet::zz1[k] + DataSet::zz2[k] + DataSet::zz3[k];
        if (joined.View() != records_[k] && ++wrong <= 3) ADD_FAILURE() << "record " << k << " differs";
        for (int t = 0; t < 3; ++t)
            if (Zz(t)[k].View() != Piece(k, t) && ++wrong <= 3)
                ADD_FAILURE() << ZzName(t) << "[" << k << "] is not cut at 250 and 500";
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(DataSetTest, PiecesKeepTheirInvariants) {
    Filled filled;
    for (int k = 1; k <= VerseCount; ++k) {
        const auto &a = DataSet::zz1[k], &b = DataSet::zz2[k], &c = DataSet::zz3[k];
        ASSERT_FALSE(a.IsEmpty()) << k;
        if (!b.IsEmpty()) {
            ASSERT_EQ(a.Length(), 250) << k;
        }
        if (!c.IsEmpty()) {
            ASSERT_EQ(b.Length(), 250) << k;
        }
        // The number, the reference and both separators lie wholly in zz1.
        const int second = rtl::Pos(u';', a, rtl::Pos(u';', a) + 1);
        ASSERT_GT(second, 0) << k;
        ASSERT_EQ(a.At(second + 1), u'"') << k;
    }
}

TEST_F(DataSetTest, EdgeRecordsAreCutAsExpected) {
    struct Case {
        int k;
        int len1, len2, len3;
    };
    const Case cases[] = {
        {1, 70, 0, 0},          // first record
        {26559, 33, 0, 0},      // shortest
        {1134, 250, 0, 0},      // exactly 250: zz1 full, zz2 empty
        {1302, 250, 1, 0},      // exactly 251: zz2 only the closing quote
        {12827, 250, 250, 48},  // the one record past 500
        {31102, 79, 0, 0},      // last record
    };
    Filled filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(DataSet::zz1[c.k].Length(), c.len1);
        EXPECT_EQ(DataSet::zz2[c.k].Length(), c.len2);
        EXPECT_EQ(DataSet::zz3[c.k].Length(), c.len3);
    }
    const std::u16string_view first = u"\"1\";\"Gen 1:1\";\"In the beginning";
    EXPECT_TRUE(DataSet::zz1[1].View().starts_with(first));
    EXPECT_EQ(DataSet::zz2[1302].View(), u"\"");
}

TEST_F(DataSetTest, CountsOfFilledEntriesMatchTheInput) {
    size_t wantCount[3] = {}, wantChars[3] = {};
    for (int k = 1; k <= VerseCount; ++k)
        for (int t = 0; t < 3; ++t) {
            const size_t n = Piece(k, t).size();
            wantCount[t] += n > 0;
            wantChars[t] += n;
        }
    Filled filled;
    for (int t = 0; t < 3; ++t) {
        size_t count = 0, chars = 0;
        for (const rtl::UnicodeString& s : Zz(t)) {
            count += !s.IsEmpty();
            chars += s.Length();
        }
        EXPECT_EQ(count, wantCount[t]) << ZzName(t);
        EXPECT_EQ(chars, wantChars[t]) << ZzName(t);
    }
    EXPECT_EQ(wantCount[0], static_cast<size_t>(VerseCount));
    EXPECT_EQ(wantCount[2], 1u);
}

TEST_F(DataSetTest, EveryFilledEntryIsAStringOfItsOwn) {
    Filled filled;
    std::vector<const char16_t*> storage;
    for (int t = 0; t < 3; ++t)
        for (const rtl::UnicodeString& s : Zz(t)) {
            if (s.IsEmpty()) continue;
            ASSERT_EQ(s.RefCount(), 1);
            storage.push_back(s.Data());
        }
    std::sort(storage.begin(), storage.end());
    EXPECT_EQ(std::adjacent_find(storage.begin(), storage.end()), storage.end()) << "two entries share one string";
}

// 'I' and 'F' are calls of Initialization and Finalization; after each call the
// tables are either filled ('f', by the first fill and untouched since) or empty ('e').
TEST_F(DataSetTest, NestedCallsFillOnceAndReleaseOnce) {
    struct Case {
        const char* calls;
        const char* after;
    };
    const Case cases[] = {
        {"IF", "fe"},
        {"IIFF", "fffe"},
        {"IIIFFF", "fffffe"},
        {"FIIF", "eefe"},  // a stray release first: the next call only rebalances
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        std::vector<const char16_t*> first;
        for (size_t i = 0; c.calls[i]; ++i) {
            c.calls[i] == 'I' ? DataSet::Initialization() : DataSet::Finalization();
            if (c.after[i] == 'e') {
                ASSERT_TRUE(AllEmpty()) << "after call " << i + 1;
                continue;
            }
            if (first.empty()) first = Storage();
            ASSERT_EQ(Storage(), first) << "after call " << i + 1;
            ASSERT_EQ(DataSet::zz3[12827].RefCount(), 1);
        }
    }
}

TEST_F(DataSetTest, ReleaseDropsTheTablesReference) {
    rtl::UnicodeString kept;
    {
        Filled filled;
        kept = DataSet::zz3[12827];
        EXPECT_EQ(kept.RefCount(), 2);
    }
    EXPECT_EQ(kept.RefCount(), 1);
    EXPECT_EQ(kept.View(), Piece(12827, 2));
}

// Running out of memory at one piece: the exception leaves the fill, the entry
// keeps what it held, later entries stay untouched, and the finalisation that
// follows frees everything filled so far.
TEST_F(DataSetTest, OutOfMemoryStopsTheFillAndTheReleaseStillFrees) {
    struct Case {
        int t, k;
    };
    const Case cases[] = {{0, 1}, {1, 1302}, {2, 12827}, {0, VerseCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ZzName(c.t)) + "[" + std::to_string(c.k) + "]");
        // Every non-empty piece is one allocation, made in fill order.
        long n = 0;
        for (int k = 1; k <= c.k; ++k)
            for (int t = 0; t < 3 && !(k == c.k && t > c.t); ++t) n += !Piece(k, t).empty();

        const long live = rtl::TestHeap::LiveBlocks();
        Zz(c.t)[c.k] = rtl::UnicodeString(u"previous");
        rtl::TestHeap::Fail(n);
        try {
            DataSet::Initialization();
            ADD_FAILURE() << "no exception";
        } catch (const rtl::EOutOfMemory&) {
        }
        rtl::TestHeap::Disarm();

        int wrong = 0;
        for (int k = 1; k <= VerseCount; ++k)
            for (int t = 0; t < 3; ++t) {
                const bool before = k < c.k || (k == c.k && t < c.t);
                const bool failing = k == c.k && t == c.t;
                const std::u16string want = before ? Piece(k, t) : failing ? u"previous" : u"";
                if (Zz(t)[k].View() != want && ++wrong <= 3)
                    ADD_FAILURE() << ZzName(t) << "[" << k << "] holds the wrong value";
            }
        EXPECT_EQ(wrong, 0);

        DataSet::Finalization();
        ASSERT_TRUE(AllEmpty());
        EXPECT_EQ(rtl::TestHeap::LiveBlocks(), live) << "blocks of the fill were kept";
        // The counter is back at 0: the next start fills again.
        {
            Filled filled;
            EXPECT_EQ(DataSet::zz1[VerseCount].View(), records_[VerseCount]);
        }
    }
}

}  // namespace
