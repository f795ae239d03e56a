// Inside the layer only: the widget of the edit box. It edits, looks and
// answers as Qt's own line edit does, but lays out and draws only a slice of
// the text around what is visible, so that painting, the cursor's blink, a
// key or a click cost the same for a text of ten characters or of ten
// million (Qt's line edit lays out, shapes and draws the whole line each
// time).
#pragma once

#include <QBasicTimer>
#include <QPoint>
#include <QTextLayout>
#include <QWidget>
#include <vector>

#include "rtl/UString.h"
#include "ui/EditBuffer.h"
#include "ui/QtSupport.h"

class QStyleOptionFrame;

namespace ui {

class EditWidget : public QWidget, public ControlLink, private EditBuffer::Observer {
public:
    explicit EditWidget(const ControlLink& link);

    // What Qt's line edit offers under the same names.
    QString text() const { return buffer_.Text(); }
    void setText(const QString& text);
    int cursorPosition() const { return buffer_.Cursor(); }
    void setCursorPosition(int pos);
    int selectionStart() const { return buffer_.SelectionStart(); }
    int selectionEnd() const { return buffer_.SelectionEnd(); }
    int selectionLength() const { return buffer_.SelectionLength(); }
    bool hasSelectedText() const { return buffer_.HasSelection(); }
    QString selectedText() const { return buffer_.SelectedText(); }
    void setSelection(int start, int length);
    void selectAll();
    void deselect();
    bool isUndoAvailable() const { return buffer_.CanUndo(); }
    bool isRedoAvailable() const { return buffer_.CanRedo(); }
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    int cursorPositionAt(const QPoint& pos);
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const;

    // The text as our string, made once per change: a handler reads it more
    // than once, and a pasted text can be megabytes.
    const rtl::UnicodeString& Text() const;

    // The rectangle of a character in widget coordinates, as far as it is
    // laid out; empty elsewhere.
    QRect CharacterRect(int pos);

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // The part of the text that is laid out: all of a short text; of a long
    // one, whole chunks around the view and the cursor.
    struct Slice {
        int start = 0, end = 0;
        QTextLayout layout;
        int ascent = 0;      // of the laid-out line, rounded
        int inkHeight = 0;   // of the text's glyphs
        bool valid = false;  // false: the text or the look changed
    };

    // EditBuffer::Observer
    void Removing(int pos, int length) override;
    void Inserted(int pos, int length) override;

    // Runs an edit or a move of the buffer, then brings the view, the input
    // method and the accessibility clients up to date.
    template <class F>
    void Change(F&& change);
    void Changed(int oldCursor, int oldStart, int oldEnd, bool textChanged);

    void KeyPress(QKeyEvent* e);
    void InsertText(const QString& text);
    void PasteFrom(bool selectionClipboard);
    void CopyTo(bool selectionClipboard) const;
    void DeleteSelected();
    // Asks the input method to commit what it composes; what it leaves is dropped.
    void CommitPreedit();
    void DropPreedit();
    bool Composing() const { return !preedit_.isEmpty(); }

    void InitStyleOption(QStyleOptionFrame& option) const;
    QRect ContentsRect() const;
    // Lays out the slice that shows the view (`lineWidth` wide) and the
    // cursor, when it is not laid out already; sets hscroll_ from the origin.
    // Only a paint makes the view `follow` the cursor: clicks and the input
    // method meet the view as it was last shown, as in Qt's line edit.
    void PlaceSlice(int lineWidth, bool follow);
    void Layout(int start, int end);
    // As in Qt's line edit, the text's own direction: it decides the side
    // the text keeps to and which way the arrow keys go.
    Qt::LayoutDirection Direction() const;
    int LayoutPos(int pos) const;
    qreal XOf(int pos) const;
    // Qt's scroll rules, then the origin taken from the view's left edge.
    void Scroll(int lineWidth);
    // The text position at a widget x, and the position in the slice's
    // layout, the text being composed included.
    int XToPos(int x, QTextLine::CursorPosition mode = QTextLine::CursorBetweenCharacters);
    int LayoutPosAt(int x, QTextLine::CursorPosition mode = QTextLine::CursorBetweenCharacters);
    // Where the cursor is drawn, at the cursor or at another position.
    QRect CursorRect();
    QRect RectAt(int pos);
    // Whether the style shows the cursor while there is a selection.
    bool BlinksOverSelection() const;
    void SetCursorVisible(bool visible);
    void SetBlinking(bool enabled);
    void RestartBlink();

    EditBuffer buffer_{*this};
    mutable rtl::UnicodeString text_;
    mutable bool textRead_ = false;
    bool textChanged_ = false;  // since the last Change began

    Slice slice_;
    // The view: the character of the text that the scroll is reckoned from
    // and how far the view's left edge lies right of it. Carried over from
    // one slice to the next; 0 for a text that is laid out whole.
    int origin_ = 0, originOffset_ = 0;
    int hscroll_ = 0;      // from the slice's start to the view's left edge
    int scrollStart_ = 0;  // the slice start that hscroll_ is measured from
    int vscroll_ = 0;      // the top of the text line
    int lineWidth_ = 0;
    int cursorWidth_ = 1;

    QString preedit_;
    int preeditCursor_ = 0;
    bool hideCursor_ = false;
    std::vector<QTextLayout::FormatRange> preeditFormats_;  // from the preedit's start

    QBasicTimer blinkTimer_, tripleClickTimer_;
    bool blinking_ = false, blinkOn_ = true, cursorVisible_ = false;
    QPoint tripleClickAt_, pressedAt_;
};

}  // namespace ui
