#include <gtest/gtest.h>

#include "rtl/UString.h"

using rtl::Copy;
using rtl::Pos;
using rtl::UnicodeString;

TEST(UnicodeString, CopyClampsItsBounds) {
    const UnicodeString s(u"abcdef");
    struct Case { int index, count; const char16_t* expected; };
    const Case cases[] = {
        {1, 3, u"abc"},   {0, 3, u"abc"},    {-5, 2, u"ab"},  {4, 100, u"def"},
        {6, 1, u"f"},     {7, 1, u""},       {100, 1, u""},   {2, 0, u""},
        {2, -1, u""},     {1, 6, u"abcdef"}, {3, 2, u"cd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Copy(s, c.index, c.count), UnicodeString(c.expected)) << c.index << "," << c.count;
    }
    EXPECT_EQ(Copy(UnicodeString(), 1, 5), UnicodeString());
}

TEST(UnicodeString, PosSearchesFromOffset) {
    const UnicodeString s(u"\"1\";\"Gen 1:1\";\"text; more\"");
    EXPECT_EQ(Pos(u';', s), 4);
    EXPECT_EQ(Pos(u';', s, 6), 14);
    EXPECT_EQ(Pos(u';', s, 16), 20);
    EXPECT_EQ(Pos(u';', s, 21), 0);
    EXPECT_EQ(Pos(UnicodeString(u"Gen"), s), 6);
    EXPECT_EQ(Pos(UnicodeString(u"xyz"), s), 0);
    EXPECT_EQ(Pos(u';', s, 0), 0);
}

TEST(UnicodeString, CopiesShareUntilWritten) {
    UnicodeString a(u"hello");
    UnicodeString b = a;
    EXPECT_TRUE(a.SharesWith(b));
    EXPECT_EQ(a.RefCount(), 2);
    b.UniqueData()[0] = u'j';
    EXPECT_EQ(a, UnicodeString(u"hello"));
    EXPECT_EQ(b, UnicodeString(u"jello"));
    EXPECT_FALSE(a.SharesWith(b));
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(b.RefCount(), 1);
}

TEST(UnicodeString, AppendLeavesSharedCopiesAlone) {
    UnicodeString a(u"ab");
    UnicodeString b = a;
    b += u"cd";
    b += b;  // appending to itself
    EXPECT_EQ(a, UnicodeString(u"ab"));
    EXPECT_EQ(b, UnicodeString(u"abcdabcd"));
    UnicodeString e;
    e += a;
    EXPECT_TRUE(e.SharesWith(a));
    EXPECT_EQ(a + UnicodeString(u"!"), UnicodeString(u"ab!"));
}

TEST(UnicodeString, EmptyHoldsNoStorage) {
    UnicodeString s(u"");
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.RefCount(), 0);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Data()[0], 0);
    UnicodeString t(u"x");
    t.Clear();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.At(1), 0);
}

TEST(UnicodeString, Utf8RoundTrip) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
    const UnicodeString s = UnicodeString::FromUtf8(text);
    EXPECT_EQ(s.Length(), 6);  // the emoji is a surrogate pair
    EXPECT_EQ(rtl::ToUtf8(s), text);
    EXPECT_EQ(UnicodeString::FromLatin1("Gen 1:1"), UnicodeString(u"Gen 1:1"));
}
