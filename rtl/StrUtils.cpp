#include "rtl/StrUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

namespace {

[[noreturn]] void RaiseNotAnInteger(const UnicodeString& text) {
    // In one block: the text may be megabytes long.
    throw EConvertError(UnicodeString::Concat({u"'", text.View(), u"' is not a valid integer value"}));
}

int DigitValue(char16_t c, bool hex) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (hex && c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

int StrToInt(const UnicodeString& text) {
    const std::u16string_view s = text.View();
    size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;

    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    if (i == s.size()) RaiseNotAnInteger(text);

    // Magnitude limits: 8 significant hexadecimal digits, 2^31 for decimal
    // (the magnitude of the smallest value); past them the text is refused.
    uint64_t value = 0;
    int significant = 0;
    for (; i < s.size(); ++i) {
        const int d = DigitValue(s[i], hex);
        if (d < 0) RaiseNotAnInteger(text);
        if (value != 0 || d != 0) ++significant;
        if (hex) {
            if (significant > 8) RaiseNotAnInteger(text);
            value = value * 16 + static_cast<uint64_t>(d);
        } else {
            value = value * 10 + static_cast<uint64_t>(d);
            if (value > 2147483648u) RaiseNotAnInteger(text);
        }
    }

    if (hex) {
        uint32_t bits = static_cast<uint32_t>(value);
        if (negative) bits = 0u - bits;
        return static_cast<int32_t>(bits);
    }
    if (negative) return static_cast<int32_t>(-static_cast<int64_t>(value));
    if (value > 2147483647u) RaiseNotAnInteger(text);
    return static_cast<int32_t>(value);
}

namespace {

bool IsBreakChar(char16_t c) { return c == u'\t' || c == u' ' || c == u'-'; }
bool IsQuoteChar(char16_t c) { return c == u'\'' || c == u'"'; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The run of break characters and CR LF pairs that starts at a position: where
// it ends, and whether its last member is a CR LF. The last run found is kept,
// because the scan positions of successive cuts can fall inside one long run
// of blanks; measuring it again each time would cost time quadratic in its length.
class BlankRuns {
public:
    explicit BlankRuns(std::u16string_view s) : s_(s) {}

    struct Run {
        size_t end;
        bool lastIsCrLf;
    };

    Run From(size_t pos) {
        // Inside the kept run, a position just after its CR is not a member boundary.
        const bool inside = pos >= from_ && pos < run_.end && !(pos > from_ && s_[pos - 1] == u'\r');
        if (!inside) {
            from_ = pos;
            run_ = {pos, false};
            while (run_.end < s_.size()) {
                if (IsBreakChar(s_[run_.end])) {
                    run_.end += 1;
                    run_.lastIsCrLf = false;
                } else if (IsCrLfAt(run_.end)) {
                    run_.end += 2;
                    run_.lastIsCrLf = true;
                } else {
                    break;
                }
            }
        }
        return run_;
    }

    bool IsCrLfAt(size_t pos) const { return pos + 1 < s_.size() && s_[pos] == u'\r' && s_[pos + 1] == u'\n'; }

private:
    std::u16string_view s_;
    size_t from_ = 0;
    Run run_{0, false};
};

}  // namespace

// One pass over the text with a column per output line:
// - an apostrophe or a double quote opens a quoted stretch that only the same
//   character closes; inside it nothing is a cut point or a line break;
// - outside quotes a tab, space or hyphen is the line's cut point, and an
//   existing CR LF ends the line where it stands (the text after it starts a
//   new line, nothing is inserted);
// - once maxCol units of the line have been read, the line is cut after its
//   last cut point unless that is the line's first unit; without one, it runs
//   on to the next cut point and is cut right after it;
// - after a cut, CR LF is inserted only if text other than break characters and
//   CR LF pairs follows the scan position and the last of those is not a CR LF;
// - scanning restarts right after the cut point with the column at 1.
// One departure keeps lines within the width: when a surrogate pair steps the
// column past maxCol + 1, the units read past the cut point no longer fit on
// the line, so CR LF is inserted even where the rule above would leave it out.
UnicodeString WrapText(const UnicodeString& line, int maxCol) {
    const std::u16string_view s = line.View();
    const size_t n = s.size();
    BlankRuns blanks(s);
    std::u16string out;
    out.reserve(n + n / 16 + 2);

    size_t lineStart = 0;  // first unit of the current line
    size_t pos = 0;        // next unit to read
    size_t cut = 0;        // last cut point; == lineStart while the line has none
    int col = 1;           // column of the unit at pos
    char16_t quote = 0;    // the open quote character, or 0

    while (pos < n) {
        const char16_t c = s[pos];
        if (IsHighSurrogate(c) && pos + 1 < n && IsLowSurrogate(s[pos + 1])) {
            pos += 2;
            col += 2;
        } else if (quote != 0) {
            if (c == quote) quote = 0;
            pos += 1;
            col += 1;
        } else if (blanks.IsCrLfAt(pos)) {
            pos += 2;
            out.append(s.substr(lineStart, pos - lineStart));
            lineStart = cut = pos;
            col = 1;
            continue;
        } else {
            if (IsBreakChar(c))
                cut = pos;
            else if (IsQuoteChar(c))
                quote = c;
            pos += 1;
            col += 1;
        }

        if (col > maxCol && cut > lineStart) {
            out.append(s.substr(lineStart, cut + 1 - lineStart));
            const BlankRuns::Run run = blanks.From(pos);
            const bool textFollows = run.end < n && !run.lastIsCrLf;
            const bool overfull = col - 1 > maxCol && cut + 1 < pos;
            if (textFollows || overfull) out.append(u"\r\n");
            lineStart = pos = cut = cut + 1;
            col = 1;
            quote = 0;  // a cut point always lies outside quotes
        }
    }
    out.append(s.substr(lineStart));
    return UnicodeString(std::u16string_view(out));
}

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves the byte unused
// (never matched: characters below 0x80 are handled first).
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char ToCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

AnsiString ToAnsiString(const UnicodeString& text) {
    const std::u16string_view s = text.View();
    AnsiString out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            out.push_back('?');
            ++i;
        } else {
            out.push_back(ToCp1252(s[i]));
        }
    }
    return out;
}

}  // namespace rtl
