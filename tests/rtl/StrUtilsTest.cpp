#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/StrUtils.h"

namespace {

using rtl::UnicodeString;

struct IntCase {
    std::u16string_view text;
    std::optional<int> value;  // nullopt: refused
};

const IntCase IntCases[] = {
    // How the lookup reads the edit box.
    {u"$1F", 31},
    {u" 7", 7},
    {u"+7", 7},
    {u"7 ", std::nullopt},
    {u" ", std::nullopt},
    {u"1.5", std::nullopt},
    {u"abc", std::nullopt},
    {u"", std::nullopt},
    {u"2147483647", INT_MAX},
    {u"-2147483648", INT_MIN},
    {u"2147483648", std::nullopt},
    {u"-2147483649", std::nullopt},
    {u"99999999999999999999", std::nullopt},
    {u"   -12", -12},
    {u"0", 0},
    {u"-0", 0},
    {u"+0", 0},
    {u"007", 7},
    {u"00000000002147483647", INT_MAX},
    // Every hexadecimal prefix, with digits of both cases.
    {u"x1F", 31},
    {u"X1f", 31},
    {u"0x1F", 31},
    {u"0X1f", 31},
    {u"$abcdef", 0xABCDEF},
    {u"$0", 0},
    {u"0x0", 0},
    // At most 8 significant hexadecimal digits; leading zeros do not count.
    {u"$12345678", 0x12345678},
    {u"$123456789", std::nullopt},
    {u"$100000000", std::nullopt},
    {u"$000000001", 1},
    {u"0x00000000FFFFFFFF", -1},
    // Above 7FFFFFFF the pattern wraps to negative.
    {u"$7FFFFFFF", INT_MAX},
    {u"$80000000", INT_MIN},
    {u"$FFFFFFFF", -1},
    // A sign before a prefix applies to the 32-bit pattern.
    {u"-$1F", -31},
    {u"+$1F", 31},
    {u"-0x1", -1},
    {u"-$80000000", INT_MIN},
    {u"-$FFFFFFFF", 1},
    // A prefix or a sign without digits.
    {u"$", std::nullopt},
    {u"x", std::nullopt},
    {u"0x", std::nullopt},
    {u"-$", std::nullopt},
    {u"+", std::nullopt},
    {u"-", std::nullopt},
    // Anything out of place.
    {u"--1", std::nullopt},
    {u"+-1", std::nullopt},
    {u"- 1", std::nullopt},
    {u"$ 1F", std::nullopt},
    {u"$-1", std::nullopt},
    {u"\t7", std::nullopt},
    {u"7\t", std::nullopt},
    {u"$1G", std::nullopt},
    {u"1F", std::nullopt},
    {u"0$1F", std::nullopt},
    {u"00x1", std::nullopt},
    {u"1e3", std::nullopt},
    {std::u16string_view(u"7\0", 2), std::nullopt},
    {u"\uFF17", std::nullopt},  // a full-width seven is no ASCII digit
};

TEST(StrToInt, AcceptsAndRefusesByTheConversionRules) {
    for (const IntCase& c : IntCases) {
        const UnicodeString text(c.text);
        SCOPED_TRACE("text '" + rtl::ToUtf8(text) + "'");
        if (c.value) {
            EXPECT_EQ(rtl::StrToInt(text), *c.value);
            continue;
        }
        try {
            rtl::StrToInt(text);
            ADD_FAILURE() << "accepted";
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + text + u"' is not a valid integer value");
        }
    }
}

TEST(StrToInt, RefusalNamesTheWholeTextAsTyped) {
    try {
        rtl::StrToInt(UnicodeString(u"  12 "));
        FAIL() << "accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.ClassName(), "EConvertError");
        EXPECT_EQ(e.Message(), UnicodeString(u"'  12 ' is not a valid integer value"));
    }
}

TEST(ToAnsiString, SystemCodePageBytes) {
    struct Case {
        std::u16string_view text;
        std::string bytes;
    };
    std::u16string ascii;
    std::string asciiBytes;
    for (int c = 0; c < 128; ++c) {
        ascii += static_cast<char16_t>(c);
        asciiBytes += static_cast<char>(c);
    }
    const Case cases[] = {
        {u"", ""},
        {u"3141592653", "3141592653"},
        {ascii, asciiBytes},
        {u"\u00A0\u00E9\u00FF", "\xA0\xE9\xFF"},            // Latin-1 range keeps its codes
        {u"\u20AC\u2014\u0178\u201C", "\x80\x97\x9F\x93"},  // the code page's own characters
        {u"\u0081\u0100\u4E2D", "???"},                     // not in the code page
        {u"a\xD83D\xDE00z", "a?z"},                         // a pair is one character
        {std::u16string_view(u"\xD800 \xDC00", 3), "? ?"},  // lone surrogates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::ToUtf8(UnicodeString(c.text)));
        EXPECT_EQ(rtl::ToAnsiString(UnicodeString(c.text)), c.bytes);
    }
}

}  // namespace
