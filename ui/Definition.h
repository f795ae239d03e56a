// The text format of form definitions:
//
//   object Form1: TForm1
//     Caption = 'Talvoren/Calculator'
//     ClientWidth = 334
//     BorderIcons = [biSystemMenu, biMinimize]
//     object Panel1: TPanel
//       Position.X = 16
//     end
//   end
//
// Values are integers or decimals, identifiers (True, False, Center, ...),
// strings in single quotes ('' stands for one quote; the text is UTF-8) and
// sets of identifiers in brackets. Blank lines and lines starting with //
// are skipped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/UString.h"

namespace ui {

struct TDefinitionValue {
    enum class Kind { Number, Identifier, String, Set };
    Kind kind = Kind::Number;
    double number = 0;
    std::string identifier;
    rtl::UnicodeString text;
    std::vector<std::string> items;

    // Each raises EReadError when the value is of another kind.
    int AsInt() const;
    bool AsBool() const;
    const std::string& AsIdentifier() const;
    const rtl::UnicodeString& AsString() const;
    const std::vector<std::string>& AsSet() const;
};

struct TDefinitionObject {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<std::pair<std::string, TDefinitionValue>> properties;
    std::vector<TDefinitionObject> children;
};

// Raises EParserError, with the line number, for malformed text.
TDefinitionObject ParseDefinition(std::string_view text);

}  // namespace ui
