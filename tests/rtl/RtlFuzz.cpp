// Random input for StrToInt (against a reference model), WrapText (against
// the properties of tests/rtl/WrapCheck.h) and the UTF-8 conversions. The
// first byte picks the routine and the width; for the first two each further
// byte picks one character from a small alphabet so that the characters the
// routines care about turn up often.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/StrUtils.h"
#include "tests/rtl/WrapCheck.h"

namespace {

// Aborts after printing the input, so the fuzzer records the run as a crash and keeps the input.
[[noreturn]] void Fail(const std::string& what, std::u16string_view text) {
    std::fprintf(stderr, "%s\ninput: %s\n", what.c_str(), wrapcheck::Describe(text).c_str());
    std::abort();
}

// The conversion rules, written as plain slicing of the text.
std::optional<int32_t> ModelStrToInt(std::u16string_view s) {
    // Only spaces are skipped, not tabs; a text of nothing but spaces ends up empty.
    const size_t first = s.find_first_not_of(u' ');
    s.remove_prefix(first == std::u16string_view::npos ? s.size() : first);
    bool negative = false;
    // At most one sign is taken, so "--1" and "+-1" are left with text that fails the digit check.
    if (!s.empty() && (s[0] == u'-' || s[0] == u'+')) {
        negative = s[0] == u'-';
        s.remove_prefix(1);
    }
    bool hex = false;
    // The first prefix that matches is removed, and only one; the sign must come before it.
    for (std::u16string_view prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
        if (s.starts_with(prefix)) {
            hex = true;
            s.remove_prefix(prefix.size());
            break;
        }
    }
    // A bare sign or prefix leaves nothing, which is refused.
    if (s.empty()) return std::nullopt;
    const std::u16string_view digits = hex ? u"0123456789abcdefABCDEF" : u"0123456789";
    if (s.find_first_not_of(digits) != std::u16string_view::npos) return std::nullopt;
    // Leading zeros do not count toward the digit limit: "$000000001" has one significant digit.
    const size_t nonZero = s.find_first_not_of(u'0');
    const std::u16string_view significant = nonZero == std::u16string_view::npos ? u"" : s.substr(nonZero);
    // With at most 10 decimal or 8 hexadecimal digits, the magnitude always fits in unsigned long
    // long, so stoull cannot overflow.
    if (significant.size() > (hex ? 8u : 10u)) return std::nullopt;
    const std::string ascii(significant.begin(), significant.end());
    const unsigned long long magnitude = ascii.empty() ? 0 : std::stoull(ascii, nullptr, hex ? 16 : 10);
    if (hex) {
        // A sign before a hexadecimal number negates the 32-bit pattern: "-$FFFFFFFF" has
        // magnitude 0xFFFFFFFF, and 0 minus it, cut to 32 bits, is 1; "$80000000" becomes INT_MIN.
        const uint32_t bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
        return static_cast<int32_t>(bits);
    }
    const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // The range is checked after the sign is applied, so "-2147483648" is accepted while
    // "2147483648" is refused.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

void CheckStrToInt(const uint8_t* data, size_t size) {
    // The literal's terminating null is left out by the minus one below, so 28 characters are
    // chosen from; the trailing zeros make '0' more likely.
    static constexpr char16_t Alphabet[] = u" +-$xX0123456789aAfFgG\t.0000";
    std::u16string text;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        // Bytes from 0xE0 up become the character with that code, which lies outside the alphabet;
        // any other byte picks by remainder, so byte 6 gives '0'.
        text += b >= 0xE0 ? static_cast<char16_t>(b) : Alphabet[b % (std::size(Alphabet) - 1)];
    }
    const rtl::UnicodeString s{std::u16string_view(text)};
    const std::optional<int32_t> expected = ModelStrToInt(text);
    try {
        const int value = rtl::StrToInt(s);
        if (!expected) Fail("accepted " + std::to_string(value) + ", the model refuses", text);
        if (value != *expected)
            Fail("gave " + std::to_string(value) + ", the model " + std::to_string(*expected), text);
    } catch (const rtl::EConvertError& e) {
        if (expected) Fail("refused, the model gives " + std::to_string(*expected), text);
        // A refusal must quote the whole input, untrimmed.
        if (!(e.Message() == u"'" + s + u"' is not a valid integer value")) Fail("wrong message", e.Message().View());
    }
}

void CheckWrapText(const uint8_t* data, size_t size, int width) {
    // A plain array with no terminator, so every element can be picked; the two surrogate halves
    // are separate entries, so they turn up both paired and alone.
    static constexpr char16_t Alphabet[] = {
        u'a',  u'b', u'c',  u'd',  u'e',   u' ',   u' ', u' ',  u'-',  u'\t',
        u'\'', u'"', u'\r', u'\n', 0xD83D, 0xDE00, 0xE9, u'\r', u'\n', u'x',
    };
    std::u16string text;
    for (size_t i = 0; i < size; ++i) text += Alphabet[data[i] % std::size(Alphabet)];
    const rtl::UnicodeString wrapped = rtl::WrapText(rtl::UnicodeString(std::u16string_view(text)), width);
    const std::string problem = wrapcheck::Check(text, wrapped.View(), width);
    if (!problem.empty())
        Fail(problem + " (width " + std::to_string(width) + ")\noutput: " + wrapcheck::Describe(wrapped.View()), text);
}

// Each byte becomes one UTF-16 unit, so Fail can show the raw bytes.
std::u16string Widened(const uint8_t* data, size_t size) { return std::u16string(data, data + size); }

// A low surrogate may only follow a high one, and a high one must be followed by a low one; the
// ++i steps over that low one.
bool IsWellFormedUtf16(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xDC00 && s[i] < 0xE000) return false;
        if (s[i] >= 0xD800 && s[i] < 0xDC00 && !(++i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000)) return false;
    }
    return true;
}

// Arbitrary bytes decode to well-formed UTF-16, which goes through ToUtf8 and
// back unchanged; a decode that replaced nothing re-encodes to the bytes.
void CheckUtf8Decode(const uint8_t* data, size_t size) {
    const std::string bytes(data, data + size);
    const rtl::UnicodeString s = rtl::UnicodeString::FromUtf8(bytes);
    if (!IsWellFormedUtf16(s.View()))
        Fail("decoded to ill-formed UTF-16: " + wrapcheck::Describe(s.View()), Widened(data, size));
    const std::string again = rtl::ToUtf8(s);
    if (!(rtl::UnicodeString::FromUtf8(again) == s)) Fail("its UTF-8 decodes to something else", Widened(data, size));
    // A replacement character loses the original bytes, so exact re-encoding is required only when
    // none appears.
    if (s.View().find(u'\uFFFD') == std::u16string_view::npos && again != bytes)
        Fail("decoded without a replacement but re-encodes to other bytes: " + wrapcheck::Describe(s.View()),
             Widened(data, size));
}

// Code points from every three bytes, over all of 0 to U+10FFFF but the
// surrogates, encoded here: the decode gives them back, ToUtf8 the bytes.
void CheckUtf8RoundTrip(const uint8_t* data, size_t size) {
    std::string utf8;
    std::u16string expected;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        // The 24 bits of three bytes, reduced to the code point range.
        char32_t cp = (static_cast<char32_t>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]) % 0x110000;
        // Short forms more often: the top bits of the first byte shift it down.
        cp >>= (data[i] >> 6) * 5;
        // Surrogate values move down into D000 to D7FF, so only scalar values are encoded.
        if (cp >= 0xD800 && cp < 0xE000) cp -= 0x800;
        // The standard shortest UTF-8 form for each range, so ToUtf8 must reproduce these bytes
        // exactly.
        if (cp < 0x80) {
            utf8 += static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | cp >> 6);
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8 += static_cast<char>(0xE0 | cp >> 12);
            utf8 += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | cp >> 18);
            utf8 += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        }
        if (cp < 0x10000) {
            expected += static_cast<char16_t>(cp);
        } else {
            // U+1F600 gives 0xF600, whose top ten bits make 0xD83D and low ten bits make 0xDE00.
            expected += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            expected += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    const rtl::UnicodeString s = rtl::UnicodeString::FromUtf8(utf8);
    if (s.View() != expected) Fail("valid UTF-8 decoded to " + wrapcheck::Describe(s.View()), expected);
    if (rtl::ToUtf8(s) != utf8) Fail("valid UTF-8 does not come back from ToUtf8", expected);
}

}  // namespace

// The first byte picks the routine by head % 4; for WrapText, head >> 2 picks the width from 1 to
// 48, so head 5 runs WrapText with width 2.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no byte to choose a routine with.
    if (size == 0) return 0;
    const uint8_t head = data[0];
    switch (head % 4) {
        case 0:
            CheckStrToInt(data + 1, size - 1);
            break;
        case 1:
            CheckWrapText(data + 1, size - 1, 1 + (head >> 2) % 48);
            break;
        case 2:
            CheckUtf8Decode(data + 1, size - 1);
            break;
        default:
            CheckUtf8RoundTrip(data + 1, size - 1);
            break;
    }
    return 0;
}
