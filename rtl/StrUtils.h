// Number conversion, line wrapping and 8-bit conversion of text strings.
#pragma once

#include "rtl/SysUtils.h"
#include "rtl/UString.h"

namespace rtl {

// Text to a signed 32-bit integer; raises EConvertError
// "'%s' is not a valid integer value" (%s the whole text) for text that is not one.
// Accepted: spaces (U+0020 only), then at most one "+" or "-", then either
// decimal digits or a hexadecimal prefix ("$", "x", "X", "0x", "0X") and
// hexadecimal digits, and nothing after them. Only ASCII digits count.
// - A sign may stand before a hexadecimal prefix ("-$1F" is -31), never after it.
// - Leading zeros never count: "0000000012" is 12 and "$000000001" is 1
//   (the limit of 8 hexadecimal digits is on the significant ones).
// - Hexadecimal digits are a 32-bit pattern: "$FFFFFFFF" is -1. A "-" before
//   them negates that pattern modulo 2^32, so "-$80000000" is -2147483648 and
//   "-$FFFFFFFF" is 1. Decimal values are never wrapped: they must lie in
//   -2147483648..2147483647.
// - A prefix without digits ("$", "x", "0x", "-$") and a sign without digits
//   are refused; "0" alone is the decimal zero. "-0" and "+0" are 0.
// - Spaces after the sign or the prefix, tabs, a second sign or a NUL are refused.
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
