// Very long texts in the edit box and the error box, through the real window.
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QScreen>

#include "LookupFixture.h"
#include "ui/EditWidget.h"
#include "ui/QtSupport.h"

using guitest::Utf8;

namespace {

ui::EditWidget* LineEdit(TForm1* form) { return static_cast<ui::EditWidget*>(form->Edit1->Widget()); }

}  // namespace

class LongText : public Lookup {
protected:
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        guitest::Key(*form, Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_F(LongText, ATenMillionCharacterNumberShowsItsVerse) {
    guitest::ClickControl(*form, *form->Edit1);
    Paste(QString(10000000, u'0') + u'7');
    ASSERT_EQ(form->Edit1->Text().Length(), 10000001);
    ClickButton();
    ExpectVerse(7);
}

// Qt would keep one undo record per character pasted or deleted; above a
// size the edit is made in one step that drops the history instead.
TEST_F(LongText, ALargePasteOrDeletionLeavesNoUndoHistoryWhileTypingStillUndoes) {
    ui::EditWidget* edit = LineEdit(form);
    guitest::ClickControl(*form, *form->Edit1);
    guitest::Type(*form, "12");
    ASSERT_TRUE(edit->isUndoAvailable());
    guitest::Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Utf8(form->Edit1->Text()), "");

    const QString large(100000, u'9');
    guitest::Type(*form, "3");
    Paste(large);
    EXPECT_EQ(edit->text(), u'3' + large);
    EXPECT_FALSE(edit->isUndoAvailable());
    guitest::Key(*form, Qt::Key_A, Qt::ControlModifier);
    guitest::Key(*form, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "");
    EXPECT_FALSE(edit->isUndoAvailable());
    guitest::Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "");

    // Typing and a small paste undo again.
    guitest::Type(*form, "5");
    Paste("67");
    EXPECT_EQ(Utf8(form->Edit1->Text()), "567");
    guitest::Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Utf8(form->Edit1->Text()), "5");
    guitest::Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Utf8(form->Edit1->Text()), "");
}

// The real box for a refused text of a million digits: its label shows the
// start and the end of the message, in a box far narrower than the screen.
TEST_F(LongText, TheRealBoxShowsALongMessageCutAndNarrow) {
    guitest::ClickControl(*form, *form->Edit1);
    Paste(QString(1000000, u'9'));
    QString label;
    int width = 0, screenWidth = 0;
    guitest::WhileBoxOpen open([&](QMessageBox& box) {
        box.repaint();
        label = box.text();
        width = box.width();
        screenWidth = box.screen()->availableGeometry().width();
        box.button(QMessageBox::Ok)->click();
    });
    ClickButton();
    ASSERT_TRUE(open.Called());
    std::u16string message = u"'";
    message.append(1000000, u'9').append(u"' is not a valid integer value.");
    EXPECT_EQ(label, ui::ToQString(ui::BoxText(rtl::UnicodeString(message))));
    EXPECT_TRUE(label.startsWith("'9999"));
    EXPECT_TRUE(label.contains(u"\n\u2026\n"));
    EXPECT_TRUE(label.endsWith("99' is not a valid integer value."));
    for (const QString& line : label.split(u'\n')) EXPECT_LE(line.size(), ui::BoxLineLength);
    EXPECT_LT(width, screenWidth / 2 + 100);
}
