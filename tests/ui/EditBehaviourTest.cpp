// The rest of the edit box against Qt's own line edit: input methods, the
// context menu, text dropped from outside, the focus, and what the
// accessibility interface tells a screen reader.
#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMetaEnum>
#include <QMimeData>
#include <QTextCharFormat>
#include <QUrl>
#include <functional>
#include <sstream>

#include "EditOracle.h"

namespace {

using namespace Qt::StringLiterals;
using edittest::Press;
using edittest::Show;
using edittest::State;
using edittest::StateOf;
using edittest::Stroke;

// QDebug prints the variant with its type, and Show turns it into a std::string, so the two boxes'
// answers can be compared as plain text.
std::string Describe(const QVariant& v) {
    QString s;
    QDebug(&s).nospace() << v;
    return Show(s);
}

// ---- input methods ----

// What an input method asks the box, through the event it sends.
std::string InputMethodAnswers(QWidget& box) {
    // One answer line is built for each query, led by the enum's key name from QMetaEnum, so a
    // difference shows which query disagrees.
    const Qt::InputMethodQuery queries[] = {
        Qt::ImEnabled,         Qt::ImCursorRectangle, Qt::ImAnchorRectangle,  Qt::ImFont,
        Qt::ImCursorPosition,  Qt::ImSurroundingText, Qt::ImCurrentSelection, Qt::ImMaximumTextLength,
        Qt::ImAnchorPosition,  Qt::ImHints,           Qt::ImAbsolutePosition, Qt::ImTextBeforeCursor,
        Qt::ImTextAfterCursor, Qt::ImReadOnly,        Qt::ImEnterKeyType,     Qt::ImInputItemClipRectangle,
    };
    std::string out;
    for (Qt::InputMethodQuery q : queries) {
        // sendEvent delivers the query at once, so event.value(q) holds the box's answer when the
        // call returns.
        QInputMethodQueryEvent event(q);
        QCoreApplication::sendEvent(&box, &event);
        out += std::string(QMetaEnum::fromType<Qt::InputMethodQuery>().valueToKey(q)) + ": " +
               Describe(event.value(q)) + "\n";
    }
    return out;
}

// One QInputMethodEvent: preedit text with its attributes, an optional commit string, and a
// replacement range measured from the cursor. Defaults let a case give only the preedit.
struct Ime {
    QString preedit;
    QList<QInputMethodEvent::Attribute> attributes = {};
    QString commit = {};
    int replaceFrom = 0, replaceLength = 0;
};

QInputMethodEvent::Attribute Underline(int start, int length) {
    QTextCharFormat f;
    f.setFontUnderline(true);
    return {QInputMethodEvent::TextFormat, start, length, f};
}
// A Cursor attribute with length 1 shows the preedit cursor and length 0 hides it.
QInputMethodEvent::Attribute Cursor(int at, bool visible = true) {
    return {QInputMethodEvent::Cursor, at, visible ? 1 : 0, {}};
}
// Start and length are positions in the box's text; a negative length selects backwards, so (11,
// -5) covers the same characters as (6, 5) with the anchor at 11.
QInputMethodEvent::Attribute Selection(int start, int length) {
    return {QInputMethodEvent::Selection, start, length, {}};
}

class EditInput : public edittest::EditOracle {};

// Each case is replayed for every prefix of its events (the first one, then the first two, and so
// on), so every intermediate preedit state is compared and not just the final one. Undo is pressed
// after the full sequence.
TEST_F(EditInput, InputMethodEventsAsInQtsOwn) {
    struct Case {
        const char* what;
        QString text;
        int at, length;
        std::vector<Ime> events;
    };
    const QString words = "Hello world";
    const Case cases[] = {
        {"a commit at the cursor", words, 5, 0, {{"", {}, u"\u00e9"_s}}},
        {"a commit over a selection", words, 0, 5, {{"", {}, "Bye"}}},
        {"a commit beyond the BMP", words, 11, 0, {{"", {}, u" \U0001F600"_s}}},
        {"a preedit growing, then its commit",
         words,
         5,
         0,
         {{"n", {Underline(0, 1), Cursor(1)}}, {"ni", {Underline(0, 2), Cursor(2)}}, {"", {}, u"\u4f60"_s}}},
        {"a preedit taken back", words, 5, 0, {{"ab", {Underline(0, 2), Cursor(2)}}, {""}}},
        {"a preedit with its cursor hidden", words, 0, 0, {{"xyz", {Underline(0, 3), Cursor(1, false)}}}},
        {"a preedit over a selection", words, 6, 5, {{"z", {Underline(0, 1), Cursor(1)}}, {"", {}, "Z"}}},
        {"a commit replacing the character before", "cafe", 4, 0, {{"", {}, u"\u00e9"_s, -1, 1}}},
        {"a commit replacing characters after", words, 0, 0, {{"", {}, "J", 0, 1}}},
        {"a replacement under a preedit", words, 5, 0, {{"lo", {Underline(0, 2), Cursor(2)}, "", -2, 2}}},
        {"a selection", words, 0, 0, {{"", {Selection(6, 5)}}}},
        {"a selection backwards", words, 0, 0, {{"", {Selection(11, -5)}}}},
        {"a commit, then a selection of it", words, 11, 0, {{"", {Selection(0, 5)}, "!"}}},
        {"a cursor move", words, 0, 0, {{"", {Selection(3, 0)}}}},
    };
    // Undo is the platform's first key binding for QKeySequence::Undo, so both boxes get the chord
    // Qt's own box reacts to.
    const Stroke undo = edittest::Chord(QKeySequence::keyBindings(QKeySequence::Undo).at(0)[0]);
    for (const Case& c : cases) {
        for (std::size_t upTo = 1; upTo <= c.events.size(); ++upTo) {
            SCOPED_TRACE(std::string(c.what) + ", event " + std::to_string(upTo));
            // Both runs the lambda first on Qt's box and then on ours, so answers[0] holds the
            // expected answers and answers[1] holds ours.
            std::string answers[2];
            int side = 0;
            auto [want, got] = Both("", [&](auto& box, QWindow*) {
                Reset(box, c.text);
                edittest::Place(box, c.at, c.length);
                // Queued work from Reset and Place is handled before the first input method event
                // arrives.
                QCoreApplication::processEvents();
                for (std::size_t i = 0; i < upTo; ++i) {
                    const Ime& e = c.events[i];
                    QInputMethodEvent event(e.preedit, e.attributes);
                    // replaceFrom is relative to the cursor. Example: for "cafe" with the cursor
                    // at 4, (-1, 1) replaces the "e" with the commit string.
                    event.setCommitString(e.commit, e.replaceFrom, e.replaceLength);
                    QCoreApplication::sendEvent(&box, &event);
                    QCoreApplication::processEvents();
                }
                answers[side++] = InputMethodAnswers(box);
            });
            // ASSERT ends the whole test at the first state that differs, because later prefixes
            // would start from a state that is already off.
            ASSERT_EQ(got, want);
            EXPECT_EQ(answers[1], answers[0]);
        }
        // Then undo: it must take back what Qt's takes back.
        auto [want, got] = Both("", [&](auto&, QWindow* window) { Press(window, undo); });
        EXPECT_EQ(got, want) << c.what << ", then undo";
    }
    // Both boxes must also agree on the widget attribute that tells Qt to route input method
    // events to them.
    EXPECT_EQ(Ours().testAttribute(Qt::WA_InputMethodEnabled), Oracle().testAttribute(Qt::WA_InputMethodEnabled));
}

// ---- the context menu ----

struct MenuItem {
    QString text;
    bool separator, enabled, visible, submenu;
    bool operator==(const MenuItem&) const = default;
};

// Writes one line per item, with `---` for a separator and any flags appended, so differing menus
// show as a readable text difference.
std::string Describe(const std::vector<MenuItem>& items) {
    std::string out;
    for (const MenuItem& i : items)
        out += i.separator ? "---\n"
                           : Show(i.text) + (i.enabled ? "" : " (disabled)") + (i.visible ? "" : " (hidden)") +
                                 (i.submenu ? " (submenu)" : "") + "\n";
    return out;
}

// Items are read in action order; submenu is set when the action carries its own menu.
std::vector<MenuItem> ItemsOf(const QMenu& menu) {
    std::vector<MenuItem> items;
    for (QAction* a : menu.actions())
        items.push_back({a->text(), a->isSeparator(), a->isEnabled(), a->isVisible(), a->menu() != nullptr});
    return items;
}

class EditMenu : public edittest::EditOracle {
protected:
    // Ours opens its menu on the event; the caller closes it.
    QMenu* OpenMenu() {
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Ours().mapToGlobal(at));
        QCoreApplication::sendEvent(&Ours(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
};

// For each starting state, the item list of Qt's createStandardContextMenu is first compared with
// our popup. Then each plain enabled item is triggered on both sides and the resulting states are
// compared.
TEST_F(EditMenu, ItemsAndWhatTheyDoAsQtsOwn) {
    const QString words = "Hello, world 42";
    struct Start {
        const char* what;
        QString text;
        int at, length;
        QString clipboard;
        std::vector<Stroke> keys;  // after the start: edits make undo and redo available
    };
    const Start starts[] = {
        {"empty, nothing copied", "", 0, 0, "", {}},
        {"empty, something copied", "", 0, 0, "clip", {}},
        {"a text, the cursor inside", words, 5, 0, "", {}},
        {"a selection, something copied", words, 7, 5, "clip", {}},
        {"a selection backwards", words, 12, -5, "clip", {}},
        {"all selected", words, 0, 15, "", {}},
        {"after typing", words, 5, 0, "clip", {{Qt::Key_X, Qt::NoModifier, "x"}}},
        {"after typing and undo",
         words,
         5,
         0,
         "",
         {{Qt::Key_X, Qt::NoModifier, "x"}, {Qt::Key_Z, Qt::ControlModifier}}},
    };
    for (const Start& s : starts) {
        // The same preparation is run on both boxes: text, cursor or selection, then the keys.
        auto prepare = [&](auto& box, QWindow* window) {
            Reset(box, s.text);
            edittest::Place(box, s.at, s.length);
            for (const Stroke& k : s.keys) Press(window, k);
        };
        SCOPED_TRACE(s.what);
        // The clipboard is set before either menu is built, because two of the starts differ only
        // in the clipboard.
        edittest::SetClipboard(s.clipboard);
        prepare(Oracle(), WindowOf(Oracle()));
        // Qt's menu is read and destroyed before our box is prepared and its popup is opened.
        std::unique_ptr<QMenu> standard(Oracle().createStandardContextMenu());
        const std::vector<MenuItem> want = ItemsOf(*standard);
        standard.reset();
        prepare(Ours(), WindowOf(Ours()));
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        const std::vector<MenuItem> got = ItemsOf(*menu);
        menu->close();
        // ASSERT makes sure index i names the same item in both menus in the loop below.
        ASSERT_EQ(Describe(got), Describe(want));

        for (std::size_t i = 0; i < want.size(); ++i) {
            // Separators, disabled items and submenus are skipped: triggering them does no edit to
            // compare.
            if (want[i].separator || !want[i].enabled || want[i].submenu) continue;
            SCOPED_TRACE(Show(want[i].text));
            auto [wantState, gotState] = Both(s.clipboard, [&](auto& box, QWindow* window) {
                prepare(box, window);
                // The lambda is generic, so this branch is picked at compile time. On Qt's
                // QLineEdit, the action at i comes from a freshly built standard menu; on ours, it
                // comes from the popup opened by the event.
                if constexpr (std::is_same_v<std::decay_t<decltype(box)>, QLineEdit>) {
                    std::unique_ptr<QMenu> m(box.createStandardContextMenu());
                    m->actions().at(static_cast<int>(i))->trigger();
                } else {
                    QMenu* m = OpenMenu();
                    ASSERT_NE(m, nullptr);
                    m->actions().at(static_cast<int>(i))->trigger();
                    m->close();
                }
                // Lets any work queued by the triggered action finish before Both records the
                // state.
                QCoreApplication::processEvents();
            });
            EXPECT_EQ(gotState, wantState);
        }
    }
}

// ---- drops from outside ----

struct DropResult {
    bool entered, moved, dropped;
    Qt::DropAction action;
    State duringDrag;
    bool operator==(const DropResult&) const = default;
};

// gtest prints a failing DropResult with this, so both sides' results appear in readable form.
void PrintTo(const DropResult& r, std::ostream* os) {
    *os << "enter " << r.entered << ", move " << r.moved << ", drop " << r.dropped << " as " << r.action
        << ", during the drag " << testing::PrintToString(r.duringDrag);
}

class EditDrop : public edittest::EditOracle {};

// Each case sends a drag enter, then a move to dropX, then either a leave or a drop, all to the
// window. It records what each side accepted and the state during the drag, compares them, and
// then compares an undo.
TEST_F(EditDrop, TextDroppedFromOutsideAsInQtsOwn) {
    const QString words = "Hello, world 42";
    const QString longText = "The quick brown fox jumps over the lazy dog, 0123456789, and on past the right edge.";
    enum Content { Text, Urls, Other };
    struct Case {
        const char* what;
        QString text;
        int at, length;
        QString dropped;
        // X positions are turned into window coordinates by InWindow, with y at half the box's
        // height.
        int enterX, dropX;  // across the box
        Content content = Text;
        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        bool leave = false;  // leaves the box instead of dropping
    };
    const Case cases[] = {
        {"between words", words, 15, 0, "dropped", 10, 45},
        {"past the end of the text", words, 0, 0, "dropped", 10, 200},
        {"at the start", words, 8, 0, " and ", 60, 1},
        {"beside a selection", words, 7, 5, "X", 100, 20},
        {"into a selection", words, 0, 12, "X", 10, 40},
        {"two lines", words, 3, 0, "two\nlines", 30, 30},
        {"beyond the BMP", words, 3, 0, u"\U0001F600\u00e9"_s, 30, 52},
        {"into a scrolled text", longText, 84, 0, "dropped", 250, 100},
        {"copy only", words, 0, 0, "copied", 50, 50, Text, Qt::CopyAction},
        {"move only", words, 0, 0, "moved", 50, 50, Text, Qt::MoveAction},
        {"addresses", words, 2, 3, "", 50, 50, Urls},
        {"no text", words, 2, 3, "", 50, 50, Other},
        {"a drag that leaves", words, 2, 3, "gone", 50, 80, Text, Qt::CopyAction | Qt::MoveAction, true},
    };
    const Stroke undo = edittest::Chord(QKeySequence::keyBindings(QKeySequence::Undo).at(0)[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        // The payload is either text, a list of file URLs, or bytes under a non-text type, so the
        // test checks which kinds the box accepts.
        if (c.content == Text) data.setText(c.dropped);
        if (c.content == Urls) data.setUrls({QUrl("file:///tmp/a.txt")});
        if (c.content == Other) data.setData("application/octet-stream", "bytes");
        // results[0] is filled by Qt's box and results[1] by ours, in the order Both runs the
        // lambda.
        DropResult results[2];
        int side = 0;
        auto [want, got] = Both("", [&](auto& box, QWindow* window) {
            Reset(box, c.text);
            edittest::Place(box, c.at, c.length);
            QCoreApplication::processEvents();
            const int y = box.height() / 2;
            DropResult& r = results[side++];
            QDragEnterEvent enter(InWindow(c.enterX, y), c.actions, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &enter);
            r.entered = enter.isAccepted();
            QDragMoveEvent move(InWindow(c.dropX, y), c.actions, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &move);
            r.moved = move.isAccepted();
            QCoreApplication::processEvents();
            // The state is taken after the move but before the drop or leave, which captures what
            // the box shows mid-drag.
            r.duringDrag = StateOf(box);
            if (c.leave) {
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(window, &leave);
                // A leave records no drop and IgnoreAction, so both sides still compare equal on
                // those fields.
                r.dropped = false;
                r.action = Qt::IgnoreAction;
            } else {
                QDropEvent drop(InWindow(c.dropX, y), c.actions, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &drop);
                r.dropped = drop.isAccepted();
                r.action = drop.dropAction();
            }
            QCoreApplication::processEvents();
        });
        // EXPECT keeps going so the state check still runs; ASSERT stops before an undo is
        // compared on states that already differ.
        EXPECT_EQ(results[1], results[0]);
        ASSERT_EQ(got, want);
        // Undo acts on the state each drop left, since this lambda does not Reset.
        std::tie(want, got) = Both("", [&](auto&, QWindow* window) { Press(window, undo); });
        EXPECT_EQ(got, want) << "then undo";
    }
}

// ---- the focus ----

struct FocusState {
    State state;
    bool focused;
    bool operator==(const FocusState&) const = default;
};

void PrintTo(const FocusState& f, std::ostream* os) {
    *os << testing::PrintToString(f.state) << (f.focused ? ", focused" : ", not focused");
}

class EditFocus : public edittest::EditOracle {
protected:
    enum Step { Tab, Backtab, SelectWord, SelectSome, ClickInside, ClickOutside, OtherActive, BackActive };

    // From the box unfocused in its active window (`away`), or focused.
    template <class Box>
    void Run(Box& box, QWidget& other, bool away, const std::vector<Step>& steps) {
        QWindow* window = WindowOf(box);
        Focus(box);
        Reset(box, "Hello, world 42");
        if (away) box.window()->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(box.hasFocus(), !away);
        for (Step s : steps) {
            switch (s) {
                case Tab:
                    Press(window, {Qt::Key_Tab});
                    break;
                case Backtab:
                    Press(window, {Qt::Key_Backtab, Qt::ShiftModifier});
                    break;
                case SelectWord:
                    // Ctrl+Shift+Left selects the word before the cursor.
                    Press(window, {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier});
                    break;
                case SelectSome:
                    box.setSelection(2, 3);
                    break;
                case ClickInside:
                    Click(window, InWindow(40, box.height() / 2));
                    break;
                case ClickOutside:
                    Click(window, QPoint(5, box.window()->height() - 5));
                    break;
                case OtherActive:
                    other.activateWindow();
                    // Window activation is asynchronous, so the test waits for it; a failed wait
                    // ends Run.
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                    break;
                case BackActive:
                    box.window()->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(box.window()));
                    break;
            }
        }
    }
    // A left-button press and release at one point.
    static void Click(QWindow* window, QPoint at) {
        edittest::Mouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 1000);
        edittest::Mouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, 10);
    }
};

// Each side uses the other side's window as its "other" window. Qt's box runs first, and its
// result is then compared with ours after the same steps.
TEST_F(EditFocus, FocusComesAndGoesAsInQtsOwn) {
    struct Case {
        const char* what;
        bool away;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"Tab into the box selects all", true, {Tab}},
        {"Shift+Tab into the box selects all", true, {Backtab}},
        {"Tab into a box with a selection keeps it", true, {SelectSome, Tab}},
        {"a click into the box selects nothing", true, {ClickInside}},
        {"a click elsewhere takes the focus and the selection", false, {SelectWord, ClickOutside}},
        {"Tab in the only box", false, {SelectWord, Tab}},
        {"another window active keeps the selection", false, {SelectWord, OtherActive}},
        {"and back again", false, {SelectWord, OtherActive, BackActive}},
        {"back by Tab after a click elsewhere", false, {SelectWord, ClickOutside, Tab}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(Oracle(), *Ours().window(), c.away, c.steps);
        const FocusState want{StateOf(Oracle()), Oracle().hasFocus()};
        Run(Ours(), *Oracle().window(), c.away, c.steps);
        const FocusState got{StateOf(Ours()), Ours().hasFocus()};
        EXPECT_EQ(got, want);
    }
}

// ---- accessibility ----

std::string Flags(const QAccessible::State& s) {
    // Lists the name of each set state flag, so two states compare as text.
    const std::pair<const char*, bool> flags[] = {{"disabled", s.disabled},
                                                  {"selected", s.selected},
                                                  {"focusable", s.focusable},
                                                  {"focused", s.focused},
                                                  {"pressed", s.pressed},
                                                  {"checkable", s.checkable},
                                                  {"checked", s.checked},
                                                  {"readOnly", s.readOnly},
                                                  {"hotTracked", s.hotTracked},
                                                  {"invisible", s.invisible},
                                                  {"offscreen", s.offscreen},
                                                  {"sizeable", s.sizeable},
                                                  {"movable", s.movable},
                                                  {"selectable", s.selectable},
                                                  {"passwordEdit", s.passwordEdit},
                                                  {"hasPopup", s.hasPopup},
                                                  {"modal", s.modal},
                                                  {"active", s.active},
                                                  {"invalid", s.invalid},
                                                  {"editable", s.editable},
                                                  {"multiLine", s.multiLine},
                                                  {"selectableText", s.selectableText},
                                                  {"supportsAutoCompletion", s.supportsAutoCompletion},
                                                  {"searchEdit", s.searchEdit}};
    std::string out;
    for (auto [name, set] : flags)
        if (set) out += std::string(name) + " ";
    return out;
}

// All a screen reader may read of the box.
std::string Accessible(QWidget& box) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box);
    // A missing interface still gives a string, so both sides compare the same way.
    if (!a) return "no interface";
    std::ostringstream out;
    out << "role " << a->role() << ", state " << Flags(a->state()) << "\nname \"" << Show(a->text(QAccessible::Name))
        << "\", value \"" << Show(a->text(QAccessible::Value)) << "\", description \""
        << Show(a->text(QAccessible::Description)) << "\", children " << a->childCount() << ", rect "
        << Describe(a->rect().translated(-box.mapToGlobal(QPoint(0, 0)))) << "\n";
    out << "editable text " << (a->editableTextInterface() != nullptr) << ", actions "
        << (a->actionInterface() ? Show(a->actionInterface()->actionNames().join(',')) : "none") << "\n";
    QAccessibleTextInterface* t = a->textInterface();
    // Without a text interface there is nothing more to read.
    if (!t) return out.str() + "no text interface";
    const int n = t->characterCount();
    out << "characters " << n << ", cursor " << t->cursorPosition() << ", selections " << t->selectionCount();
    for (int i = 0; i < t->selectionCount(); ++i) {
        int start = 0, end = 0;
        t->selection(i, &start, &end);
        out << " " << start << ".." << end;
    }
    // `part` is the middle third: for the 21-character "Hello, world 42. Next" it reads 7..14.
    out << "\ntext \"" << Show(t->text(0, n)) << "\", part \"" << Show(t->text(n / 3, 2 * n / 3)) << "\"\n";
    for (auto [boundary, name] : {std::pair{QAccessible::CharBoundary, "char"},
                                  {QAccessible::WordBoundary, "word"},
                                  {QAccessible::LineBoundary, "line"}}) {
        out << name << ":";
        // Not at the end: Qt's own search for a word there never returns.
        for (int offset = 0; offset < n; ++offset) {
            // Start and end begin at -2, so an implementation that leaves them unset prints -2
            // rather than some leftover value.
            int start = -2, end = -2;
            const QString at = t->textAtOffset(offset, boundary, &start, &end);
            out << " " << offset << "=" << start << ".." << end << "\"" << Show(at) << "\"";
        }
        out << "\n";
    }
    return out.str();
}

class EditAccess : public edittest::EditOracle {};

// Each box is focused, reset, given the keys, and optionally unfocused. Then everything Accessible
// reads is compared as one string, with Qt's box read first.
TEST_F(EditAccess, WhatAScreenReaderReadsAsQtsOwn) {
    struct Case {
        const char* what;
        QString text;
        std::vector<Stroke> keys;
        bool focused = true;
    };
    const QString words = "Hello, world 42. Next";
    const Stroke home{Qt::Key_Home}, wordRight{Qt::Key_Right, Qt::ControlModifier},
        selectWord{Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier}, back{Qt::Key_Backspace};
    const Case cases[] = {
        {"empty", "", {}},
        {"empty, unfocused", "", {}, false},
        {"a text, the cursor inside", words, {home, wordRight}},
        {"a text, unfocused", words, {home, wordRight}, false},
        {"a selection", words, {home, wordRight, selectWord, selectWord}},
        {"after typing and a backspace",
         words,
         {home, wordRight, {Qt::Key_A, Qt::NoModifier, "a"}, {Qt::Key_B, Qt::NoModifier, "b"}, back}},
        {"other scripts", u"caf\u00e9 e\u0301te \U0001F600 \u05e9\u05dc\u05d5\u05dd def"_s, {home, wordRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string want, got;
        int side = 0;
        Both("", [&](auto& box, QWindow* window) {
            Focus(box);
            Reset(box, c.text);
            for (const Stroke& k : c.keys) Press(window, k);
            if (!c.focused) box.window()->setFocus(Qt::OtherFocusReason);
            (side++ ? got : want) = Accessible(box);
        });
        EXPECT_EQ(got, want);
    }
}

// What assistive software may do through the interfaces: move the cursor,
// select, and edit.
TEST_F(EditAccess, EditsThroughTheInterfacesAsQtsOwn) {
    using Edit = std::function<void(QAccessibleInterface&)>;
    struct Case {
        const char* what;
        Edit edit;
    };
    // Each case changes the box only through the accessibility text interfaces; for example, (0,
    // 2, 9) sets selection 0 to span 2..9.
    const Case cases[] = {
        {"cursor", [](QAccessibleInterface& a) { a.textInterface()->setCursorPosition(4); }},
        {"selection", [](QAccessibleInterface& a) { a.textInterface()->setSelection(0, 2, 9); }},
        {"selection added", [](QAccessibleInterface& a) { a.textInterface()->addSelection(3, 6); }},
        {"selection removed",
         [](QAccessibleInterface& a) {
             a.textInterface()->setSelection(0, 2, 9);
             a.textInterface()->removeSelection(0);
         }},
        {"insert", [](QAccessibleInterface& a) { a.editableTextInterface()->insertText(5, " there"); }},
        {"delete", [](QAccessibleInterface& a) { a.editableTextInterface()->deleteText(0, 7); }},
        {"replace", [](QAccessibleInterface& a) { a.editableTextInterface()->replaceText(7, 12, "all"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string read[2];
        int side = 0;
        auto [want, got] = Both("", [&](auto& box, QWindow*) {
            Focus(box);
            Reset(box, "Hello, world 42");
            // Each edit starts with the cursor at 1 and nothing selected, so a cursor move to 4 is
            // a real change.
            edittest::Place(box, 1, 0);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box);
            // ASSERT makes sure the edit below never calls through a missing interface.
            ASSERT_TRUE(a && a->textInterface() && a->editableTextInterface());
            c.edit(*a);
            QCoreApplication::processEvents();
            read[side++] = Accessible(box);
        });
        EXPECT_EQ(got, want);
        // Apart from the edit state, everything a screen reader reads afterward must match as
        // well.
        EXPECT_EQ(read[1], read[0]);
    }
}

}  // namespace
