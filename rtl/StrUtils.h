// Number conversion, line wrapping and 8-bit conversion of text strings.
#pragma once

#include "rtl/SysUtils.h"
#include "rtl/UString.h"

namespace rtl {

// Text to a signed 32-bit integer; raises EConvertError
// "'%s' is not a valid integer value" (%s the whole text) for text that is not one.
// The accepted forms are described next to the definition.
int StrToInt(const UnicodeString& text);

// Wraps `line` so that its lines hold at most `maxCol` UTF-16 units where the
// text allows it, inserting CR LF after tab, space or hyphen. Removing the
// inserted CR LF pairs gives back `line` exactly.
UnicodeString WrapText(const UnicodeString& line, int maxCol);

// The text as 8-bit text in the system code page (Windows-1252): ASCII and
// U+00A0..U+00FF keep their codes, the 27 other characters of the code page
// get theirs, and everything else (a surrogate pair counting as one character)
// becomes '?'.
AnsiString ToAnsiString(const UnicodeString& text);

}  // namespace rtl
