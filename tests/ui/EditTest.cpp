// The edit box against Qt's own line edit: every edit gives the same text,
// cursor, selection and clipboard, while edits of many characters leave no
// undo history behind (Qt would keep one record per character).
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>

#include "EditForm.h"
#include "EditOracle.h"
#include "GuiTest.h"
#include "ui/EditWidget.h"

namespace {

// More characters than the history may hold.
constexpr int Large = 20000;

// A narrower state than edittest::State: it has no undo, redo or primary selection, because the
// history is checked separately against each case's `large`.
struct State {
    QString text, selected, clipboard;
    int cursor, selectionStart;
};
template <class E>
State StateOf(const E& e) {
    return {e.text(), e.selectedText(), QGuiApplication::clipboard()->text(), e.cursorPosition(), e.selectionStart()};
}

// The oracle is a QLineEdit that is never shown; keys go straight to the widget, not through a
// window.
class Edit : public EditBoxTest {
protected:
    void SetUp() override {
        EditBoxTest::SetUp();
        // QLineEdit's default limit of 32767 characters would cut texts such as "paste of many
        // lines", which holds two runs of 20000.
        oracle.setMaxLength(std::numeric_limits<int>::max());
    }

    QLineEdit oracle;  // Qt's own, never shown: keys go to it straight
};

struct Case {
    const char* what;
    QString text;
    int at, length;  // the cursor or the selection before the key
    QString clipboard;
    // Only its first combination is pressed.
    QKeySequence key;
    bool large;  // the edit holds more characters than the history may
};

TEST_F(Edit, KeysEditAsQtsOwnAndLargeEditsLeaveNoHistory) {
    const QString words = "abc def ghi";
    const QString big(Large, u'7');
    // spaced is "12 ", then 20000 sevens, then " 34": 20006 characters, with the sevens at
    // 3..20003.
    const QString spaced = "12 " + big + " 34";
    auto key = [](QKeySequence::StandardKey k) { return QKeySequence(k); };
    // Place selects backwards for a negative length: "cut with Shift+Delete" at Large+3 with
    // -Large selects 3..20003 with the cursor at 3.
    std::vector<Case> cases = {
        {"paste, small", words, 4, 0, "CLIP", key(QKeySequence::Paste), false},
        {"paste of many at the cursor", words, 4, 0, big, key(QKeySequence::Paste), true},
        {"paste of many over a selection", words, 1, 5, big, key(QKeySequence::Paste), true},
        {"paste with Shift+Insert", words, 11, 0, big, QKeySequence(Qt::ShiftModifier | Qt::Key_Insert), true},
        {"paste, small, over a large selection", spaced, 2, Large + 1, "x", key(QKeySequence::Paste), true},
        {"paste of many lines", words, 0, 0, big + "\n" + big + "\r\n", key(QKeySequence::Paste), true},
        {"cut of many", spaced, 2, Large + 1, "old", key(QKeySequence::Cut), true},
        {"cut with Shift+Delete", spaced, Large + 3, -Large, "old", QKeySequence(Qt::ShiftModifier | Qt::Key_Delete),
         true},
        {"cut, small", words, 1, 2, "old", key(QKeySequence::Cut), false},
        {"Delete of a large selection", spaced, 3, Large, "", QKeySequence(Qt::Key_Delete), true},
        {"Delete of a backward selection", spaced, Large + 3, -Large, "", QKeySequence(Qt::Key_Delete), true},
        {"Delete, one character", words, 3, 0, "", QKeySequence(Qt::Key_Delete), false},
        {"Backspace of a large selection", spaced, 3, Large, "", QKeySequence(Qt::Key_Backspace), true},
        {"Shift+Backspace of a large selection", spaced, 3, Large, "",
         QKeySequence(Qt::ShiftModifier | Qt::Key_Backspace), true},
        {"Backspace, one character", words, 3, 0, "", QKeySequence(Qt::Key_Backspace), false},
        {"a letter over a large selection", spaced, 0, Large + 3, "", QKeySequence(Qt::Key_X), true},
        {"a capital over a large selection", spaced, 0, Large + 3, "", QKeySequence(Qt::ShiftModifier | Qt::Key_X),
         true},
        {"a letter over a small selection", words, 1, 2, "", QKeySequence(Qt::Key_X), false},
        {"Alt and a letter over a large selection", spaced, 0, Large + 3, "", QKeySequence(Qt::AltModifier | Qt::Key_X),
         true},
        {"Ctrl and a letter over a large selection", spaced, 0, Large + 3, "",
         QKeySequence(Qt::ControlModifier | Qt::Key_J), false},
        {"word back over a word of many", spaced, Large + 3, 0, "", key(QKeySequence::DeleteStartOfWord), true},
        {"word forward over a word of many", spaced, 3, 0, "", key(QKeySequence::DeleteEndOfWord), true},
        {"word back from a selection: from its anchor", spaced, 1, Large + 2, "", key(QKeySequence::DeleteStartOfWord),
         false},
        {"word back from a selection of all", spaced, 0, Large + 6, "", key(QKeySequence::DeleteStartOfWord), true},
        {"word back, small", words, 6, 0, "", key(QKeySequence::DeleteStartOfWord), false},
        {"word back at the start", words, 0, 0, "", key(QKeySequence::DeleteStartOfWord), false},
        {"word forward at the end", words, 11, 0, "", key(QKeySequence::DeleteEndOfWord), false},
        {"select all", spaced, 5, 0, "", key(QKeySequence::SelectAll), false},
        {"cursor right over a large selection", spaced, 0, Large, "", QKeySequence(Qt::Key_Right), false},
    };
    // Bound on some platforms only (X11: Ctrl+K, Ctrl+U).
    for (auto [k, what] : {std::pair{QKeySequence::DeleteEndOfLine, "to the end of the line"},
                           std::pair{QKeySequence::DeleteCompleteLine, "the whole line"}}) {
        const QList<QKeySequence> bound = QKeySequence::keyBindings(k);
        // Platforms that don't bind the key add no cases for it. Each bound key adds three: the
        // cursor at 2 in spaced, a backward selection over the sevens, and a small text with the
        // cursor at 8.
        if (bound.isEmpty()) continue;
        cases.push_back({what, spaced, 2, 0, "old", bound[0], true});
        cases.push_back({what, spaced, Large + 2, -Large, "old", bound[0], true});
        cases.push_back({what, words, 8, 0, "old", bound[0], false});
    }
    // Both boxes start each case from the same text, selection and clipboard. The clipboard is set
    // again before ours, because the oracle's cut may have changed it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QKeyCombination combination = c.key[0];
        QClipboard* clipboard = QGuiApplication::clipboard();

        oracle.setText(c.text);
        edittest::Place(oracle, c.at, c.length);
        clipboard->setText(c.clipboard);
        QTest::keyClick(&oracle, combination.key(), combination.keyboardModifiers());
        const State want = StateOf(oracle);

        // The text for ours is built from the QString's UTF-16 units and their count.
        form->Edit1->SetText(
            rtl::UnicodeString(reinterpret_cast<const char16_t*>(c.text.utf16()), static_cast<int>(c.text.size())));
        edittest::Place(Ours(), c.at, c.length);
        clipboard->setText(c.clipboard);
        guitest::Key(*form, combination.key(), combination.keyboardModifiers());
        const State got = StateOf(Ours());

        // The sizes are compared with EXPECT_EQ, so a failure prints two numbers. The texts are
        // compared with EXPECT_TRUE, which prints no operands, so 20000 characters never reach the
        // output.
        EXPECT_EQ(got.text.size(), want.text.size());
        EXPECT_TRUE(got.text == want.text);
        EXPECT_EQ(got.cursor, want.cursor);
        EXPECT_EQ(got.selectionStart, want.selectionStart);
        EXPECT_TRUE(got.selected == want.selected);
        EXPECT_TRUE(got.clipboard == want.clipboard);
        // The history is checked only where the key changed the text: a large edit must leave no
        // undo, a small one must leave one. "select all" and "cursor right" change nothing and are
        // skipped.
        if (got.text != c.text) {
            EXPECT_EQ(Ours().isUndoAvailable(), !c.large);
        }
    }
}

// Many small edits fill the history too. Four pastes of 5,000 characters:
// the fourth would take it past its bound, so it is dropped before that
// paste, which still undoes.
TEST_F(Edit, ManySmallPastesDropTheHistoryBeforeItGrowsLarge) {
    const QString page(5000, u'5');
    QGuiApplication::clipboard()->setText(page);
    form->Edit1->SetText(u"");
    // Four pastes of 5000 give 20000 characters.
    for (int i = 0; i < 4; ++i) guitest::Key(*form, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Ours().text().size(), 4 * page.size());
    // Six undos, more than the four pastes. Only the fourth paste undoes, so 15000 remain; a
    // history kept for the earlier pastes would leave fewer.
    for (int i = 0; i < 6; ++i) guitest::Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Ours().text().size(), 3 * page.size());
}

// The context menu's Paste, Cut and Delete go the same way as their keys.
TEST_F(Edit, TheContextMenuEditsAsItsKeys) {
    const QString big(Large, u'8');
    struct Case {
        const char* what;
        int at, length;
        QString label;
        QString text;
    };
    const Case cases[] = {
        {"paste", 2, 0, QLineEdit::tr("&Paste"), "ab" + big + "cdef"},
        {"cut", 1, Large + 1, QLineEdit::tr("Cu&t"), "acdef"},
        {"delete", 1, Large + 1, QLineEdit::tr("Delete"), "acdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selection cases start from "a", the 20000 eights, then "bcdef". The selection from 1
        // with length Large+1 covers the eights and "b", leaving "acdef". Paste starts from
        // "abcdef" with the cursor at 2, giving "ab", the eights, then "cdef".
        const QString start = c.length ? "a" + big + "bcdef" : QString("abcdef");
        form->Edit1->SetText(
            rtl::UnicodeString(reinterpret_cast<const char16_t*>(start.utf16()), static_cast<int>(start.size())));
        QGuiApplication::clipboard()->setText(big);
        edittest::Place(Ours(), c.at, c.length);
        // The context menu event is given at point (5, 5) of the box, with its global position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), Ours().mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&Ours(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        // Only the part of an action's text before a tab is compared, because a shortcut may
        // follow the tab. Where two actions match, the last one wins.
        for (QAction* a : menu->actions())
            if (a->text().section(u'\t', 0, 0) == c.label) chosen = a;
        ASSERT_NE(chosen, nullptr);
        menu->close();
        chosen->trigger();
        EXPECT_TRUE(Ours().text() == c.text) << Ours().text().size();
        // None of the three leaves an undo, because each moves at least 20000 characters.
        EXPECT_FALSE(Ours().isUndoAvailable());
        if (c.label == QLineEdit::tr("Cu&t")) {
            // A cut puts the selection on the clipboard: the 20000 eights and "b".
            EXPECT_TRUE(QGuiApplication::clipboard()->text() == big + "b");
        }
    }
}

}  // namespace
