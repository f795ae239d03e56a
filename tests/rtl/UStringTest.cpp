/*
 * Tests for rtl::UnicodeString and its free functions. They cover 1-based Copy and Pos with
 * clamped bounds, copy-on-write sharing counted by RefCount, appending, an empty string that holds
 * no buffer, and conversion from and to UTF-8 and Latin-1. The UTF-8 cases fix how ill-formed
 * input is replaced by U+FFFD, one per maximal subpart.
 */
#include <gtest/gtest.h>

#include "rtl/UString.h"

using rtl::Copy;
using rtl::Pos;
using rtl::UnicodeString;

// Copy counts from 1. An index below 1 acts as 1 and the count is kept. A count that runs past the
// end is cut to what remains. An index past the end, or a count of 0 or less, gives an empty
// string.
TEST(UnicodeString, CopyClampsItsBounds) {
    const UnicodeString s(u"abcdef");
    struct Case {
        int index, count;
        const char16_t* expected;
    };
    // For example, {4, 100} starts at the fourth unit 'd', where only "def" remains, and {-5, 2}
    // starts at 'a' and keeps two units.
    const Case cases[] = {
        {1, 3, u"abc"}, {0, 3, u"abc"}, {-5, 2, u"ab"}, {4, 100, u"def"},  {6, 1, u"f"},  {7, 1, u""},
        {100, 1, u""},  {2, 0, u""},    {2, -1, u""},   {1, 6, u"abcdef"}, {3, 2, u"cd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Copy(s, c.index, c.count), UnicodeString(c.expected)) << c.index << "," << c.count;
    }
    EXPECT_EQ(Copy(UnicodeString(), 1, 5), UnicodeString());
}

// Pos returns the 1-based position of the first match at or after the optional 1-based start, or 0
// when there is none.
TEST(UnicodeString, PosSearchesFromOffset) {
    // The string is shaped like a verse record: three quoted fields split by semicolons, with one
    // more semicolon inside the last field.
    const UnicodeString s(u"\"1\";\"Gen 1:1\";\"text; more\"");
    EXPECT_EQ(Pos(u';', s), 4);
    EXPECT_EQ(Pos(u';', s, 6), 14);
    EXPECT_EQ(Pos(u';', s, 16), 20);
    // The last semicolon is at 20, so a search from 21 finds nothing.
    EXPECT_EQ(Pos(u';', s, 21), 0);
    EXPECT_EQ(Pos(UnicodeString(u"Gen"), s), 6);
    EXPECT_EQ(Pos(UnicodeString(u"xyz"), s), 0);
    // A start of 0 finds nothing, rather than searching from the first unit.
    EXPECT_EQ(Pos(u';', s, 0), 0);
}

TEST(UnicodeString, CopiesShareUntilWritten) {
    UnicodeString a(u"hello");
    UnicodeString b = a;
    EXPECT_TRUE(a.SharesWith(b));
    EXPECT_EQ(a.RefCount(), 2);
    // UniqueData detaches b before it hands out a writable buffer, so a keeps "hello" and each
    // string ends up the only holder of its own buffer.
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
    // Appending b to itself must read b's text before its buffer grows, so "abcd" becomes
    // "abcdabcd".
    b += b;  // appending to itself
    EXPECT_EQ(a, UnicodeString(u"ab"));
    EXPECT_EQ(b, UnicodeString(u"abcdabcd"));
    UnicodeString e;
    e += a;
    // Appending to an empty string takes a's buffer as it is, without a copy.
    EXPECT_TRUE(e.SharesWith(a));
    EXPECT_EQ(a + UnicodeString(u"!"), UnicodeString(u"ab!"));
}

TEST(UnicodeString, EmptyHoldsNoStorage) {
    UnicodeString s(u"");
    EXPECT_TRUE(s.IsEmpty());
    // An empty string has no buffer, so its count is 0, yet Data still points at a terminating
    // zero.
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
    // Length counts UTF-16 units: a, é and € are one each, the emoji is two and z is one, which
    // makes 6.
    EXPECT_EQ(s.Length(), 6);  // the emoji is a surrogate pair
    EXPECT_EQ(rtl::ToUtf8(s), text);
    EXPECT_EQ(UnicodeString::FromLatin1("Gen 1:1"), UnicodeString(u"Gen 1:1"));
}

// Each ill-formed sequence becomes one U+FFFD per maximal subpart: a byte that
// cannot start a sequence, or the longest valid start of a cut-off one.
TEST(UnicodeString, FromUtf8ReplacesIllFormedSequences) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string expected;
    };
    // For example, "\xE2\x82\xC0\xAF" gives three U+FFFD: one for the cut-off start E2 82, one for
    // C0, which cannot start a sequence, and one for the lone continuation byte AF.
    const Case cases[] = {
        // Boundaries of the well-formed ranges decode.
        {"U+0080", "\xC2\x80", u"\u0080"},
        {"U+07FF", "\xDF\xBF", u"\u07FF"},
        {"U+0800", "\xE0\xA0\x80", u"\u0800"},
        {"U+D7FF", "\xED\x9F\xBF", u"\uD7FF"},
        {"U+E000", "\xEE\x80\x80", u"\uE000"},
        {"U+FFFF", "\xEF\xBF\xBF", u"\uFFFF"},
        {"U+10000", "\xF0\x90\x80\x80", u"\U00010000"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        // Overlong forms: C0, C1 and the E0 and F0 starts below their range.
        {"overlong /", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong U+007F", "\xC1\xBF", u"\uFFFD\uFFFD"},
        {"overlong NUL, 3 bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong U+07FF, 3 bytes", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong U+FFFF, 4 bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Encoded surrogates, alone or as a pair.
        {"U+D800", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"U+DFFF", "\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Above U+10FFFF.
        {"U+110000", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 lead", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F7 lead", "\xF7\xBF\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"5-byte form", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"FE FF", "\xFE\xFF", u"\uFFFD\uFFFD"},
        // Lone continuation bytes.
        {"lone 80", "a\x80z", u"a\uFFFDz"},
        {"lone BF BF", "\xBF\xBF", u"\uFFFD\uFFFD"},
        // Cut-off sequences: one U+FFFD for the valid start, then what follows.
        {"E2 82 at the end", "\xE2\x82", u"\uFFFD"},
        {"E2 82 then a letter",
         "\xE2\x82"
         "A",
         u"\uFFFDA"},
        {"F0 9F 98 then a letter",
         "\xF0\x9F\x98"
         "A",
         u"\uFFFDA"},
        {"F4 8F BF at the end", "\xF4\x8F\xBF", u"\uFFFD"},
        {"C3 then a lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
        {"E2 then a 4-byte lead", "\xE2\xF0\x9F\x98\x80", u"\uFFFD\U0001F600"},
        {"cut-off by an overlong /", "\xE2\x82\xC0\xAF", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        const UnicodeString s = UnicodeString::FromUtf8(c.bytes);
        EXPECT_EQ(std::u16string(s.View()), c.expected) << c.what;
    }
}
