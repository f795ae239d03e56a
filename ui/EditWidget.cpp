/*
 * A single-line text box that draws and edits text held in an EditBuffer, following the look and
 * behaviour of Qt's line edit. Keys, mouse, drags, the context menu and input-method events all
 * become buffer operations run through Change, which compares cursor and selection before and
 * after, then repaints and notifies accessibility clients; Removing and Inserted mark the text as
 * changed and drop the cached layout and text. Painting lays out either the whole text or, past
 * WholeTextLimit characters, a slice around the view's origin and the cursor, and Scroll then
 * keeps the cursor in view and records which character sits at the view's left edge. Accessibility
 * comes from a factory whose interface reads and writes through the widget, and boundary and
 * input-method queries on a long text see only a window around the position.
 */
#include "ui/EditWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextCharFormat>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ui {

namespace {

// The gaps Qt's line edit leaves between the frame's inside and the text.
constexpr int HorizontalMargin = 2;

// A text of up to this many characters is laid out whole, so that it
// scrolls exactly as in Qt's line edit. A longer one is laid out in slices
// of whole chunks that reach at least SliceMargin characters past the view
// and the cursor on each side: far more than the box shows (it is a few
// hundred pixels wide), and enough that the shaping of what is visible never
// depends on where the slice ends. A cursor more than SliceReach characters
// from the view is outside it.
constexpr int WholeTextLimit = 4096;
// Slice ends are rounded to multiples of this, so small cursor moves keep the same slice and its
// layout. Example: origin and cursor at 5000 give 4488 rounded down to 4096 and 5512 rounded to
// the next chunk end, 5632.
constexpr int SliceChunk = 512;
constexpr int SliceMargin = 512;
// Past this distance the cursor no longer widens the slice, and painting moves the view to it.
constexpr int SliceReach = 1024;

// What the input method and the accessibility clients are given around the
// cursor of a long text, in place of all of it.
constexpr int SurroundingContext = 1024;
// Half the window used for accessibility boundary searches; a text of up to twice this length is
// searched whole.
constexpr int BoundaryContext = 4096;

// The "QLineEdit" context lets the menu labels use the translations already made for Qt's own line
// edit menu.
QString Translated(const char* text) { return QCoreApplication::translate("QLineEdit", text); }

// Mirrors Qt's test for a key that types its text.
bool TypesText(const QKeyEvent* e) {
    // A key with no text never types.
    const QString t = e->text();
    if (t.isEmpty()) return false;
    const QChar c = t.at(0);
    // Format characters type even under Control.
    if (c.category() == QChar::Other_Format) return true;
    // Control and Control+Shift chords are left to shortcuts and edit commands.
    if (e->modifiers() == Qt::ControlModifier || e->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // A surrogate half counts only when the low half follows it in the same text.
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && t.size() > 1 && t.at(1).isLowSurrogate());
}

// The keys the box takes before any shortcut of the window would.
bool OverridesShortcut(const QKeyEvent* e) {
    // Each of these standard sequences is kept from the window, whatever its modifiers.
    for (QKeySequence::StandardKey k : {QKeySequence::Copy,
                                        QKeySequence::MoveToNextWord,
                                        QKeySequence::MoveToPreviousWord,
                                        QKeySequence::MoveToStartOfLine,
                                        QKeySequence::MoveToEndOfLine,
                                        QKeySequence::MoveToStartOfBlock,
                                        QKeySequence::MoveToEndOfBlock,
                                        QKeySequence::MoveToStartOfDocument,
                                        QKeySequence::MoveToEndOfDocument,
                                        QKeySequence::SelectNextWord,
                                        QKeySequence::SelectPreviousWord,
                                        QKeySequence::SelectStartOfLine,
                                        QKeySequence::SelectEndOfLine,
                                        QKeySequence::SelectStartOfBlock,
                                        QKeySequence::SelectEndOfBlock,
                                        QKeySequence::SelectStartOfDocument,
                                        QKeySequence::SelectAll,
                                        QKeySequence::SelectEndOfDocument,
                                        QKeySequence::Paste,
                                        QKeySequence::Cut,
                                        QKeySequence::Redo,
                                        QKeySequence::Undo,
                                        QKeySequence::DeleteCompleteLine})
        if (e->matches(k)) return true;
    const Qt::KeyboardModifiers m = e->modifiers();
    // Beyond the listed sequences, only plain, shifted or keypad keys are claimed.
    if (m != Qt::NoModifier && m != Qt::ShiftModifier && m != Qt::KeypadModifier) return false;
    // Every key code below Qt::Key_Escape is a character key, so plain typing never triggers a
    // window shortcut.
    if (e->key() < Qt::Key_Escape) return true;
    switch (e->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right:
            return true;
        default:
            return false;
    }
}

// The window of a long text around a position that the input method is
// offered: [start, end), on grapheme boundaries.
struct Surrounding {
    int start, end;
};
// Both ends are clamped to [0, Length()] and then snapped with GraphemeStartAt. Example: position
// 3000 with context 1024 gives 1976 and 4024 before snapping.
Surrounding Around(const EditBuffer& buffer, int pos, int context) {
    return {buffer.GraphemeStartAt(std::max(0, pos - context)),
            buffer.GraphemeStartAt(std::min(buffer.Length(), pos + context))};
}

// ---- accessibility ----

// Boundaries of a window of the text, by Qt's own rules for them.
class WindowText : public QAccessibleTextInterface {
public:
    explicit WindowText(QString text) : text_(std::move(text)) {}
    // Positions are relative to the window string, not to the whole text.
    QString text(int start, int end) const override { return text_.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(text_.size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    QString text_;
};

// Exposes the box as editable text; every read and write goes through Edit(), so clients always
// see the widget's current state.
class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(EditWidget* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        // The Value text is the box's content; an empty content falls back to the base class's
        // answer.
        QString s = t == QAccessible::Value ? Edit()->text() : QString();
        return s.isEmpty() ? QAccessibleWidget::text(t) : s;
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value)
            Edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Always reported editable and selectable, whatever the base state says.
        s.editable = true;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // Both text interfaces are served by this same object.
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // Outputs are zeroed first, so any index but 0, or no selection, reads as an empty range
        // at 0.
        if (index != 0 || !Edit()->hasSelectedText()) return;
        *start = Edit()->selectionStart();
        *end = Edit()->selectionEnd();
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    // The box has a single selection, so adding one replaces it.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) Edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // The end is turned into a length; only index 0 is honoured.
        if (index == 0) Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int pos) override { Edit()->setCursorPosition(pos); }
    QString text(int start, int end) const override {
        // A reversed range gives an empty string instead of a negative-length slice.
        return start > end ? QString() : Edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
    QRect characterRect(int offset) const override {
        // CharacterRect is in widget coordinates and empty for a character outside the laid-out
        // slice or of zero width; clients want screen coordinates, so only a non-empty rectangle
        // is mapped.
        const QRect r = Edit()->CharacterRect(offset);
        return r.isEmpty() ? r : QRect(Edit()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        // The point is mapped back from the screen; only its x takes part in the lookup.
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override {
        // Ends with the cursor at start and nothing selected; the view follows the cursor when it
        // is next painted.
        Edit()->setCursorPosition(end);
        Edit()->setCursorPosition(start);
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        // All three boundary searches share Windowed, which only changes the text they scan.
        return Windowed(offset, type, start, end, &QAccessibleTextInterface::textBeforeOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return Windowed(offset, type, start, end, &QAccessibleTextInterface::textAfterOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return Windowed(offset, type, start, end, &QAccessibleTextInterface::textAtOffset);
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { Edit()->setText(Edit()->text().remove(start, end - start)); }
    // Each edit rebuilds the full string and goes through setText, so it drops any composition in
    // progress.
    void insertText(int offset, const QString& text) override { Edit()->setText(Edit()->text().insert(offset, text)); }
    void replaceText(int start, int end, const QString& text) override {
        Edit()->setText(Edit()->text().replace(start, end - start, text));
    }

private:
    // The widget given to the constructor, which is always an EditWidget.
    EditWidget* Edit() const { return static_cast<EditWidget*>(widget()); }

    using Finder = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;

    // Characters, words and sentences are found in a window around the
    // offset; Qt's own search would copy and scan the whole text each time.
    QString Windowed(int offset, QAccessible::TextBoundaryType type, int* start, int* end, Finder find) const {
        // -2 is taken as the cursor position, and the window is then built around it.
        if (offset == -2) offset = cursorPosition();
        const QString& all = Edit()->text();
        const bool local = type == QAccessible::CharBoundary || type == QAccessible::WordBoundary ||
                           type == QAccessible::SentenceBoundary;
        // Line and paragraph searches, and texts up to 8192 characters, scan the whole text.
        if (!local || all.size() <= 2 * BoundaryContext) {
            const WindowText whole(all);
            return (whole.*find)(offset, type, start, end);
        }
        // Example: offset 10000 gives from = 5904, a window [5904, 14096) and a local offset of
        // 4096; results are shifted back by from.
        const int from = std::clamp(offset - BoundaryContext, 0, static_cast<int>(all.size()));
        const WindowText window(all.mid(from, 2 * BoundaryContext));
        const QString found = (window.*find)(offset - from, type, start, end);
        // A negative result means nothing was found and is passed on unshifted.
        if (*start >= 0) *start += from;
        if (*end >= 0) *end += from;
        return found;
    }
};

QAccessibleInterface* MakeEditAccessible(const QString&, QObject* object) {
    // Any other object gets null, leaving it to Qt's other factories.
    if (auto* edit = dynamic_cast<EditWidget*>(object)) return new EditAccessible(edit);
    return nullptr;
}

// Takes a temporary event so callers can build and send it in one expression.
void SendAccessibility(QAccessibleEvent&& event) { QAccessible::updateAccessibility(&event); }

}  // namespace

EditWidget::EditWidget(const ControlLink& link) : ControlLink(link) {
    // The static initializer installs the factory once per process, however many boxes are made.
    static const bool accessible = (QAccessible::installFactory(MakeEditAccessible), true);
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
    // Input-method support is what lets inputMethodEvent and inputMethodQuery be used.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    // Background, tracking, drops and the I-beam cursor match a line edit; mouse tracking means
    // mouseMoveEvent also runs with no button held, which is why it checks the left button.
    setAttribute(Qt::WA_MacShowFocusRect);
    setBackgroundRole(QPalette::Base);
    setMouseTracking(true);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
}

// A converted copy, made on first read and reused until Removing or Inserted clears it.
const rtl::UnicodeString& EditWidget::Text() const {
    if (!textRead_) {
        text_ = FromQString(buffer_.Text());
        textRead_ = true;
    }
    return text_;
}

// ---- changes ----

void EditWidget::Removing(int pos, int length) {
    // Run before the text is removed: it reads the characters about to go and sizes the origin by
    // the length still including them.
    textChanged_ = true;
    slice_.valid = false;
    textRead_ = false;
    text_.Clear();
    // The view keeps its place, as Qt's keeps its scroll in pixels: the
    // characters under it shift.
    origin_ = std::min(origin_, buffer_.Length() - length);
    if (QAccessible::isActive())
        SendAccessibility(QAccessibleTextRemoveEvent(this, pos, buffer_.Text().mid(pos, length)));
}

// Run after the insertion, so the inserted characters can be read back from the buffer.
void EditWidget::Inserted(int pos, int length) {
    textChanged_ = true;
    slice_.valid = false;
    textRead_ = false;
    text_.Clear();
    if (QAccessible::isActive())
        SendAccessibility(QAccessibleTextInsertEvent(this, pos, buffer_.Text().mid(pos, length)));
}

template <class F>
void EditWidget::Change(F&& change) {
    // Cursor and selection are captured before the change so Changed can tell what moved.
    const int cursor = buffer_.Cursor(), start = buffer_.SelectionStart(), end = buffer_.SelectionEnd();
    // Cleared here so that only a Removing or Inserted during this change sets it.
    textChanged_ = false;
    change();
    Changed(cursor, start, end, textChanged_);
}

void EditWidget::Changed(int oldCursor, int oldStart, int oldEnd, bool textChanged) {
    const bool moved = oldCursor != buffer_.Cursor();
    const bool selected = oldStart != buffer_.SelectionStart() || oldEnd != buffer_.SelectionEnd();
    // A change that altered nothing costs no repaint and sends no events.
    if (!textChanged && !moved && !selected) return;
    update();
    if (selected) {
        // Over a selection the cursor shows only where the style blinks it there; without one it
        // shows when focused. While composing, the input method's cursor attribute decides
        // instead.
        if (!Composing()) SetCursorVisible(hasSelectedText() ? BlinksOverSelection() : hasFocus());
        if (QAccessible::isActive()) {
            QAccessibleTextSelectionEvent event(this, buffer_.SelectionStart(), buffer_.SelectionEnd());
            event.setCursorPosition(buffer_.Cursor());
            QAccessible::updateAccessibility(&event);
        }
    } else if (moved && !hasSelectedText() && QAccessible::isActive()) {
        SendAccessibility(QAccessibleTextCursorEvent(this, buffer_.Cursor()));
    }
    // Tells the input method where the cursor now is.
    updateMicroFocus();
}

void EditWidget::setText(const QString& text) {
    // The input method is reset so it abandons the composition, which would otherwise refer to
    // text that is gone.
    if (Composing()) QGuiApplication::inputMethod()->reset();
    DropPreedit();
    Change([&] { buffer_.SetText(text); });
}

void EditWidget::setCursorPosition(int pos) {
    // A position past the end is ignored; a negative one moves the cursor to 0.
    if (pos > buffer_.Length()) return;
    // Composed text is committed first, so it enters the buffer at the old cursor.
    CommitPreedit();
    Change([&] { buffer_.MoveCursor(std::max(0, pos), false); });
}

void EditWidget::setSelection(int start, int length) {
    CommitPreedit();
    Change([&] { buffer_.SetSelection(start, length); });
}

void EditWidget::selectAll() {
    CommitPreedit();
    Change([&] { buffer_.SelectAll(); });
}

void EditWidget::deselect() {
    // Leaves any composition as it is.
    Change([&] { buffer_.Deselect(); });
}

void EditWidget::undo() {
    // The input method is reset before undoing so its composition does not outlive the text it was
    // made against.
    QGuiApplication::inputMethod()->reset();
    Change([&] { buffer_.Undo(); });
}

void EditWidget::redo() {
    Change([&] { buffer_.Redo(); });
}

void EditWidget::cut() {
    // Nothing selected means nothing is copied or deleted.
    if (!hasSelectedText()) return;
    copy();
    Change([&] { buffer_.Delete(); });
}

void EditWidget::copy() const { CopyTo(false); }

void EditWidget::paste() { PasteFrom(false); }

void EditWidget::CopyTo(bool selectionClipboard) const {
    const QString selected = buffer_.SelectedText();
    // An empty selection leaves the clipboard as it was.
    if (!selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected,
                                              selectionClipboard ? QClipboard::Selection : QClipboard::Clipboard);
}

void EditWidget::PasteFrom(bool selectionClipboard) {
    const QString clip =
        QGuiApplication::clipboard()->text(selectionClipboard ? QClipboard::Selection : QClipboard::Clipboard);
    // A paste of empty clipboard text still runs through Change, which does nothing if the buffer
    // is unchanged.
    Change([&] { buffer_.Paste(clip); });
}

void EditWidget::InsertText(const QString& text) {
    Change([&] { buffer_.Insert(text); });
}

void EditWidget::DeleteSelected() {
    if (!hasSelectedText()) return;
    QGuiApplication::inputMethod()->reset();
    // The deletion and the Separate call on the buffer are one change.
    Change([&] {
        buffer_.Delete();
        buffer_.Separate();
    });
}

void EditWidget::CommitPreedit() {
    if (!Composing()) return;
    // Asks the input method to finish the word being composed; the local preedit is then cleared
    // as well.
    QGuiApplication::inputMethod()->commit();
    DropPreedit();
}

void EditWidget::DropPreedit() {
    if (!Composing()) return;
    // The preedit is part of the layout, so clearing it invalidates the slice.
    preedit_.clear();
    preeditCursor_ = 0;
    hideCursor_ = false;
    preeditFormats_.clear();
    slice_.valid = false;
    update();
}

// ---- keys ----

void EditWidget::keyPressEvent(QKeyEvent* e) {
    KeyPress(e);
    if (!e->isAccepted()) return;
    // The cursor restarts its blink fully shown after any key the box took.
    RestartBlink();
    // What a key leaves selected is the window system's selection too.
    if (hasSelectedText() && QGuiApplication::clipboard()->supportsSelection()) CopyTo(true);
}

void EditWidget::KeyPress(QKeyEvent* e) {
    // Enter ends nothing here and reaches no button.
    if (e->key() == Qt::Key_Enter || e->key() == Qt::Key_Return) {
        e->ignore();
        return;
    }
    const auto is = [e](QKeySequence::StandardKey k) { return e->matches(k); };
    // Every cursor move commits a composition first so the move is made on the committed text.
    const auto move = [this](int pos, bool mark) {
        CommitPreedit();
        Change([&] { buffer_.MoveCursor(pos, mark); });
    };
    const auto edit = [this](auto&& f) { Change(f); };
    // Character and word keys move visually: in a right-to-left text the right arrow goes to the
    // previous grapheme.
    const bool ltr = Direction() == Qt::LeftToRight;
    bool unknown = false;

    if (is(QKeySequence::Undo)) {
        undo();
    } else if (is(QKeySequence::Redo)) {
        redo();
    } else if (is(QKeySequence::SelectAll)) {
        selectAll();
    } else if (is(QKeySequence::Copy)) {
        copy();
    } else if (is(QKeySequence::Paste)) {
        // Control+Shift+Insert pastes the window system's selection where one exists, the other
        // paste keys the clipboard.
        const bool selection = e->key() == Qt::Key_Insert &&
                               e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               QGuiApplication::clipboard()->supportsSelection();
        PasteFrom(selection);
    } else if (is(QKeySequence::Cut)) {
        cut();
    } else if (is(QKeySequence::DeleteEndOfLine) || is(QKeySequence::DeleteCompleteLine)) {
        // DeleteEndOfLine removes from the cursor to the end, DeleteCompleteLine the whole text;
        // either is copied first. Example: length 10 and cursor 4 select 6 characters from 4.
        const int from = is(QKeySequence::DeleteEndOfLine) ? buffer_.Cursor() : 0;
        setSelection(from, buffer_.Length() - from);
        copy();
        edit([&] { buffer_.Delete(); });
    } else if (is(QKeySequence::MoveToStartOfLine) || is(QKeySequence::MoveToStartOfBlock)) {
        move(0, false);
    } else if (is(QKeySequence::MoveToEndOfLine) || is(QKeySequence::MoveToEndOfBlock)) {
        move(buffer_.Length(), false);
    } else if (is(QKeySequence::SelectStartOfLine) || is(QKeySequence::SelectStartOfBlock)) {
        move(0, true);
    } else if (is(QKeySequence::SelectEndOfLine) || is(QKeySequence::SelectEndOfBlock)) {
        move(buffer_.Length(), true);
    } else if (is(QKeySequence::MoveToNextChar) || is(QKeySequence::SelectNextChar)) {
        // From the cursor, also out of a selection.
        const int c = buffer_.Cursor();
        move(ltr ? buffer_.NextGrapheme(c) : buffer_.PreviousGrapheme(c), is(QKeySequence::SelectNextChar));
    } else if (is(QKeySequence::MoveToPreviousChar) || is(QKeySequence::SelectPreviousChar)) {
        const int c = buffer_.Cursor();
        move(ltr ? buffer_.PreviousGrapheme(c) : buffer_.NextGrapheme(c), is(QKeySequence::SelectPreviousChar));
    } else if (is(QKeySequence::MoveToNextWord) || is(QKeySequence::SelectNextWord)) {
        const int c = buffer_.Cursor();
        move(ltr ? buffer_.NextWord(c) : buffer_.PreviousWord(c), is(QKeySequence::SelectNextWord));
    } else if (is(QKeySequence::MoveToPreviousWord) || is(QKeySequence::SelectPreviousWord)) {
        const int c = buffer_.Cursor();
        move(ltr ? buffer_.PreviousWord(c) : buffer_.NextWord(c), is(QKeySequence::SelectPreviousWord));
    } else if (is(QKeySequence::Delete)) {
        edit([&] { buffer_.Delete(); });
    } else if (is(QKeySequence::DeleteEndOfWord) || is(QKeySequence::DeleteStartOfWord)) {
        // From the selection's anchor to the next word boundary.
        const bool back = is(QKeySequence::DeleteStartOfWord);
        const int c = buffer_.Cursor();
        move(back ? buffer_.PreviousWord(c) : buffer_.NextWord(c), true);
        // If the cursor could not move, nothing is selected and nothing is deleted.
        if (hasSelectedText()) edit([&] { buffer_.Delete(); });
    } else if (e->modifiers() & Qt::ControlModifier) {
        switch (e->key()) {
            case Qt::Key_Backspace:
                // Control+Backspace deletes back to the previous word boundary.
                move(buffer_.PreviousWord(buffer_.Cursor()), true);
                edit([&] { buffer_.Delete(); });
                break;
            case Qt::Key_Up:
            case Qt::Key_Down:
                break;  // a completer's keys; there is none
            default:
                unknown = true;
        }
    } else if (e->key() == Qt::Key_Backspace) {
        edit([&] { buffer_.Backspace(); });
    } else {
        unknown = true;
    }

    // Only a key that matched no command and types text is inserted; anything else is ignored so
    // it propagates.
    if (unknown && TypesText(e)) {
        InsertText(e->text());
        unknown = false;
    }
    e->setAccepted(!unknown);
}

bool EditWidget::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::ShortcutOverride:
            // Accepting the override makes the key arrive as a key press here instead of firing a
            // window shortcut.
            if (OverridesShortcut(static_cast<QKeyEvent*>(e))) e->accept();
            break;
        case QEvent::Show:
            if (hasFocus()) {
                // A box shown while focused resumes blinking, with the same visibility rule as
                // focusInEvent.
                SetBlinking(true);
                if ((!hasSelectedText() && !Composing()) || BlinksOverSelection()) SetCursorVisible(true);
            }
            break;
        case QEvent::Hide:
            SetBlinking(false);
            break;
        default:
            break;
    }
    return QWidget::event(e);
}

void EditWidget::changeEvent(QEvent* e) {
    switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            // Font, style and direction all change shaping, so the slice must be laid out again.
            slice_.valid = false;
            update();
            break;
        case QEvent::ActivationChange:
            // A repaint is needed only when the active and inactive palettes differ.
            if (!palette().isEqual(QPalette::Active, QPalette::Inactive)) update();
            break;
        default:
            break;
    }
    QWidget::changeEvent(e);
}

// ---- input methods ----

void EditWidget::inputMethodEvent(QInputMethodEvent* e) {
    // True when the event changes content; one that only moves the cursor or selection still runs
    // through Change but with input false.
    const bool input = !e->commitString().isEmpty() || e->preeditString() != preedit_ || e->replacementLength() > 0;
    Change([&] {
        EditBuffer::InputMethodEdit edit;
        edit.input = input;
        edit.commit = e->commitString();
        edit.replaceFrom = e->replacementStart();
        edit.replaceLength = e->replacementLength();
        // When several Selection attributes arrive, the last one wins.
        for (const QInputMethodEvent::Attribute& a : e->attributes()) {
            if (a.type != QInputMethodEvent::Selection) continue;
            edit.select = true;
            edit.selectStart = a.start;
            edit.selectLength = a.length;
        }
        buffer_.InputMethod(edit);
        preedit_ = e->preeditString();
        // The preedit cursor defaults to the end of the composed text, unless a Cursor attribute
        // says otherwise.
        preeditCursor_ = static_cast<int>(preedit_.size());
        hideCursor_ = false;
        preeditFormats_.clear();
        for (const QInputMethodEvent::Attribute& a : e->attributes()) {
            if (a.type == QInputMethodEvent::Cursor) {
                preeditCursor_ = a.start;
                // A zero-length Cursor attribute hides the cursor.
                hideCursor_ = a.length == 0;
            } else if (a.type == QInputMethodEvent::TextFormat) {
                const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
                // Formats are relative to the preedit; Layout shifts them by the cursor's place in
                // the slice.
                if (format.isValid()) preeditFormats_.push_back({a.start, a.length, format});
            }
        }
        slice_.valid = false;
    });
    update();
    updateMicroFocus();
}

QVariant EditWidget::inputMethodQuery(Qt::InputMethodQuery query) const { return inputMethodQuery(query, {}); }

QVariant EditWidget::inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const {
    // Geometry queries place and may lay out the slice, so the const query needs a mutable self.
    auto* self = const_cast<EditWidget*>(this);
    const bool whole = buffer_.Length() <= WholeTextLimit;
    const int cursor = buffer_.Cursor();
    // A long text is offered as a window around the cursor, positions
    // counted from the window's start, as a multi-line editor offers its
    // current block.
    const auto around = [&] {
        // Example: cursor 6000 in a 10000-character text gives a window near [4976, 7024], so the
        // reported cursor position is about 1024.
        return whole ? Surrounding{0, buffer_.Length()} : Around(buffer_, cursor, SurroundingContext);
    };
    const auto atPoint = [&](int fallback) {
        const QPointF point = argument.toPointF();
        // An argument that is not a point reads as null and gives the fallback; otherwise the
        // point's x picks the position.
        return point.isNull() ? fallback : self->XToPos(qRound(point.x()));
    };
    switch (query) {
        case Qt::ImEnabled:
            return isEnabled();
        case Qt::ImCursorRectangle:
            return self->CursorRect();
        case Qt::ImAnchorRectangle:
            return self->RectAt(buffer_.Anchor());
        case Qt::ImFont:
            return font();
        case Qt::ImAbsolutePosition:
        case Qt::ImCursorPosition:
            return atPoint(cursor) - around().start;
        case Qt::ImSurroundingText: {
            if (whole) return buffer_.Text();
            const Surrounding window = around();
            return buffer_.Text().mid(window.start, window.end - window.start);
        }
        case Qt::ImCurrentSelection:
            return buffer_.SelectedText();
        case Qt::ImMaximumTextLength:
            // The box sets no length limit.
            return std::numeric_limits<int>::max();
        case Qt::ImAnchorPosition: {
            const Surrounding window = around();
            // An anchor beyond the window is reported at the window's nearer edge.
            return std::clamp(buffer_.Anchor(), window.start, window.end) - window.start;
        }
        case Qt::ImReadOnly:
            return false;
        case Qt::ImTextBeforeCursor: {
            const int pos = atPoint(cursor);
            // For a long text, at most SurroundingContext characters before the position, not
            // snapped to graphemes.
            const int start = whole ? 0 : std::max(0, pos - SurroundingContext);
            return buffer_.Text().mid(start, pos - start);
        }
        case Qt::ImTextAfterCursor: {
            const int pos = atPoint(cursor);
            return whole ? buffer_.Text().mid(pos) : buffer_.Text().mid(pos, SurroundingContext);
        }
        default:
            return QWidget::inputMethodQuery(query);
    }
}

// ---- mouse ----

namespace {
// A click on the text being composed belongs to the input method.
bool OnPreedit(int layoutPos, int preeditAt, int preeditLength) {
    return layoutPos - preeditAt >= 0 && layoutPos - preeditAt <= preeditLength;
}
}  // namespace

void EditWidget::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    pressedAt_ = at;
    // A press on the composed text is left to the input method, which gets the click on release.
    if (Composing() &&
        OnPreedit(LayoutPosAt(at.x()), buffer_.Cursor() - slice_.start, static_cast<int>(preedit_.size())))
        return;
    // The right button only opens the context menu.
    if (e->button() == Qt::RightButton) return;
    // A press soon after a double click and close to it is the third click, which selects all.
    if (tripleClickTimer_.isActive() && (at - tripleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    // Shift extends the selection from its anchor.
    const bool mark = e->modifiers() & Qt::ShiftModifier;
    const int pos = XToPos(at.x());
    CommitPreedit();
    Change([&] { buffer_.MoveCursor(std::min(pos, buffer_.Length()), mark); });
}

void EditWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    const QPoint at = e->position().toPoint();
    // Far enough above or below the press, a drag selects to the start or
    // the end of the text.
    const int threshold = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
    int pos = XToPos(at.x());
    // A threshold of 0 or less turns the quick selection off.
    if (threshold > 0 && at.y() > pressedAt_.y() + threshold)
        pos = layoutDirection() == Qt::RightToLeft ? 0 : buffer_.Length();
    else if (threshold > 0 && at.y() + threshold < pressedAt_.y())
        pos = layoutDirection() == Qt::RightToLeft ? buffer_.Length() : 0;
    CommitPreedit();
    Change([&] { buffer_.MoveCursor(std::min(pos, buffer_.Length()), true); });
}

void EditWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (Composing()) {
        const int layoutPos = LayoutPosAt(e->position().toPoint().x());
        const int at = buffer_.Cursor() - slice_.start;
        if (OnPreedit(layoutPos, at, static_cast<int>(preedit_.size()))) {
            // The offset within the composed text goes to the input method with the click.
            QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, layoutPos - at);
            return;
        }
    }
    // The window system's selection follows the mouse, and the middle
    // button pastes it where it has one.
    if (QGuiApplication::clipboard()->supportsSelection()) {
        if (e->button() == Qt::LeftButton) {
            CopyTo(true);
        } else if (e->button() == Qt::MiddleButton) {
            deselect();
            // The middle button inserts the selection at the cursor, not at the click point.
            InsertText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
    }
}

void EditWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    CommitPreedit();
    const int pos = XToPos(e->position().toPoint().x());
    // Selects the word under the click and opens a double-click interval for a third click.
    Change([&] { buffer_.SelectWordAt(std::min(pos, buffer_.Length())); });
    tripleClickTimer_.start(QApplication::doubleClickInterval(), this);
    tripleClickAt_ = e->position().toPoint();
}

// Only x matters: the box has one line.
int EditWidget::cursorPositionAt(const QPoint& pos) { return XToPos(pos.x()); }

// ---- focus and the cursor's blink ----

void EditWidget::focusInEvent(QFocusEvent* e) {
    const Qt::FocusReason reason = e->reason();
    // Focus by keyboard selects the whole text unless a selection is already there.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        if (!hasSelectedText())
            selectAll();
        else
            updateMicroFocus();
    } else if (reason == Qt::MouseFocusReason) {
        updateMicroFocus();
    }
    SetBlinking(true);
    if ((!hasSelectedText() && !Composing()) || BlinksOverSelection()) SetCursorVisible(true);
    update();
}

void EditWidget::focusOutEvent(QFocusEvent* e) {
    const Qt::FocusReason reason = e->reason();
    // Losing focus to another window or to a popup, such as the context menu, keeps the selection.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) deselect();
    SetCursorVisible(false);
    SetBlinking(false);
    QWidget::focusOutEvent(e);
}

bool EditWidget::BlinksOverSelection() const {
    QStyleOptionFrame option;
    InitStyleOption(option);
    // Whether the style blinks the cursor over selected text.
    return style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this);
}

void EditWidget::SetCursorVisible(bool visible) {
    // Only the cursor's rectangle is repainted, and only on a real change.
    if (cursorVisible_ == visible) return;
    cursorVisible_ = visible;
    update(CursorRect());
}

void EditWidget::SetBlinking(bool enabled) {
    if (blinking_ == enabled) return;
    blinking_ = enabled;
    RestartBlink();
}

// Used for every key so the cursor shows at once and the blink phase starts anew.
void EditWidget::RestartBlink() {
    blinkTimer_.stop();
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // Each phase is half the flash time: 1000 ms toggles every 500 ms. A flash time under 2, such
    // as 0, leaves the cursor steady.
    if (blinking_ && flashTime >= 2) blinkTimer_.start(flashTime / 2, this);
    blinkOn_ = true;
    update(CursorRect());
}

void EditWidget::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blinkTimer_.timerId()) {
        blinkOn_ = !blinkOn_;
        update(CursorRect());
    } else if (e->timerId() == tripleClickTimer_.timerId()) {
        // The triple-click window simply closes when its timer fires.
        tripleClickTimer_.stop();
    } else {
        QWidget::timerEvent(e);
    }
}

// ---- the context menu, drops ----

void EditWidget::contextMenuEvent(QContextMenuEvent* e) {
    // The menu deletes itself when closed; each action calls the matching slot.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const auto add = [&](const char* label, const char* icon, QKeySequence::StandardKey key, bool enabled, auto slot) {
        QString text = Translated(label);
        // The shortcut is shown after a tab unless the application turns that off.
        if (key != QKeySequence::UnknownKey && !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
            text += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(text);
        action->setEnabled(enabled);
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon));
        if (!themed.isNull()) action->setIcon(themed);
        connect(action, &QAction::triggered, this, slot);
    };
    const bool selected = hasSelectedText();
    add("&Undo", "edit-undo", QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add("&Redo", "edit-redo", QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("Cu&t", "edit-cut", QKeySequence::Cut, selected, [this] { cut(); });
    add("&Copy", "edit-copy", QKeySequence::Copy, selected, [this] { copy(); });
    // Paste is enabled only when the clipboard holds text.
    add("&Paste", "edit-paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { paste(); });
    add("Delete", "edit-delete", QKeySequence::UnknownKey, !buffer_.Text().isEmpty() && selected,
        [this] { DeleteSelected(); });
    menu->addSeparator();
    // Select All is disabled when the text is empty or already all selected.
    add("Select All", "edit-select-all", QKeySequence::SelectAll, !buffer_.Text().isEmpty() && !buffer_.AllSelected(),
        [this] { selectAll(); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void EditWidget::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void EditWidget::dragMoveEvent(QDragMoveEvent* e) {
    // Only drags carrying plain text are accepted.
    if (!e->mimeData()->hasFormat(QStringLiteral("text/plain"))) return;
    e->acceptProposedAction();
    const int pos = XToPos(e->position().toPoint().x());
    CommitPreedit();
    // The buffer's cursor follows the drag and is shown as the drop caret.
    Change([&] { buffer_.MoveCursor(std::min(pos, buffer_.Length()), false); });
    cursorVisible_ = true;
    update();
}

void EditWidget::dragLeaveEvent(QDragLeaveEvent*) {
    if (!cursorVisible_) return;
    cursorVisible_ = false;
    update();
}

// A drop without text is refused.
void EditWidget::dropEvent(QDropEvent* e) {
    const QString dropped = e->mimeData()->text();
    if (dropped.isNull()) {
        e->ignore();
        update();
        return;
    }
    const int pos = std::min(XToPos(e->position().toPoint().x()), buffer_.Length());
    CommitPreedit();
    // The cursor is placed at the drop point and the text inserted there, as two separate changes.
    Change([&] { buffer_.MoveCursor(pos, false); });
    cursorVisible_ = false;
    e->acceptProposedAction();
    InsertText(dropped);
}

// ---- layout and painting ----

void EditWidget::InitStyleOption(QStyleOptionFrame& option) const {
    // A sunken frame with no extra features, matching the line edit's panel.
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
}

// The area inside the frame where the text goes, as the style defines it.
QRect EditWidget::ContentsRect() const {
    QStyleOptionFrame option;
    InitStyleOption(option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

// lineWidth is the usable width in pixels. follow is true only when painting, so only painting
// moves the view to a far cursor; geometry queries work with the view as it stands.
void EditWidget::PlaceSlice(int lineWidth, bool follow) {
    const int length = buffer_.Length(), cursor = buffer_.Cursor();
    int start = 0, end = length;
    if (length > WholeTextLimit) {
        const bool near = std::abs(cursor - origin_) <= SliceReach;
        if (!near && follow) {
            // So far from the view that it is outside it: the view goes to
            // it, with the cursor at the edge it came from, as Qt's rules
            // would take it there.
            const bool rightOfView = (cursor > origin_) == (Direction() == Qt::LeftToRight);
            // A negative offset puts the cursor at the view's right edge, lineWidth - 1 pixels
            // from its left; scrollStart_ of -1 forces the scroll to be taken from the new origin.
            originOffset_ = rightOfView ? -(lineWidth - 1) : 0;
            origin_ = cursor;
            scrollStart_ = -1;
        }
        int low = origin_, high = origin_;
        // A cursor within reach widens the slice so both it and the view are laid out.
        if (std::abs(cursor - origin_) <= SliceReach) {
            low = std::min(low, cursor);
            high = std::max(high, cursor);
        }
        // Example: origin 5000 and cursor 5300 give low 5000 and high 5300, so [4096, 6144) before
        // snapping.
        start = buffer_.GraphemeStartAt(std::max(0, low - SliceMargin) / SliceChunk * SliceChunk);
        end = buffer_.GraphemeStartAt(std::min(length, ((high + SliceMargin) / SliceChunk + 1) * SliceChunk));
    }
    // Laid out again only when the bounds move or something cleared valid.
    if (!slice_.valid || slice_.start != start || slice_.end != end) Layout(start, end);
    // The scroll is kept in pixels from the slice's start, as Qt keeps it
    // from the text's; a slice that starts elsewhere takes it from the
    // origin.
    if (scrollStart_ != slice_.start) {
        // Rebuilds the scroll from the origin character and its pixel offset.
        hscroll_ = qRound(XOf(origin_)) + originOffset_;
        scrollStart_ = slice_.start;
    }
}

void EditWidget::Layout(int start, int end) {
    const QString part = buffer_.Text().mid(start, end - start);
    QString shown = part;
    // Each character is replaced one for one, so layout positions stay buffer positions.
    for (QChar& c : shown) c = EditBuffer::DisplayChar(c);
    QTextLayout& layout = slice_.layout;
    layout.clearLayout();
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    option.setTextDirection(Direction());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const int at = buffer_.Cursor() - start;
    QList<QTextLayout::FormatRange> formats;
    // The preedit is inserted at the cursor only when the cursor is inside the slice.
    if (Composing() && at >= 0 && at <= end - start) {
        layout.setPreeditArea(at, preedit_);
        for (QTextLayout::FormatRange f : preeditFormats_) {
            f.start += at;
            formats.append(f);
        }
    } else {
        layout.setPreeditArea(-1, QString());
    }
    layout.setFormats(formats);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    slice_.ascent = qRound(line.ascent());
    // Measured over the text and preedit so tall glyphs enlarge the line height used for painting.
    slice_.inkHeight = fontMetrics().boundingRect(part + preedit_).height();
    slice_.start = start;
    slice_.end = end;
    slice_.valid = true;
}

Qt::LayoutDirection EditWidget::Direction() const {
    // An empty text takes the widget's direction; otherwise the buffer decides.
    if (buffer_.Text().isEmpty()) return layoutDirection();
    return buffer_.RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

int EditWidget::LayoutPos(int pos) const {
    // Clamped into the slice; positions after the cursor are shifted past the preedit. Example:
    // slice start 4096, cursor 5000, a 3-character preedit and position 5010 give 917.
    int p = std::clamp(pos, slice_.start, slice_.end) - slice_.start;
    if (Composing() && pos > buffer_.Cursor()) p += static_cast<int>(preedit_.size());
    return p;
}

// Pixel x of a buffer position within the slice's line.
qreal EditWidget::XOf(int pos) const { return slice_.layout.lineAt(0).cursorToX(LayoutPos(pos)); }

void EditWidget::Scroll(int lineWidth) {
    const QTextLine line = slice_.layout.lineAt(0);
    const int length = buffer_.Length();
    const bool atStart = slice_.start == 0, atEnd = slice_.end == length;
    // The drawn cursor sits inside the preedit at preeditCursor_.
    const int cix = qRound(line.cursorToX(LayoutPos(buffer_.Cursor()) + preeditCursor_));
    // Of the text's end, where the slice reaches it.
    const int widthUsed = qRound(line.naturalTextWidth()) + 1;
    if (atStart && atEnd && widthUsed <= lineWidth) {
        // It all fits: at the left, or at the right for a right-to-left text.
        hscroll_ = Direction() == Qt::RightToLeft ? widthUsed - lineWidth + 1 : 0;
    } else if (cix - hscroll_ >= lineWidth) {
        // Example: lineWidth 100, cursor at x 250 and scroll 100 leave it 150 pixels in, so the
        // scroll becomes 151.
        hscroll_ = cix - lineWidth + 1;  // the cursor is right of the view
    } else if (cix - hscroll_ < 0 && (!atEnd || hscroll_ < widthUsed)) {
        hscroll_ = cix;  // left of it
    } else if (atEnd && widthUsed - hscroll_ < lineWidth) {
        hscroll_ = widthUsed - lineWidth + 1;  // the text ends inside the view
    } else if (atStart) {
        hscroll_ = std::max(0, hscroll_);
    }
    // For a long text, the origin is the character at the view's left edge, taken back out of the
    // preedit.
    if (length > WholeTextLimit) {
        // The view is carried by the character at its left edge.
        int pos = slice_.start + line.xToCursor(hscroll_, QTextLine::CursorOnCharacter);
        if (Composing() && pos > buffer_.Cursor())
            pos = std::max(buffer_.Cursor(), pos - static_cast<int>(preedit_.size()));
        origin_ = std::clamp(pos, slice_.start, slice_.end);
    } else {
        origin_ = 0;
    }
    // With the origin's pixel offset, the view can be rebuilt after edits or a new slice.
    originOffset_ = hscroll_ - qRound(XOf(origin_));
}

int EditWidget::LayoutPosAt(int x, QTextLine::CursorPosition mode) {
    const QRect contents = ContentsRect();
    PlaceSlice(contents.width() - 2 * HorizontalMargin, false);
    // Window x becomes layout x by removing the contents' left edge and margin and adding the
    // scroll.
    x -= contents.x() - hscroll_ + HorizontalMargin;
    return slice_.layout.lineAt(0).xToCursor(x, mode);
}

int EditWidget::XToPos(int x, QTextLine::CursorPosition mode) {
    int pos = slice_.start + LayoutPosAt(x, mode);
    // A position inside the preedit maps to the cursor; one past it is shifted back by its length.
    if (Composing() && pos > buffer_.Cursor())
        pos = std::max(buffer_.Cursor(), pos - static_cast<int>(preedit_.size()));
    return pos;
}

QRect EditWidget::CursorRect() { return RectAt(buffer_.Cursor()); }

QRect EditWidget::RectAt(int pos) {
    const QRect contents = ContentsRect();
    PlaceSlice(contents.width() - 2 * HorizontalMargin, false);
    const QTextLine line = slice_.layout.lineAt(0);
    const int cix = qRound(line.cursorToX(LayoutPos(pos) + preeditCursor_));
    // The rectangle reaches 5 pixels left of the cursor and 4 past its width, enough to repaint it
    // whole; cursorWidth_ is the width from the last paint.
    const QRect r(cix - 5, 0, cursorWidth_ + 9, static_cast<int>(line.height() + 1));
    // The vertical offset matches the baseline shift used in paintEvent.
    return r.translated(contents.x() - hscroll_ + HorizontalMargin, vscroll_ - slice_.ascent + fontMetrics().ascent());
}

QRect EditWidget::CharacterRect(int pos) {
    const QRect contents = ContentsRect();
    PlaceSlice(contents.width() - 2 * HorizontalMargin, false);
    // Only characters inside the slice have a rectangle.
    if (pos < slice_.start || pos >= slice_.end) return {};
    const qreal left = XOf(pos), right = XOf(buffer_.NextGrapheme(pos));
    // min and abs handle right-to-left runs, where the next grapheme lies to the left.
    const int x = qRound(std::min(left, right)), width = qRound(std::abs(right - left));
    if (width == 0) return {};
    return QRect(contents.x() - hscroll_ + HorizontalMargin + x, vscroll_, width, fontMetrics().height());
}

void EditWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionFrame panel;
    InitStyleOption(panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    p.setClipRect(r);

    const QFontMetrics fm = fontMetrics();
    const int lineWidth = r.width() - 2 * HorizontalMargin;
    // The slice is placed, following a far cursor, before Scroll reads its layout.
    PlaceSlice(lineWidth, true);
    const int fmHeight = std::max(slice_.inkHeight, fm.height());
    // The line is centred: a height of 20 with a line of 15 starts 3 pixels down.
    vscroll_ = r.y() + (r.height() - fmHeight + 1) / 2;
    const QRect lineRect(r.x() + HorizontalMargin, vscroll_, lineWidth, fmHeight);
    Scroll(lineWidth);
    // The baseline stays put whatever the fonts of the text.
    const QPoint topLeft = lineRect.topLeft() - QPoint(hscroll_, slice_.ascent - fm.ascent());

    const QPalette pal = palette();
    p.setPen(pal.text().color());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        QTextLayout::FormatRange o;
        // Selection ends are turned into layout positions, so a preedit shifts them like any text.
        o.start = LayoutPos(buffer_.SelectionStart());
        o.length = LayoutPos(buffer_.SelectionEnd()) - o.start;
        o.format.setBackground(pal.brush(QPalette::Highlight));
        o.format.setForeground(pal.brush(QPalette::HighlightedText));
        selections.append(o);
    }
    slice_.layout.draw(&p, topLeft, selections, r);
    // Kept for RectAt, which repaints the cursor between paints.
    cursorWidth_ = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel);
    if (cursorVisible_ && blinkOn_ && !hideCursor_)
        slice_.layout.drawCursor(&p, topLeft, LayoutPos(buffer_.Cursor()) + preeditCursor_, cursorWidth_);
}

}  // namespace ui
