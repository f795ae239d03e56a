/*
 * Parses the text of a form definition into a tree of objects. Each object has a name, a class
 * name, a source line, its settings in order of appearance and its nested objects. The parser
 * walks the text one non-blank, non-comment line at a time, and an object runs from its object
 * Name: TClass line to a matching end line. A malformed line raises EParserError with that line's
 * number. The As accessors raise EReadError when a value has another kind or is out of range.
 */
#include "ui/Definition.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "ui/Classes.h"
#include "ui/ReadErrors.h"

namespace ui {

namespace {

// std::isspace also counts CR, so the CR that ends a CR LF line is trimmed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Letters, digits and underscores as std::isalpha and std::isalnum classify them, not starting
// with a digit; an empty string is refused.
bool IsIdentifier(std::string_view s) {
    if (s.empty() || !IsIdentStart(s.front())) return false;
    for (char c : s)
        if (!IsIdentChar(c)) return false;
    return true;
}

// A dotted property name: Size.Width, TextSettings.HorzAlign.
bool IsPropertyName(std::string_view s) {
    // For Size.Width the parts Size and Width are each checked; an empty part, as in Size. or .X,
    // fails.
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        if (!IsIdentifier(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // One root object must make up the whole text. Blank and comment lines after its end are
    // allowed; anything else fails.
    TDefinitionObject Parse() {
        std::string_view line;
        if (!NextLine(line)) Fail("the definition is empty");
        TDefinitionObject root = ParseObject(line);
        if (NextLine(line)) Fail("text after the last end");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw EParserError(MessageFromUtf8("Line " + std::to_string(lineNo_) + ": " + what));
    }

    // The next line that is neither blank nor a comment.
    bool NextLine(std::string_view& line) {
        // lineNo_ counts every line read, blank and comment lines included, so messages give the
        // line's number in the text. A last line without LF ends at the text's end, leaving pos_
        // one past it, which still ends the loop.
        while (pos_ < text_.size()) {
            size_t end = text_.find('\n', pos_);
            if (end == std::string_view::npos) end = text_.size();
            line = Trim(text_.substr(pos_, end - pos_));
            pos_ = end + 1;
            ++lineNo_;
            // Comments are whole lines starting with //, so a // after a value is part of that
            // value.
            if (!line.empty() && !line.starts_with("//")) return true;
        }
        return false;
    }

    TDefinitionObject ParseObject(std::string_view header) {
        // The space after object is required, and 7 is the length of object with that space.
        if (!header.starts_with("object ")) Fail("'object Name: TClass' expected");
        std::string_view rest = Trim(header.substr(7));
        size_t colon = rest.find(':');
        if (colon == std::string_view::npos) Fail("':' expected after the component name");
        TDefinitionObject obj;
        obj.line = lineNo_;
        std::string_view name = Trim(rest.substr(0, colon));
        std::string_view cls = Trim(rest.substr(colon + 1));
        if (!IsIdentifier(name)) Fail("invalid component name");
        if (!IsIdentifier(cls)) Fail("invalid class name");
        obj.name = name;
        obj.className = cls;

        std::string_view line;
        while (NextLine(line)) {
            // Lines are tried in order: end, then a nested object parsed recursively, then a
            // setting. The first = splits a setting, so any later = belongs to the value.
            if (line == "end") return obj;
            if (line.starts_with("object ")) {
                obj.children.push_back(ParseObject(line));
                continue;
            }
            size_t eq = line.find('=');
            if (eq == std::string_view::npos) Fail("'Name = Value', 'object' or 'end' expected");
            std::string_view prop = Trim(line.substr(0, eq));
            if (!IsPropertyName(prop)) Fail("invalid property name");
            obj.properties.emplace_back(std::string(prop), ParseValue(Trim(line.substr(eq + 1))));
        }
        // Reached when the text runs out inside this object.
        Fail("'end' expected before the end of the text");
    }

    TDefinitionValue ParseValue(std::string_view s) {
        TDefinitionValue v;
        if (s.empty()) Fail("value expected");
        // 'it''s' gives it's: a doubled quote is one quote, and a single quote closes the string
        // and must be the value's last character. The bytes in between are read as UTF-8.
        if (s.front() == '\'') {
            v.kind = TDefinitionValue::Kind::String;
            std::string out;
            size_t i = 1;
            while (true) {
                if (i >= s.size()) Fail("unterminated string");
                if (s[i] == '\'') {
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    break;
                }
                out += s[i++];
            }
            if (i + 1 != s.size()) Fail("text after the closing quote");
            v.text = rtl::UnicodeString::FromUtf8(out);
            return v;
        }
        // [A, B] gives the items A and B, and [] gives an empty set, while [A,] and [,A] fail.
        if (s.front() == '[') {
            v.kind = TDefinitionValue::Kind::Set;
            if (s.back() != ']') Fail("']' expected");
            std::string_view inner = Trim(s.substr(1, s.size() - 2));
            while (!inner.empty()) {
                size_t comma = inner.find(',');
                std::string_view item = Trim(inner.substr(0, comma));
                if (!IsIdentifier(item)) Fail("identifier expected in set");
                v.items.emplace_back(item);
                if (comma == std::string_view::npos) break;
                inner = Trim(inner.substr(comma + 1));
                if (inner.empty()) Fail("identifier expected after ','");
            }
            return v;
        }
        // A value starting with a letter or underscore, such as True or Center, must be one whole
        // identifier.
        if (IsIdentStart(s.front())) {
            if (!IsIdentifier(s)) Fail("invalid identifier");
            v.kind = TDefinitionValue::Kind::Identifier;
            v.identifier = s;
            return v;
        }
        // Anything else must be a whole number in std::from_chars format for double. 12 and -3.5
        // pass, +1 fails because from_chars takes no plus sign, and a value beyond double's range
        // fails through ec.
        v.kind = TDefinitionValue::Kind::Number;
        const char* first = s.data();
        const char* last = s.data() + s.size();
        auto [end, ec] = std::from_chars(first, last, v.number);
        if (ec != std::errc() || end != last || !std::isfinite(v.number)) Fail("invalid number");
        return v;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int lineNo_ = 0;
};

}  // namespace

void RaiseInvalidValue() { throw EReadError(u"Invalid property value"); }

// 3 and -3.0 pass, 3.5 fails, and so does any value beyond int's range, because the value must be
// whole and fit before the cast.
int TDefinitionValue::AsInt() const {
    if (kind != Kind::Number || number != std::floor(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        RaiseInvalidValue();
    return static_cast<int>(number);
}

// Only True and False, with exactly that case, are accepted.
bool TDefinitionValue::AsBool() const {
    if (kind == Kind::Identifier) {
        if (identifier == "True") return true;
        if (identifier == "False") return false;
    }
    RaiseInvalidValue();
}

const std::string& TDefinitionValue::AsIdentifier() const {
    if (kind != Kind::Identifier) RaiseInvalidValue();
    return identifier;
}

const rtl::UnicodeString& TDefinitionValue::AsString() const {
    if (kind != Kind::String) RaiseInvalidValue();
    return text;
}

const std::vector<std::string>& TDefinitionValue::AsSet() const {
    if (kind != Kind::Set) RaiseInvalidValue();
    return items;
}

TDefinitionObject ParseDefinition(std::string_view text) { return Parser(text).Parse(); }

}  // namespace ui
