/*
 * Tests rtl::WrapText in three ways. A table of cases, one per rule, is compared with the expected
 * output and checked by wrapcheck::Check, and a text with very long runs of break characters is
 * checked by Check alone. Every verse record of the data file is also wrapped at 42 units. For the
 * verses each line must fit in 42 units, no line may have room for the next line's first word, and
 * dropping the inserted CR LF pairs must give back the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "VerseRecord.h"
#include "rtl/StrUtils.h"
#include "tests/rtl/WrapCheck.h"

namespace {

using rtl::UnicodeString;

// rule names the case in the trace, and wrapped is the exact expected output for text at width.
struct WrapCase {
    const char* rule;
    std::u16string_view text;
    int width;
    std::u16string_view wrapped;
};

// The smiling face U+1F600 as a surrogate pair: two units, one character.
#define PAIR u"\xD83D\xDE00"

// For example, "aaa bbb ccc ddd" at width 10 has spaces in columns 4 and 8 and is 15 units long.
// The cut therefore goes after column 8, giving "aaa bbb " and then "ccc ddd", which fits.
const WrapCase WrapCases[] = {
    {"empty text", u"", 10, u""},
    {"a text that fits is left alone", u"short text", 10, u"short text"},
    {"cut after the last space, which stays at the end of the line", u"aaa bbb ccc ddd", 10, u"aaa bbb \r\nccc ddd"},
    {"a hyphen is a cut point and stays at the end of the line", u"well-known words", 10, u"well-\r\nknown \r\nwords"},
    {"a tab is a cut point", u"aaaa\tbbbbbb", 10, u"aaaa\t\r\nbbbbbb"},
    {"text ending right at the cut gets no line break", u"aaaa bbbbb", 10, u"aaaa bbbbb"},
    {"a word longer than the line runs on to the next break character", u"abcdefghijklmno pq", 10,
     u"abcdefghijklmno \r\npq"},
    {"a word longer than the line at the end stays whole", u"ab abcdefghijklmnop", 10, u"ab \r\nabcdefghijklmnop"},
    {"a break character first on the line is no cut point", u"\r\n bbbbbbbbbbbb cc", 10, u"\r\n bbbbbbbbbbbb \r\ncc"},
    {"nothing inside double quotes is broken", u"say \"a b c d e f\" now", 10, u"say \r\n\"a b c d e f\" \r\nnow"},
    {"only the opening quote character closes the stretch", u"'one \"two three\" four' five", 10,
     u"'one \"two three\" four' \r\nfive"},
    {"the line is cut before a quoted stretch that is still open", u"ab 'cd ef gh ij kl", 10,
     u"ab \r\n'cd ef gh ij kl"},
    {"an existing CR LF ends the line and the column starts again", u"aaaa\r\nbbbbbbbbb c", 10,
     u"aaaa\r\nbbbbbbbbb \r\nc"},
    {"a CR LF inside quotes does not end the line", u"'a\r\nb' c", 5, u"'a\r\nb' \r\nc"},
    {"a lone CR or LF is an ordinary character", u"aaaa\rbbbbb\nc d", 10, u"aaaa\rbbbbb\nc \r\nd"},
    {"break characters after a cut are looked past before text", u"aaaa bbbbb   cc", 10, u"aaaa \r\nbbbbb   cc"},
    {"break characters after a cut with nothing after them add no line break", u"aaaa bbbbb   ", 10, u"aaaa bbbbb   "},
    {"breaks after a cut that end with a CR LF add no line break", u"aaaa bbbbb  \r\ncc", 10, u"aaaa bbbbb  \r\ncc"},
    {"breaks after a cut whose last one is not a CR LF add one", u"aaaa bbbbb\r\n  cc", 10, u"aaaa \r\nbbbbb\r\n  cc"},
    {"a cut point just before an existing CR LF", u"abcdefghijkl \r\nmn", 10, u"abcdefghijkl \r\nmn"},
    {"a surrogate pair is never split and counts two columns", u"aaaa bbbb" PAIR u"cc", 10,
     u"aaaa \r\nbbbb" PAIR u"cc"},
    {"a surrogate pair ending in the last column fits", u"aaaa bbb" PAIR, 10, u"aaaa bbb" PAIR},
    {"a surrogate pair reaching past the last column moves to the next line", u"aaaa bbbb" PAIR, 10,
     u"aaaa \r\nbbbb" PAIR},
    {"several cuts at the program's width",
     u"And God called the light Day, and the darkness he called Night. And the evening and the morning "
     u"were the first day.",
     42,
     u"And God called the light Day, and the \r\ndarkness he called Night. And the evening \r\nand the "
     u"morning were the first day."},
};

#undef PAIR

TEST(WrapText, EachRuleOfTheLineWrapping) {
    for (const WrapCase& c : WrapCases) {
        SCOPED_TRACE(c.rule);
        const UnicodeString wrapped = rtl::WrapText(UnicodeString(c.text), c.width);
        // The outputs are compared through Describe so that a failure shows CR, LF and tab as
        // escapes.
        EXPECT_EQ(wrapcheck::Describe(wrapped.View()), wrapcheck::Describe(c.wrapped));
        EXPECT_EQ(wrapcheck::Check(c.text, wrapped.View(), c.width), "");
    }
}

TEST(WrapText, LongRunsOfBlanksKeepTheText) {
    // A run of blanks far longer than the line: every cut inside it looks past
    // the same run.
    std::u16string text = u"aaaa bbbbbb";
    text.append(5000, u' ');
    text += u"\r\nlast words";
    text.append(3000, u'-');
    const UnicodeString wrapped = rtl::WrapText(UnicodeString(std::u16string_view(text)), 10);
    // No expected output is fixed for this text; only Check's properties are tested.
    EXPECT_EQ(wrapcheck::Check(text, wrapped.View(), 10), "");
}

// The verse text of a record, without its enclosing quotes.
std::u16string_view VerseText(const UnicodeString& record) { return testsupport::SplitRecord(record.View()).text; }

// Splits at each CR LF. A text with none gives one line, and an empty text gives one empty line.
std::vector<std::u16string_view> Lines(std::u16string_view wrapped) {
    std::vector<std::u16string_view> lines;
    for (size_t start = 0;;) {
        const size_t at = wrapped.find(u"\r\n", start);
        lines.push_back(
            wrapped.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
        if (at == std::u16string_view::npos) break;
        start = at + 2;
    }
    return lines;
}

TEST(WrapText, EveryVerseWrapsWithinTheWidthAndTightly) {
    const std::vector<std::string> records = testsupport::ReadVerseRecords();
    // 31102 is the number of records the data file holds, so fewer means the file was not read.
    ASSERT_EQ(records.size(), 31102u) << "data/kjv.txt not readable";
    for (size_t k = 0; k < records.size(); ++k) {
        // The records are read as Latin-1, one unit per byte.
        const UnicodeString record = UnicodeString::FromLatin1(records[k]);
        const std::u16string_view text = VerseText(record);
        const UnicodeString wrapped = rtl::WrapText(UnicodeString(text), 42);
        SCOPED_TRACE(records[k]);
        ASSERT_EQ(wrapcheck::Check(text, wrapped.View(), 42), "");

        const std::vector<std::u16string_view> lines = Lines(wrapped.View());
        for (size_t l = 0; l < lines.size(); ++l) {
            // This is stronger than Check, which lets a line without a cut point run past the
            // width.
            ASSERT_LE(lines[l].size(), 42u);
            // No line could have taken the next line's first word with its break character.
            if (l + 1 < lines.size()) {
                const std::u16string_view next = lines[l + 1];
                // word becomes the length of the next line's first word plus the break character
                // after it, if there is one. With a line of 38 units and a next line starting "and
                // ", 38 + 4 = 42 is not above 42, so the line was cut too early.
                size_t word = 0;
                while (word < next.size() && !wrapcheck::IsBreakChar(next[word])) ++word;
                if (word < next.size()) ++word;
                ASSERT_GT(lines[l].size() + word, 42u) << "line " << l << " was cut too early";
            }
        }
        // Without the inserted breaks the text comes back exactly (the verses hold no CR LF).
        std::u16string joined;
        // The lines are joined with nothing between them, since each inserted CR LF stands where
        // no text was.
        for (std::u16string_view line : lines) joined += line;
        ASSERT_EQ(wrapcheck::Describe(joined), wrapcheck::Describe(text));
    }

    // Index 12826 is record 12827. Its text is 528 units and wraps to 14 lines at width 42, one
    // more than the 13 that 528 / 42 needs.
    const UnicodeString longest = UnicodeString::FromLatin1(records[12826]);
    ASSERT_EQ(VerseText(longest).size(), 528u);
    EXPECT_EQ(Lines(rtl::WrapText(UnicodeString(VerseText(longest)), 42).View()).size(), 14u);
}

}  // namespace
