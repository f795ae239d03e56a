/*
 * Tests the order in which rtl::UnitTable runs its units' initialisations and finalisations, read
 * back from a journal that each call appends to. It also tests the exception classes' names,
 * parents, default messages and the chaining of inner exceptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/SysUtils.h"
#include "rtl/Units.h"

namespace {

// These globals are shared by every test in this file, so SetUp clears the journal and resets
// failThird before each one.
std::vector<std::string> journal;
bool failThird = false;

template <int N>
void Init() {
    journal.push_back("init" + std::to_string(N));
    if (N == 3 && failThird) throw rtl::EOutOfMemory();
}
template <int N>
void Fin() {
    journal.push_back("fin" + std::to_string(N));
}

// Unit two has no initialisation and unit four no finalisation. Both still count as initialised,
// so fin2 runs while nothing runs at the end for four.
rtl::UnitTable MakeTable() {
    return rtl::UnitTable(
        {{"one", Init<1>, Fin<1>}, {"two", nullptr, Fin<2>}, {"three", Init<3>, Fin<3>}, {"four", Init<4>, nullptr}});
}

class UnitTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        failThird = false;
    }
};

TEST_F(UnitTableTest, FinalisesInExactReverseOrder) {
    rtl::UnitTable units = MakeTable();
    units.InitializeAll();
    EXPECT_EQ(units.InitializedCount(), 4u);
    units.FinalizeAll();
    // The journal holds one fin entry per unit, so the second call runs none.
    units.FinalizeAll();  // a second call finds nothing left
    EXPECT_EQ(journal, (std::vector<std::string>{"init1", "init3", "init4", "fin3", "fin2", "fin1"}));
}

// When three's initialisation throws, three's finalisation runs as well, then two's and one's. The
// exception passes out, the count drops to 0, and four is never started.
TEST_F(UnitTableTest, FailingInitialisationFinalisesItselfAndEveryEarlierUnit) {
    failThird = true;
    rtl::UnitTable units = MakeTable();
    EXPECT_THROW(units.InitializeAll(), rtl::EOutOfMemory);
    EXPECT_EQ(units.InitializedCount(), 0u);
    EXPECT_EQ(journal, (std::vector<std::string>{"init1", "init3", "fin3", "fin2", "fin1"}));
}

TEST(Exceptions, ClassNamesParentsAndDefaultMessages) {
    const rtl::EIntOverflow overflow;
    EXPECT_STREQ(overflow.ClassName(), "EIntOverflow");
    EXPECT_EQ(overflow.Message(), rtl::UnicodeString(u"Integer overflow"));
    EXPECT_NE(dynamic_cast<const rtl::EIntError*>(&overflow), nullptr);
    EXPECT_NE(dynamic_cast<const rtl::EExternal*>(&overflow), nullptr);
    const rtl::EOutOfMemory oom;
    EXPECT_EQ(oom.Message(), rtl::UnicodeString(u"Out of memory"));
    EXPECT_NE(dynamic_cast<const rtl::EHeapException*>(&oom), nullptr);
    EXPECT_EQ(rtl::EInvalidPointer().Message(), rtl::UnicodeString(u"Invalid pointer operation"));
    EXPECT_EQ(rtl::ERangeError().Message(), rtl::UnicodeString(u"Range check error"));
    EXPECT_STREQ(rtl::EConvertError(u"x").what(), "x");
}

// BaseException follows the chain of inner exceptions to the last one, and an exception with no
// inner one returns itself.
TEST(Exceptions, BaseExceptionIsTheInnermost) {
    auto inner = std::make_shared<rtl::EConvertError>(u"Convert error");
    auto middle = std::make_shared<rtl::Exception>(u"middle", inner);
    const rtl::Exception outer(u"outer", middle);
    EXPECT_EQ(outer.BaseException().Message(), rtl::UnicodeString(u"Convert error"));
    EXPECT_STREQ(outer.BaseException().ClassName(), "EConvertError");
    EXPECT_EQ(inner->BaseException().Message(), inner->Message());
}

}  // namespace
