// Number conversion, line wrapping and 8-bit conversion of text strings.
#pragma once

#include <string_view>

#include "rtl/SysUtils.h"
#include "rtl/UString.h"

namespace rtl {

// Text to a signed 32-bit integer; raises EConvertError
// "'%s' is not a valid integer value" for text that is not one.
int StrToInt(const UnicodeString& text);

// Wraps `line` at `maxCol` columns, inserting `breakStr` at the cut points.
UnicodeString WrapText(const UnicodeString& line, const UnicodeString& breakStr,
                       std::u16string_view breakChars, int maxCol);
// The form used by the program: CR LF, and tab, space and hyphen as break characters.
UnicodeString WrapText(const UnicodeString& line, int maxCol);

// The text as 8-bit text in the system code page.
AnsiString ToAnsiString(const UnicodeString& text);

}  // namespace rtl
