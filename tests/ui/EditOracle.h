// Our edit box beside Qt's own line edit, each in a window of its own of the
// same size, with the same font, given the same real input: the tests compare
// what the two do. Ours is used only through what both have in common (the
// members of a line edit named in State and below, and those of any widget),
// so that the comparison holds for a box that is no QLineEdit.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <climits>
#include <cstdio>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "EditForm.h"
#include "GuiTest.h"
#include "ui/EditWidget.h"

namespace edittest {

// Printable ASCII as it is, the rest as \uXXXX: readable in a failure.
inline std::string Show(const QString& s) {
    std::string out;
    for (QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            out += static_cast<char>(c.unicode());
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c.unicode());
            out += buffer;
        }
    }
    return out;
}

// What each step is compared by.
struct State {
    QString text;
    int cursor = 0, selectionStart = -1, selectionEnd = -1, selectionLength = 0;
    bool hasSelection = false;
    QString selected;
    bool undo = false, redo = false;
    QString clipboard, primary;  // the X primary selection, empty where there is none
    bool operator==(const State&) const = default;
};

inline void PrintTo(const State& s, std::ostream* os) {
    *os << "\"" << Show(s.text) << "\" cursor " << s.cursor << ", selection " << s.selectionStart << ".."
        << s.selectionEnd << " (" << s.selectionLength << (s.hasSelection ? ", has" : ", none") << ") \""
        << Show(s.selected) << "\", undo " << s.undo << ", redo " << s.redo << ", clipboard \"" << Show(s.clipboard)
        << "\", primary \"" << Show(s.primary) << "\"";
}

inline QString Primary() {
    const QClipboard* c = QGuiApplication::clipboard();
    return c->supportsSelection() ? c->text(QClipboard::Selection) : QString();
}

template <class Box>
State StateOf(const Box& box) {
    return {box.text(),
            box.cursorPosition(),
            box.selectionStart(),
            box.selectionEnd(),
            box.selectionLength(),
            box.hasSelectedText(),
            box.selectedText(),
            box.isUndoAvailable(),
            box.isRedoAvailable(),
            QGuiApplication::clipboard()->text(),
            Primary()};
}

// The cursor at `at` (`length` 0) or a selection from `at`; a negative length
// selects backwards, the cursor at its start.
template <class Box>
void Place(Box& box, int at, int length) {
    if (length == 0)
        box.setCursorPosition(at);
    else
        box.setSelection(at, length);
}

// An empty text empties the clipboard, as nothing copied yet; so for the
// primary selection where the platform has one.
inline void SetClipboard(const QString& text, const QString& primary = {}) {
    QClipboard* c = QGuiApplication::clipboard();
    for (auto [mode, content] : {std::pair{QClipboard::Clipboard, text}, {QClipboard::Selection, primary}}) {
        if (mode == QClipboard::Selection && !c->supportsSelection()) continue;
        if (c->text(mode) == content) continue;  // a round trip less on a real X server
        if (content.isEmpty())
            c->clear(mode);
        else
            c->setText(content, mode);
    }
}

// One key with its modifiers and the text it types, if any; without a text
// the key's own (as QTest gives it) goes with it.
struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text = {};
    bool operator==(const Stroke& o) const { return key == o.key && mods == o.mods && text == o.text; }
};

inline Stroke Chord(QKeyCombination c) { return {c.key(), c.keyboardModifiers()}; }

// A character typed: the key of its capital where there is one, as keyboards give.
inline Stroke Typed(const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QChar c = text.at(0);
    const Qt::Key key = c.isSurrogate() ? Qt::Key_unknown : static_cast<Qt::Key>(c.toUpper().unicode());
    return {key, mods, text};
}

inline std::string Name(const Stroke& s) {
    if (!s.text.isEmpty()) {
        const QString mods = QKeySequence(s.mods | Qt::Key_A).toString().chopped(1);
        return mods.toStdString() + "\"" + Show(s.text) + "\"";
    }
    return QKeySequence(s.mods | s.key).toString().toStdString();
}

inline void Press(QWindow* window, const Stroke& s) {
    if (s.text.isEmpty())
        QTest::keyClick(window, s.key, s.mods);
    else
        QTest::sendKeyEvent(QTest::Click, window, s.key, s.text, s.mods);
}

// Every binding the platform gives these keys, whichever of them it binds.
inline std::vector<Stroke> Bindings(std::initializer_list<QKeySequence::StandardKey> keys) {
    std::vector<Stroke> out;
    for (QKeySequence::StandardKey k : keys)
        for (const QKeySequence& s : QKeySequence::keyBindings(k)) out.push_back(Chord(s[0]));
    return out;
}

// Mouse input as the window system gives it, with time stamps of our own:
// a double click is one only where a gesture makes it.
inline void Mouse(QWindow* window, QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::MouseButton button,
                  Qt::KeyboardModifiers mods, int after) {
    QTest::lastMouseTimestamp += after;
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, button, type, mods, QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

// A case left out, and why, in the test's output.
inline void NotCompared(const std::string& why, const std::string& what) {
    std::printf("[ NOT COMPARED ] %s: %s\n", why.c_str(), what.c_str());
    std::fflush(stdout);
}
inline const char* const TodayDiffers = "our box differs from Qt's here on purpose";

// Qt's own box can leave its text: an edit of a selection made backwards
// (typing over it, a word deleted from it), undone and redone, leaves it a
// selection that starts at -1, and its next edit reads from outside its text.
// Such states are Qt's fault; where one comes, the comparison ends.
inline const char* const QtLeftItsText = "Qt's own box has a selection outside its text";
inline bool WithinText(const State& s) {
    const int n = static_cast<int>(s.text.size());
    if (s.cursor < 0 || s.cursor > n) return false;
    if (!s.hasSelection) return true;
    return s.selectionStart >= 0 && s.selectionStart <= s.selectionEnd && s.selectionEnd <= n &&
           s.selectionEnd - s.selectionStart == s.selectionLength;
}

class EditOracle : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = ui::TForm::Create<TEditForm>(ui::Application);
        // The oracle's window as the form's: the box at the same place in a
        // window of the same size that takes the focus on a click.
        oracleTop_.setFixedSize(form_->Widget()->size());
        oracleTop_.setFocusPolicy(Qt::ClickFocus);
        oracle_ = new QLineEdit(&oracleTop_);
        oracle_->setGeometry(Ours().geometry());
        oracle_->setFont(Ours().font());
        oracle_->setMaxLength(INT_MAX);
        oracle_->setFocus();
        oracleTop_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&oracleTop_));
        ASSERT_NO_FATAL_FAILURE(guitest::ShowAndActivate(*form_));
        form_->Edit1->SetFocus();
        SetClipboard({});
    }
    void TearDown() override { ui::DoneApplication(); }

    ui::EditWidget& Ours() const { return *static_cast<ui::EditWidget*>(form_->Edit1->Widget()); }
    QLineEdit& Oracle() const { return *oracle_; }
    QWindow* WindowOf(const QWidget& box) const { return box.window()->windowHandle(); }

    // The text anew in one box: the cursor at its end, no history.
    void Reset(QLineEdit& box, const QString& text) { box.setText(text); }
    void Reset(ui::EditWidget&, const QString& text) { form_->Edit1->SetText(ui::FromQString(text)); }

    // Makes the box's window the active one and gives the box the focus.
    static void Focus(QWidget& box) {
        box.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.window()));
        box.setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(box.hasFocus());
    }

    // Runs `steps(box, window)` on the oracle, then on ours, each from the
    // clipboard `clip` and the primary selection `primary`; returns the
    // oracle's state and ours.
    template <class Steps>
    std::pair<State, State> Both(const QString& clip, const QString& primary, Steps&& steps) {
        SetClipboard(clip, primary);
        steps(Oracle(), WindowOf(Oracle()));
        const State want = StateOf(Oracle());
        SetClipboard(clip, primary);
        steps(Ours(), WindowOf(Ours()));
        return {want, StateOf(Ours())};
    }
    template <class Steps>
    std::pair<State, State> Both(const QString& clip, Steps&& steps) {
        return Both(clip, {}, std::forward<Steps>(steps));
    }

    // Where a point of the box lies in its window (the same in both).
    QPoint InWindow(int x, int y) const { return Ours().mapTo(Ours().window(), QPoint(x, y)); }

    TEditForm* form_ = nullptr;
    QWidget oracleTop_;
    QLineEdit* oracle_ = nullptr;
};

}  // namespace edittest
