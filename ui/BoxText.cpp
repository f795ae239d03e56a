#include "ui/Dialogs.h"

namespace ui {

namespace {

using View = std::u16string_view;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Where a label may wrap a line by itself.
bool IsBreak(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Units of the character at i: 2 for a surrogate pair, which is never split.
int Step(View s, size_t i) { return IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1]) ? 2 : 1; }

// Rows, as the box counts them: each line takes one row per `width`
// characters or part of them, an empty line one.

// End of the first `rows` rows (after the line break that ends the last one);
// the whole length when the text has no more rows.
size_t HeadEnd(View s, int width, int rows) {
    if (rows <= 0) return 0;
    size_t i = 0;
    int column = 0, done = 0;
    while (i < s.size()) {
        if (s[i] == u'\n') {
            ++i;
            column = 0;
            if (++done == rows) return i;
            continue;
        }
        if (column == width) {
            column = 0;
            if (++done == rows) return i;
        }
        ++column;
        i += Step(s, i);
    }
    return s.size();
}

// Start of the last `rows` rows; a final line break adds no row.
size_t TailStart(View s, int width, int rows) {
    size_t i = s.size();
    if (rows <= 0) return i;
    if (i > 0 && s[i - 1] == u'\n') --i;
    int column = 0, done = 0;
    while (i > 0) {
        if (s[i - 1] == u'\n') {
            column = 0;
            if (++done == rows) return i;
            --i;
            continue;
        }
        if (column == width) {
            column = 0;
            if (++done == rows) return i;
        }
        ++column;
        i -= i >= 2 && IsLow(s[i - 1]) && IsHigh(s[i - 2]) ? 2 : 1;
    }
    return 0;
}

}  // namespace

rtl::UnicodeString BoxText(const rtl::UnicodeString& text, int lineLength, int lines, int kept) {
    View s = text.View(), tail;
    // A text of too many rows keeps its first and last ones, with the mark on
    // a line between them; the work does not grow with the text.
    const bool cut = HeadEnd(s, lineLength, lines) < s.size();
    if (cut) {
        tail = s.substr(TailStart(s, lineLength, kept));
        s = s.substr(0, HeadEnd(s, lineLength, kept));
        if (!s.empty() && s.back() == u'\n') s.remove_suffix(1);
    }
    rtl::UnicodeString out;
    int run = 0;  // characters since the last place where the box may wrap
    auto put = [&](View part) {
        for (size_t i = 0; i < part.size();) {
            const int n = Step(part, i);
            if (IsBreak(part[i])) {
                run = 0;
            } else if (run++ == lineLength) {
                out += u'\n';
                run = 1;
            }
            out += part.substr(i, n);
            i += n;
        }
    };
    put(s);
    if (cut) {
        put(s.empty() ? u"\u2026" : u"\n\u2026");
        if (!tail.empty()) {
            put(u"\n");
            put(tail);
        }
    }
    return out;
}

rtl::UnicodeString BoxText(const rtl::UnicodeString& text, std::u16string_view suffix) {
    // The box's rows come from at most this many units at either end (a row
    // is at most BoxLineLength surrogate pairs and a line break): the middle
    // of a longer text need not be copied.
    constexpr int Reach = BoxLines * (2 * BoxLineLength + 1) + 1;
    const View s = text.View();
    if (s.size() <= 2 * Reach) return BoxText(rtl::UnicodeString::Concat({s, suffix}));
    return BoxText(rtl::UnicodeString::Concat({s.substr(0, Reach), s.substr(s.size() - Reach), suffix}));
}

}  // namespace ui
