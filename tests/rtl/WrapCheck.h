// Properties that every result of rtl::WrapText must have, checked from the
// input and the output alone (shared by the unit tests and the fuzz target).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wrapcheck {

inline bool IsBreakChar(char16_t c) { return c == u'\t' || c == u' ' || c == u'-'; }
inline bool IsQuoteChar(char16_t c) { return c == u'\'' || c == u'"'; }

inline bool CrLfAt(std::u16string_view s, size_t i) { return i + 1 < s.size() && s[i] == u'\r' && s[i + 1] == u'\n'; }

inline std::string Describe(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) {
        if (c == u'\r')
            out += "\\r";
        else if (c == u'\n')
            out += "\\n";
        else if (c == u'\t')
            out += "\\t";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    return out;
}

// Returns an empty string when `out` is a valid wrapping of `in` at `width`,
// else what is wrong:
// 1. `out` is `in` with CR LF pairs inserted, and nothing else changed;
// 2. each inserted pair stands in a run of CR LF pairs that follows a break
//    character outside quotes (pairs in one run are interchangeable), and
//    other text follows it;
// 3. every line of `out` (split at each CR LF), leaving aside the break
//    characters at its end, holds at most `width` units, unless it has no cut
//    point at all: a break character outside quotes at a position from 2 to
//    `width` of the line.
inline std::string Check(std::u16string_view in, std::u16string_view out, int width) {
    // 1 and 2. Where both go on with CR LF, the pairs match (any choice of
    // which pairs were inserted is as good as another within a run).
    size_t i = 0, j = 0;
    char16_t quote = 0;
    while (i < out.size()) {
        if (CrLfAt(out, i) && CrLfAt(in, j)) {
            i += 2;
            j += 2;
        } else if (CrLfAt(out, i)) {
            size_t runStart = i;
            while (runStart >= 2 && CrLfAt(out, runStart - 2)) runStart -= 2;
            if (runStart == 0 || !IsBreakChar(out[runStart - 1]) || quote != 0)
                return "inserted CR LF at " + std::to_string(i) + " does not follow a cut point";
            if (j == in.size()) return "inserted CR LF at the end";
            i += 2;
        } else if (j < in.size() && out[i] == in[j]) {
            if (quote == 0 && IsQuoteChar(out[i]))
                quote = out[i];
            else if (quote == out[i])
                quote = 0;
            ++i;
            ++j;
        } else {
            return "output differs from the input at input position " + std::to_string(j);
        }
    }
    if (j != in.size()) return "output lost the input from position " + std::to_string(j);

    // 3. Quote state carries across lines: a CR LF inside quotes is text.
    quote = 0;
    size_t lineStart = 0;
    bool hasCutPoint = false;
    for (size_t k = 0; k <= out.size(); ++k) {
        if (k == out.size() || CrLfAt(out, k)) {
            size_t end = k;
            while (end > lineStart && IsBreakChar(out[end - 1])) --end;
            if (end - lineStart > static_cast<size_t>(width > 0 ? width : 0) && hasCutPoint)
                return "line at " + std::to_string(lineStart) + " is " + std::to_string(end - lineStart) +
                       " units long though it has a cut point: " + Describe(out.substr(lineStart, k - lineStart));
            if (k == out.size()) break;
            ++k;
            lineStart = k + 1;
            hasCutPoint = false;
            continue;
        }
        const char16_t c = out[k];
        const size_t column = k - lineStart + 1;
        if (quote == 0 && IsBreakChar(c) && column >= 2 && column <= static_cast<size_t>(width > 0 ? width : 0))
            hasCutPoint = true;
        if (quote == 0 && IsQuoteChar(c))
            quote = c;
        else if (quote == c)
            quote = 0;
    }
    return {};
}

}  // namespace wrapcheck
