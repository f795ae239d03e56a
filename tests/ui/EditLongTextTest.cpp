// Long texts in the edit box, which lays out only a slice of them around the
// view. On a text of 10,000 characters (sliced, yet short enough for Qt's
// own line edit) the same keys and clicks must leave the same text, cursor
// and selection as in Qt's, and the view in the same place; a text of ten
// million characters must still edit, move and select as a short one does.
#include <QClipboard>
#include <QLineEdit>
#include <QRandomGenerator>

#include "EditForm.h"
#include "GuiTest.h"
#include "ui/EditWidget.h"

namespace {

class EditLongText : public EditBoxTest {
protected:
    int CursorX() const { return Ours().inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { guitest::Key(*form, key, mods); }
    // A click in the box at x, in the box's own coordinates.
    void ClickAt(int x, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        guitest::Click(*form, guitest::WindowPos(*form->Edit1) + QPoint(x, 15), Qt::LeftButton, mods);
    }
};

struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

// Everything but undo: Qt's line edit can leave its cursor out of view after
// undoing an edit far from it (it keeps the scroll and finds the text too
// short for it); ours scrolls to the cursor.
const Step Steps[] = {
    {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Home, Qt::NoModifier},
    {Qt::Key_End, Qt::NoModifier},
    {Qt::Key_Left, Qt::ControlModifier},
    {Qt::Key_Right, Qt::ControlModifier},
    {Qt::Key_Backspace, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier},
    {Qt::Key_A, Qt::NoModifier},
    {Qt::Key_W, Qt::NoModifier},
    {Qt::Key_Space, Qt::NoModifier},
    {Qt::Key_Left, Qt::ShiftModifier},
    {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier},
    {Qt::Key_End, Qt::ShiftModifier},
};

TEST_F(EditLongText, KeysAndClicksLeaveTheStateAndTheViewOfQtsOwn) {
    QWidget window;
    window.resize(300, 100);
    QLineEdit oracle(&window);
    oracle.setMaxLength(std::numeric_limits<int>::max());
    oracle.setGeometry(QRect(QPoint(10, 10), Ours().size()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (const quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        const char* words[] = {"alpha", "be", "gamma", "0000", "7", "x-y", "(z)", "wide", "iiii", "MMMM"};
        QString text;
        while (text.size() < 10000) text += QString(words[random.bounded(10)]) + (random.bounded(3) ? " " : "");
        oracle.setText(text);
        form->Edit1->SetText(ui::FromQString(text));
        for (int i = 0; i < 150; ++i) {
            const Step step = Steps[random.bounded(static_cast<int>(std::size(Steps)))];
            const int repeats = random.bounded(4) == 0 ? 20 : 1;
            const int clickX = random.bounded(8) == 0 ? static_cast<int>(random.bounded(273)) : -1;
            SCOPED_TRACE(testing::Message()
                         << "step " << i << " key " << step.key << " x" << repeats << " click " << clickX);

            // The step on one box, painted as the user would see it.
            const auto perform = [&](QWidget& box) {
                box.window()->activateWindow();
                box.setFocus();
                for (int r = 0; r < repeats; ++r) QTest::keyClick(&box, step.key, step.mods);
                if (clickX >= 0) QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(clickX, 15));
                box.repaint();
            };
            perform(oracle);
            const int wantX = oracle.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            std::vector<int> wantHits;
            for (int x = 4; x < 270; x += 11) wantHits.push_back(oracle.cursorPositionAt(QPoint(x, 15)));

            perform(Ours());

            ASSERT_EQ(Ours().text(), oracle.text());
            ASSERT_EQ(Ours().selectionStart(), oracle.selectionStart());
            ASSERT_EQ(Ours().selectedText(), oracle.selectedText());
            // A click may land a character apart: the slice's glyphs sit at
            // other fractions of a pixel than the whole line's.
            if (clickX >= 0)
                ASSERT_LE(std::abs(Ours().cursorPosition() - oracle.cursorPosition()), 1);
            else
                ASSERT_EQ(Ours().cursorPosition(), oracle.cursorPosition());
            if (Ours().cursorPosition() != oracle.cursorPosition()) {
                oracle.setCursorPosition(Ours().cursorPosition());
                continue;
            }
            ASSERT_LE(std::abs(CursorX() - wantX), 1);
            int hit = 0;
            for (int x = 4; x < 270; x += 11, ++hit)
                ASSERT_LE(std::abs(Ours().cursorPositionAt(QPoint(x, 15)) - wantHits[hit]), 1) << "at x " << x;
        }
    }
}

// Ten million zeros and a 7, pasted: every kind of move and edit still
// works, and the view shows the cursor wherever it goes.
TEST_F(EditLongText, ATenMillionCharacterTextEditsMovesAndSelects) {
    constexpr int Length = 10000001;
    QGuiApplication::clipboard()->setText(QString(Length - 1, u'0') + u'7');
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Ours().text().size(), Length);
    EXPECT_EQ(Ours().cursorPosition(), Length);
    Ours().repaint();
    const QRect contents = Ours().contentsRect();
    const auto visible = [&](int x) { return x >= contents.left() && x <= contents.right(); };
    EXPECT_TRUE(visible(CursorX()));
    EXPECT_GT(CursorX(), contents.width() / 2);  // the text fills the box up to its end
    const QRect last = Ours().CharacterRect(Length - 1);
    EXPECT_TRUE(visible(last.left()) && visible(last.right())) << last.left() << " " << last.right();

    // A key at the end, and Backspace.
    Key(Qt::Key_5);
    EXPECT_TRUE(Ours().text().endsWith(u"075"));
    EXPECT_EQ(Ours().cursorPosition(), Length + 1);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Ours().text().size(), Length);
    EXPECT_TRUE(Ours().text().endsWith(u"07"));

    // Home, then a click at the middle and Shift+End select from there on.
    Key(Qt::Key_Home);
    Ours().repaint();
    EXPECT_EQ(Ours().cursorPosition(), 0);
    EXPECT_LT(CursorX(), contents.left() + 10);
    ClickAt(Ours().width() / 2);
    const int clicked = Ours().cursorPosition();
    EXPECT_GT(clicked, 5);
    EXPECT_LT(clicked, 40);
    Key(Qt::Key_End, Qt::ShiftModifier);
    Ours().repaint();
    EXPECT_EQ(Ours().selectionStart(), clicked);
    EXPECT_EQ(Ours().selectionLength(), Length - clicked);
    EXPECT_TRUE(visible(CursorX()));

    // A word move runs over the whole number; Left steps back into it.
    Key(Qt::Key_Home);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Ours().cursorPosition(), Length);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    Ours().repaint();
    EXPECT_EQ(Ours().cursorPosition(), Length - 2);
    EXPECT_TRUE(visible(CursorX()));

    // Select all and type over it.
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_4);
    EXPECT_EQ(Ours().text(), "4");
    EXPECT_FALSE(Ours().isUndoAvailable());
}

// The input method is offered a window of a long text, positions counted
// from its start.
TEST_F(EditLongText, TheInputMethodSeesTheTextAroundTheCursor) {
    const QString text = QString(50000, u'1') + "abc" + QString(50000, u'2');
    form->Edit1->SetText(ui::FromQString(text));
    Ours().setCursorPosition(50001);
    const QString around = Ours().inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = Ours().inputMethodQuery(Qt::ImCursorPosition).toInt();
    EXPECT_LT(around.size(), 4000);
    ASSERT_GT(at, 0);
    EXPECT_EQ(around.mid(at - 1, 3), "abc");
    EXPECT_EQ(Ours().inputMethodQuery(Qt::ImAnchorPosition).toInt(), at);
}

}  // namespace
