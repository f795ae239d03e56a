// Lookups through the real window: the number typed, the button clicked, and
// what the text area or the error box then shows.
#include "LookupFixture.h"
#include "data/DataSet.h"

using guitest::Utf8;
using namespace lookuptest;

// The number is reduced modulo 31102, and a remainder of 0 means verse 31102. For example, 62205 =
// 2 × 31102 + 1 gives verse 1, and 2147483647 leaves 14955. "$1F" and "0x1f" both read as 31, and
// " 7", "+7" and "-0" are accepted.
TEST_F(Lookup, VerseModeSelectsTheVerseByNumberModulo31102) {
    struct Case {
        const char* input;
        int verse;
        const char* reference;
    };
    const Case cases[] = {
        {"1", 1, "Gen 1:1"},           {"0", 31102, "Rev 22:21"},
        {"31102", 31102, "Rev 22:21"}, {"62204", 31102, "Rev 22:21"},
        {"31103", 1, "Gen 1:1"},       {"62205", 1, "Gen 1:1"},
        {"31101", 31101, "Rev 22:20"}, {"2147483647", 14955, "Psa 69:19"},
        {"$1F", 31, "Gen 1:31"},       {"0x1f", 31, "Gen 1:31"},
        {" 7", 7, "Gen 1:7"},          {"+7", 7, "Gen 1:7"},
        {"-0", 31102, "Rev 22:21"},    {"2", 2, "Gen 1:2"},
        {"12827", 12827, "Est 8:9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // ExpectVerse requires that no box was asked for, so boxes from earlier cases are dropped.
        recorder.boxes.clear();
        LookUp(c.input);
        ExpectVerse(c.verse);
        EXPECT_EQ(Entries()[2], std::string("Book:Verse referrence is: ") + c.reference);
        EXPECT_EQ(Utf8(form->Edit1->Text()), c.input);  // the handler leaves the box alone
    }
}

// "In the beginning God created the heaven " ends at column 40. Adding "and" would reach column
// 43, past 42, so the line breaks after the space, which stays in the first line before CR LF.
TEST_F(Lookup, FirstVerseWrapsAfterTheLastSpaceBeforeColumn42) {
    LookUp("1");
    ASSERT_EQ(Entries().size(), 5u);
    EXPECT_EQ(Entries()[4], "In the beginning God created the heaven \r\nand the earth.");
    // The view shows the entry as two lines, after the four others.
    EXPECT_EQ(Utf8(form->Memo1->ViewText()),
              "Verse number is: 1\n \nBook:Verse referrence is: Gen 1:1\n \n"
              "In the beginning God created the heaven \nand the earth.");
}

// Stored records separate their quoted fields with semicolons, so the text's own semicolon must
// survive that split.
TEST_F(Lookup, SemicolonsOfTheTextStayInIt) {
    LookUp("2");
    ASSERT_EQ(Entries().size(), 5u);
    EXPECT_EQ(WithoutLineBreaks(Entries()[4]).substr(0, 60),
              "And the earth was without form, and void; and darkness was u");
}

// Stored texts hold backquotes; a record with apostrophes must still wrap as
// plain text, since WrapText never breaks inside a quoted stretch.
TEST_F(Lookup, ApostrophesOfARecordShowAsBackquotes) {
    {
        // Entry 5 of DataSet::zz1 gets a new record and entry 5 of zz2 an empty text. Both are
        // restored when the block ends, before the assertions run.
        const PatchedEntry piece1(
            DataSet::zz1[5],
            u"\"5\";\"Gen 1:5\";\"It's the Lord's day, and the people's; they shall not be moved at all 'ever'\"");
        const PatchedEntry piece2(DataSet::zz2[5], u"");
        LookUp("5");
    }
    ASSERT_EQ(Entries().size(), 5u);
    EXPECT_EQ(Entries()[2], "Book:Verse referrence is: Gen 1:5");
    // "It`s the Lord`s day, and the people`s; " ends at column 39. "they" would end at column 43,
    // so the break comes after that space.
    EXPECT_EQ(Entries()[4], "It`s the Lord`s day, and the people`s; \r\nthey shall not be moved at all `ever`");
}

TEST_F(Lookup, LongestRecordWrapsIntoFourteenLines) {
    LookUp("12827");
    ASSERT_EQ(Entries().size(), 5u);
    EXPECT_EQ(SplitLines(Entries()[4]).size(), 14u);
}

// 2147483648 is one past the largest 32-bit int. A trailing space is refused, although a leading
// one was accepted above. Negative numbers get their own message, in both modes.
TEST_F(Lookup, RefusedTextsShowTheErrorAndLeaveTheTextAreaEmpty) {
    struct Case {
        const char* input;
        bool pi;
        const char* message;
    };
    const Case cases[] = {
        {"2147483648", false, "'2147483648' is not a valid integer value."},
        {"7 ", false, "'7 ' is not a valid integer value."},
        {" ", false, "' ' is not a valid integer value."},
        {"1.5", false, "'1.5' is not a valid integer value."},
        {"abc", false, "'abc' is not a valid integer value."},
        {"abc", true, "'abc' is not a valid integer value."},
        {"-5", false, "'-5' is negative: please provide a number of 0 or more."},
        {"-31102", false, "'-31102' is negative: please provide a number of 0 or more."},
        {"-2147483648", false, "'-2147483648' is negative: please provide a number of 0 or more."},
        {"-5", true, "'-5' is negative: please provide a number of 0 or more."},
        {" -1", true, "' -1' is negative: please provide a number of 0 or more."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // A filled text area first: the refusal must empty it.
        form->Verse->SetIsChecked(true);
        // Verse 1 fills the text area first, so the refusal has to empty it.
        LookUp("1");
        ASSERT_EQ(Entries().size(), 5u);
        recorder.boxes.clear();
        if (c.pi) ClickInPanel(150, 70);
        LookUp(c.input);
        ExpectErrorBox(c.message);
        EXPECT_EQ(Utf8(form->Memo1->ViewText()), "");
        EXPECT_EQ(Utf8(form->Edit1->Text()), c.input);
        EXPECT_EQ(form->PiPosition->IsChecked(), c.pi);
    }
}

// A refusal leaves nothing behind that stops the next valid lookup, and both clicks reach the
// handler.
TEST_F(Lookup, AFailedLookupThenAGoodOne) {
    LookUp("abc");
    ExpectErrorBox("'abc' is not a valid integer value.");
    recorder.boxes.clear();
    LookUp("31101");
    ExpectVerse(31101);
    EXPECT_EQ(lookups, 2);
}

// Each case selects its mode and then looks up an empty box. The earlier lookup of "1" ensures the
// instructions replace existing output. The return to Verse shows that the text follows the mode
// that is checked now.
TEST_F(Lookup, EmptyBoxShowsTheInstructionsOfTheCheckedMode) {
    const std::vector<std::string> verse = {
        "Verse option is selected.", "Please provide any number between 1 and 31102",
        "and press \"Get it!\" button in order", "to display corresponding verse from",
        "King James version of the Holy Bible."};
    const std::vector<std::string> pi = {"Pi Position option is selected.",
                                         "Please provide any number between 1 and 10 million",
                                         "and press \"Get it!\" button in order",
                                         "to display corresponding to the reminder",
                                         "of pi position value modulo 31102 verse from",
                                         "King James version of the Holy Bible."};
    struct Case {
        const char* what;
        int radioX;  // in the panel's radio row
        const std::vector<std::string>* expected;
    };
    const Case cases[] = {{"Verse", 30, &verse}, {"Pi Position", 150, &pi}, {"Verse again", 30, &verse}};
    LookUp("1");  // something to replace
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClickInPanel(c.radioX, 70);
        LookUp("");
        EXPECT_EQ(Entries(), *c.expected);
        EXPECT_TRUE(recorder.boxes.empty());
    }
}
