// The lookup handler's steps, one function each. TForm1::calculator runs them
// in its order, and bench/PiLookupBench.cpp times these same functions. The
// handler's working variables `ss` and `versnum` are passed by reference, so
// each step reads and leaves them as the one routine did.
#pragma once

#include "rtl/UString.h"
#include "ui/Classes.h"

namespace talvoren {

// Digits per listed line of pi, and the wrapping width of the verse text.
constexpr int WrapWidth = 42;

// An empty edit box: the instructions of the checked mode, replacing `lines`.
void WriteInstructions(ui::TStrings& lines, bool verseChecked, bool piPositionChecked);

// "Pi Position": turns the number in `versnum` (0 or more) into the position
// N, lists the first N digits of pi in `lines` and leaves in `versnum` their
// value modulo 31102. `ss` holds the digit string afterwards.
void PiPositionStep(ui::TStrings& lines, rtl::UnicodeString& ss, int& versnum);
// Its parts: `ss` := the first `versnum` digits (1 to PiDigitCount) ...
void JoinPiDigits(rtl::UnicodeString& ss, int versnum);
// ... the header, the digits in lines of WrapWidth, the last line and " " ...
void ListPiDigits(ui::TStrings& lines, const rtl::UnicodeString& ss, int versnum);
// ... and the digits' value modulo 31102, its big values released on every path.
int PiRemainder(const rtl::UnicodeString& ss);

// The number, the reference and the wrapped text of verse `versnum` (1 to
// 31102). `ss` and `versnum` end as the verse text and the record's length.
void WriteVerse(ui::TStrings& lines, rtl::UnicodeString& ss, int& versnum);

}  // namespace talvoren
