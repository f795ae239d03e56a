// The text of form definitions: what it reads and what it refuses.
#include <gtest/gtest.h>

#include "ui/Classes.h"
#include "ui/Definition.h"

namespace {

using Kind = ui::TDefinitionValue::Kind;

// One definition holds every construct the reader accepts: a comment line, a blank line, a quoted
// string with a doubled quote, whole, fractional and negative numbers, filled and empty sets, a
// bare identifier, nested objects and a dotted property name.
TEST(Definition, ReadsNestedObjectsAndEveryKindOfValue) {
    // ParseDefinition returns the single outermost object, and each nested object becomes a child
    // in the order it appears in the text.
    const ui::TDefinitionObject root = ui::ParseDefinition(
        "// a comment\n"
        "object Form1: TForm1\n"
        "  Caption = 'It''s here'\n"
        "\n"
        "  Width = 334\n"
        "  Scale = 1.5\n"
        "  Offset = -3\n"
        "  BorderIcons = [biSystemMenu, biMinimize]\n"
        "  Devices = []\n"
        "  object Panel1: TPanel\n"
        "    object Inner: TButton\n"
        "      OnClick = calculator\n"
        "    end\n"
        "  end\n"
        "  object Label1: TLabel\n"
        "    Text = '\xC3\xA9t\xC3\xA9 ; = [x]'\n"
        "    TextSettings.HorzAlign = Center\n"
        "  end\n"
        "end\n");
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(root.className, "TForm1");
    // Six properties, not more: the comment and the blank line add none, and nested objects go to
    // children rather than properties.
    ASSERT_EQ(root.properties.size(), 6u);
    EXPECT_EQ(root.properties[0].first, "Caption");
    // A doubled quote inside a quoted string reads back as one quote.
    EXPECT_EQ(rtl::ToUtf8(root.properties[0].second.AsString()), "It's here");
    EXPECT_EQ(root.properties[1].second.AsInt(), 334);
    // 1.5 is stored as Kind::Number with its value in `number`; AsInt refuses it, as the third
    // test shows.
    EXPECT_EQ(root.properties[2].second.kind, Kind::Number);
    EXPECT_EQ(root.properties[2].second.number, 1.5);
    EXPECT_EQ(root.properties[3].second.AsInt(), -3);
    EXPECT_EQ(root.properties[4].second.AsSet(), (std::vector<std::string>{"biSystemMenu", "biMinimize"}));
    // `[]` is an empty set, not a missing value.
    EXPECT_TRUE(root.properties[5].second.AsSet().empty());
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].name, "Panel1");
    ASSERT_EQ(root.children[0].children.size(), 1u);
    // A bare word is kept as an identifier and reads back through AsIdentifier.
    EXPECT_EQ(root.children[0].children[0].properties[0].second.AsIdentifier(), "calculator");
    // Inside quotes, `;`, `=` and brackets are text, and these bytes come back unchanged through
    // ToUtf8.
    EXPECT_EQ(rtl::ToUtf8(root.children[1].properties[0].second.AsString()), "\xC3\xA9t\xC3\xA9 ; = [x]");
    EXPECT_EQ(root.children[1].properties[1].first, "TextSettings.HorzAlign");
    EXPECT_EQ(root.children[1].line, 15);
}

TEST(Definition, RefusesMalformedTextNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "Line 0: the definition is empty"},
        {"  \n// only a comment\n", "Line 2: the definition is empty"},
        {"Caption = 'x'\n", "Line 1: 'object Name: TClass' expected"},
        {"object Form1 TForm1\nend\n", "Line 1: ':' expected after the component name"},
        {"object Form1: \nend\n", "Line 1: invalid class name"},
        {"object 1Form: TForm1\nend\n", "Line 1: invalid component name"},
        {"object Form1: TForm1\n  Caption = 'x'\n", "Line 2: 'end' expected before the end of the text"},
        {"object Form1: TForm1\nend\nend\n", "Line 3: text after the last end"},
        {"object Form1: TForm1\n  Caption 'x'\nend\n", "Line 2: 'Name = Value', 'object' or 'end' expected"},
        {"object Form1: TForm1\n  Cap.tion. = 1\nend\n", "Line 2: invalid property name"},
        {"object Form1: TForm1\n  Caption =\nend\n", "Line 2: value expected"},
        {"object Form1: TForm1\n  Caption = 'x\nend\n", "Line 2: unterminated string"},
        {"object Form1: TForm1\n  Caption = 'x' 'y'\nend\n", "Line 2: text after the closing quote"},
        {"object Form1: TForm1\n  Icons = [a, b\nend\n", "Line 2: ']' expected"},
        {"object Form1: TForm1\n  Icons = [a, ]\nend\n", "Line 2: identifier expected after ','"},
        {"object Form1: TForm1\n  Icons = [a b]\nend\n", "Line 2: identifier expected in set"},
        {"object Form1: TForm1\n  Width = 12px\nend\n", "Line 2: invalid number"},
        {"object Form1: TForm1\n  Width = 1e999\nend\n", "Line 2: invalid number"},
        {"object Form1: TForm1\n  Align = al-Top\nend\n", "Line 2: invalid identifier"},
    };
    // SCOPED_TRACE labels a failure with its text, and ADD_FAILURE catches a parse that wrongly
    // succeeds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ui::ParseDefinition(c.text);
            ADD_FAILURE() << "no error";
        } catch (const ui::EParserError& e) {
            EXPECT_EQ(rtl::ToUtf8(e.Message()), c.message);
        }
    }
}

// The As readers refuse a value of another kind rather than converting it. 1.5 is not an int, a
// string is neither an int nor an identifier, and Yes is an identifier but not a bool. 3000000000
// is a whole number but is still refused by AsInt, so AsInt has a narrower range.
TEST(Definition, ValuesOfTheWrongKindAreInvalid) {
    const ui::TDefinitionObject root =
        ui::ParseDefinition("object F: TF\n  A = 1.5\n  B = 'text'\n  C = Yes\n  D = 3000000000\n  E = [x]\nend\n");
    const auto& p = root.properties;
    EXPECT_THROW(p[0].second.AsInt(), ui::EReadError);
    EXPECT_THROW(p[1].second.AsInt(), ui::EReadError);
    EXPECT_THROW(p[1].second.AsIdentifier(), ui::EReadError);
    EXPECT_THROW(p[2].second.AsBool(), ui::EReadError);
    EXPECT_THROW(p[2].second.AsString(), ui::EReadError);
    EXPECT_THROW(p[3].second.AsInt(), ui::EReadError);
    EXPECT_THROW(p[4].second.AsBool(), ui::EReadError);
    EXPECT_THROW(p[0].second.AsSet(), ui::EReadError);
}

}  // namespace
