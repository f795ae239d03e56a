/*
 * Holds the main window's class description and its lookup handler. calculator reads the number in
 * Edit1, clears Memo1 and reduces the number by the checked mode, then writes a verse using
 * talvoren's steps. Those steps pass the working string ss and number versnum along by reference,
 * and PiPositionStep overwrites both before WriteVerse reads them, so the steps must run in
 * calculator's order. An empty Edit1 only shows the instructions.
 */
#include "Talvoren.h"

#include "TalvorenSteps.h"
#include "bigint/cHugeInt.h"
#include "data/DataSet.h"
#include "data/pi10m.h"
#include "rtl/StrUtils.h"

// The window definition, compiled in from Talvoren.fmx.
static const unsigned char Definition[] = {
#include "Talvoren.fmx.inc"
};
static const ui::TFormResource FormResource("TForm1", std::string_view(reinterpret_cast<const char*>(Definition),
                                                                       sizeof Definition));

TForm1* Form1 = nullptr;

const ui::TFormClass& TForm1::ClassInfo() {
    // Built once, on the first call, and it pairs each published name with its member pointer.
    static const ui::TFormClass info = ui::TFormClassOf<TForm1>("TForm1")
                                           .Field("Panel1", &TForm1::Panel1)
                                           .Field("Verse", &TForm1::Verse)
                                           .Field("PiPosition", &TForm1::PiPosition)
                                           .Field("Edit1", &TForm1::Edit1)
                                           .Field("Memo1", &TForm1::Memo1)
                                           .Field("Button1", &TForm1::Button1)
                                           .Field("Label1", &TForm1::Label1)
                                           .Method("calculator", &TForm1::calculator)
                                           .Method("Label1Click", &TForm1::Label1Click);
    return info;
}

namespace talvoren {

using rtl::UnicodeString;

// Each checked mode clears lines before writing, so with both checked the Pi Position text is what
// remains; with neither checked, lines is left as it was.
void WriteInstructions(ui::TStrings& lines, bool verseChecked, bool piPositionChecked) {
    if (verseChecked) {
        lines.Clear();
        lines.Add(u"Verse option is selected.");
        lines.Add(u"Please provide any number between 1 and 31102");
        lines.Add(u"and press \"Get it!\" button in order");
        lines.Add(u"to display corresponding verse from");
        lines.Add(u"King James version of the Holy Bible.");
    }
    if (piPositionChecked) {
        lines.Clear();
        lines.Add(u"Pi Position option is selected.");
        lines.Add(u"Please provide any number between 1 and 10 million");
        lines.Add(u"and press \"Get it!\" button in order");
        lines.Add(u"to display corresponding to the reminder");
        lines.Add(u"of pi position value modulo 31102 verse from");
        lines.Add(u"King James version of the Holy Bible.");
    }
}

// Chunks of pi1 are indexed from 1: for versnum = 2 * PiChunkLength + 5, chunks 1 and 2 are joined
// and the first 5 characters of chunk 3 follow.
void JoinPiDigits(UnicodeString& ss, int versnum) {
    int i, j;
    ss = UnicodeString();
    j = versnum / pi10m::PiChunkLength;
    for (i = 1; i <= j; ++i) ss += pi10m::pi1[i];
    i = versnum % pi10m::PiChunkLength;
    ss += rtl::Copy(pi10m::pi1[j + 1], 1, i);
}

// With WrapWidth 42 and versnum 100, two full lines take characters 1 to 42 and 43 to 84, and the
// last line takes the 16 characters from 85.
void ListPiDigits(ui::TStrings& lines, const UnicodeString& ss, int versnum) {
    int i, j;
    lines.Add(u"Pi value till the requested postion is:");
    j = versnum / WrapWidth;
    for (i = 1; i <= j; ++i) lines.Add(rtl::Copy(ss, (i - 1) * WrapWidth + 1, WrapWidth));
    i = versnum % WrapWidth;
    lines.Add(rtl::Copy(ss, versnum - i + 1, i));
    lines.Add(u" ");
}

int PiRemainder(const UnicodeString& ss) {
    // Zeroed first, so that releasing all three is safe on every path.
    cHugeInt::HugeInt a{}, b{}, c{};
    const cHugeInt::FinaliseGuard releaseA(a), releaseB(b), releaseC(c);
    cHugeInt::HugeIntInitZero(a);
    cHugeInt::HugeIntInitZero(c);
    cHugeInt::HugeIntInitInt32(b, DataSet::VerseCount);
    cHugeInt::StrToHugeInt(rtl::ToAnsiString(ss), a);
    // c = a mod DataSet::VerseCount, which lies below that int32 count, so HugeIntToInt32 gets a
    // value that fits.
    cHugeInt::HugeIntMod(a, b, c);
    return cHugeInt::HugeIntToInt32(c);
}

void PiPositionStep(ui::TStrings& lines, UnicodeString& ss, int& versnum) {
    // N, the position: 0 and multiples of PiDigitCount stand for all digits.
    versnum = versnum % pi10m::PiDigitCount;
    if (versnum == 0) versnum = pi10m::PiDigitCount;
    JoinPiDigits(ss, versnum);
    ListPiDigits(lines, ss, versnum);
    // The remainder can be 0, and calculator turns that into the last verse.
    versnum = PiRemainder(ss);
}

void WriteVerse(ui::TStrings& lines, UnicodeString& ss, int& versnum) {
    int i, j;
    ss = DataSet::zz1[versnum] + DataSet::zz2[versnum] + DataSet::zz3[versnum];
    // The record's length, kept as the end bound of the text copied below.
    versnum = ss.Length();

    i = rtl::Pos(u';', ss);
    // Positions count from 1: the number runs from the second character to two before the first
    // ';'.
    lines.Add(u"Verse number is: " + rtl::Copy(ss, 2, i - 3));
    lines.Add(u" ");
    i = i + 2;
    j = rtl::Pos(u';', ss, i);
    // The reference starts two characters past the first ';' and ends two before the next one.
    lines.Add(u"Book:Verse referrence is: " + rtl::Copy(ss, i, j - i - 1));
    lines.Add(u" ");
    j = j + 2;
    // The text runs from two past the second ';' up to, but not including, the record's last
    // character.
    ss = rtl::Copy(ss, j, versnum - j);

    // An apostrophe would open a quoted stretch that WrapText never breaks.
    if (rtl::Pos(u'\'', ss) != 0) {
        char16_t* text = ss.UniqueData();
        for (i = 0; i < ss.Length(); ++i)
            if (text[i] == u'\'') text[i] = u'`';
    }
    lines.Add(rtl::WrapText(ss, WrapWidth));
}

}  // namespace talvoren

void TForm1::calculator(ui::TObject*) {
    rtl::UnicodeString ss;
    int versnum;
    ui::TStrings& lines = Memo1->Lines();

    if (Edit1->Text().Length() == 0) {
        talvoren::WriteInstructions(lines, Verse->IsChecked(), PiPosition->IsChecked());
        return;
    }

    ss = Edit1->Text();
    lines.Clear();
    // A text that is not a number raises here, leaving the handler with Memo1 already cleared.
    versnum = rtl::StrToInt(ss);
    // Both reductions keep the sign of the number, and no table has a
    // negative index: refuse it as the conversion refuses a non-number.
    if (versnum < 0) throw rtl::EConvertError(u"'" + ss + u"' is negative: please provide a number of 0 or more");
    // A multiple of VerseCount reduces to 0 here, and the line below maps that 0 to VerseCount.
    if (Verse->IsChecked()) versnum = versnum % DataSet::VerseCount;
    if (PiPosition->IsChecked()) talvoren::PiPositionStep(lines, ss, versnum);
    // After either reduction, 0 becomes the last verse, so WriteVerse sees a number from 1 to
    // VerseCount.
    if (versnum == 0) versnum = DataSet::VerseCount;
    talvoren::WriteVerse(lines, ss, versnum);
}

void TForm1::Label1Click(ui::TObject*) {}
