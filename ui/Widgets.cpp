#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <limits>

#include "ui/Forms.h"

namespace ui {

PanelWidget::PanelWidget(TControl* control) : ControlLink(control) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setFocusPolicy(Qt::NoFocus);
}

RadioWidget::RadioWidget(TControl* control) : ControlLink(control) {
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
}

void RadioWidget::nextCheckState() {
    if (!isChecked()) static_cast<TRadioButton*>(Control())->SetIsChecked(true);
}

bool RadioWidget::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// ---- the edit box ----

namespace {

// Qt's line edit keeps one undo record (16 bytes) per character it inserts or
// removes, and never gives their memory back, not even when the text is set
// anew. So the records of the edits since the text was last set are kept
// under this limit: an edit that would pass it drops the history first, and
// an edit larger than the limit is made in one step that cannot be undone.
// 16,384 records are 256 KiB: far more than anyone types into a number box,
// and a pasted page of text still undoes, while a paste of megabytes leaves
// nothing behind.
constexpr qsizetype UndoRecordLimit = 16384;
// What an edit adds besides one record per character: a separator and the
// selection it replaced.
constexpr qsizetype EditRecords = 2;

// Mirrors Qt's test for a key that types its text.
bool TypesText(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return false;
    const QChar c = t.at(0);
    if (c.category() == QChar::Other_Format) return true;
    if (e->modifiers() == Qt::ControlModifier || e->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && t.size() > 1 && t.at(1).isLowSurrogate());
}

void CopyToClipboard(const QString& text) {
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

}  // namespace

EditWidget::EditWidget(TControl* control) : ControlLink(control) {
    setFocusPolicy(Qt::StrongFocus);
    setMaxLength(std::numeric_limits<int>::max());  // Qt's default would cut at 32767
    connect(this, &QLineEdit::textChanged, this, [this] {
        textRead_ = false;
        text_.Clear();
    });
}

const rtl::UnicodeString& EditWidget::Text() const {
    // Read more than once per handler call, and a pasted text can be megabytes.
    if (!textRead_) {
        text_ = FromQString(text());
        textRead_ = true;
    }
    return text_;
}

void EditWidget::SetText(const QString& text) {
    setText(text);
    history_ = 0;
}

// Before Qt makes an edit of `records` undo records: drops the history when
// they would take it past the limit. False when the edit alone would: the
// caller then makes it here, without records.
bool EditWidget::Fits(qsizetype records) {
    if (records > UndoRecordLimit) return false;
    if (history_ + records > UndoRecordLimit) DropHistory();
    history_ += records;
    return true;
}

void EditWidget::DropHistory() {
    const int cursor = cursorPosition(), start = selectionStart(), length = selectionLength();
    SetText(text());
    if (length == 0)
        setCursorPosition(cursor);
    else if (cursor == start)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
}

// The text with [from, to) replaced, set anew; the cursor after the insertion,
// where Qt's own edit leaves it.
void EditWidget::ReplaceText(qsizetype from, qsizetype to, QStringView insert) {
    const QString old = text();
    QString next;
    next.reserve(old.size() - (to - from) + insert.size());
    next.append(QStringView(old).left(from)).append(insert).append(QStringView(old).mid(to));
    SetText(next);
    setCursorPosition(static_cast<int>(from + insert.size()));
}

void EditWidget::ReplaceSelection(QStringView insert) {
    if (hasSelectedText())
        ReplaceText(selectionStart(), selectionEnd(), insert);
    else
        ReplaceText(cursorPosition(), cursorPosition(), insert);
}

void EditWidget::Paste(const QString& clip) {
    if (Fits(selectionLength() + clip.size() + EditRecords))
        paste();
    else
        ReplaceSelection(clip);
}

void EditWidget::Cut() {
    if (Fits(selectionLength() + EditRecords)) {
        cut();
    } else {
        CopyToClipboard(selectedText());
        ReplaceSelection({});
    }
}

void EditWidget::DeleteSelection() {
    if (Fits(selectionLength() + EditRecords))
        del();
    else
        ReplaceSelection({});
}

void EditWidget::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly() || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Qt's own handling of these keys, with the history kept in bounds.
    const bool wordBack = e->matches(QKeySequence::DeleteStartOfWord);
    if (e->matches(QKeySequence::Paste)) {
        Paste(QGuiApplication::clipboard()->text());
    } else if (e->matches(QKeySequence::Cut)) {
        Cut();
    } else if (wordBack || e->matches(QKeySequence::DeleteEndOfWord)) {
        // From the selection's anchor to the next word boundary.
        wordBack ? cursorWordBackward(true) : cursorWordForward(true);
        if (hasSelectedText()) DeleteSelection();
    } else if (e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine)) {
        const int from = e->matches(QKeySequence::DeleteEndOfLine) ? cursorPosition() : 0;
        setSelection(from, static_cast<int>(text().size()) - from);
        CopyToClipboard(selectedText());
        DeleteSelection();
    } else if (hasSelectedText() && (e->matches(QKeySequence::Delete) ||
                                     (e->key() == Qt::Key_Backspace && !(e->modifiers() & Qt::ControlModifier)))) {
        DeleteSelection();
    } else if (TypesText(e)) {
        if (Fits(selectionLength() + e->text().size() + EditRecords))
            QLineEdit::keyPressEvent(e);
        else
            ReplaceSelection(e->text());
        return;
    } else {
        if (e->matches(QKeySequence::Delete) || e->key() == Qt::Key_Backspace) Fits(2 + EditRecords);
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
}

void EditWidget::inputMethodEvent(QInputMethodEvent* e) {
    const bool fits = isReadOnly() || Fits(selectionLength() + e->commitString().size() +
                                           std::max(0, e->replacementLength()) + EditRecords);
    QLineEdit::inputMethodEvent(e);
    if (!fits) DropHistory();
}

void EditWidget::mouseReleaseEvent(QMouseEvent* e) {
    // The middle button pastes the selection of the window system where it has one.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (e->button() == Qt::MiddleButton && !isReadOnly() && clipboard->supportsSelection()) {
        const QString clip = clipboard->text(QClipboard::Selection);
        if (!Fits(clip.size() + EditRecords)) {
            deselect();
            ReplaceSelection(clip);
            e->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(e);
}

void EditWidget::dropEvent(QDropEvent* e) {
    // Text dragged from another window goes in where it is dropped.
    if (!isReadOnly() && e->mimeData()->hasText() && e->source() != this) {
        const QString dropped = e->mimeData()->text();
        if (!Fits(dropped.size() + EditRecords)) {
            const int at = cursorPositionAt(e->position().toPoint());
            ReplaceText(at, at, dropped);
            e->acceptProposedAction();
            return;
        }
    }
    QLineEdit::dropEvent(e);
}

void EditWidget::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    // The menu's Cut, Paste and Delete go the way of their keys.
    for (QAction* action : menu->actions()) {
        const QString label = action->text().section(u'\t', 0, 0);
        void (EditWidget::*edit)() = nullptr;
        if (label == QLineEdit::tr("Cu&t")) {
            edit = &EditWidget::Cut;
        } else if (label == QLineEdit::tr("Delete")) {
            edit = &EditWidget::DeleteSelection;
        } else if (label == QLineEdit::tr("&Paste")) {
            action->disconnect(SIGNAL(triggered(bool)));
            connect(action, &QAction::triggered, this, [this] { Paste(QGuiApplication::clipboard()->text()); });
            continue;
        } else {
            continue;
        }
        action->disconnect(SIGNAL(triggered(bool)));
        connect(action, &QAction::triggered, this, edit);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

ButtonWidget::ButtonWidget(TControl* control) : ControlLink(control) {
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

namespace {
bool IsClickKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}
bool HasShiftCtrlAlt(const QKeyEvent* e) {
    return (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}
}  // namespace

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    if (!IsClickKey(event->key())) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!HasShiftCtrlAlt(event)) ControlAccess::UserClick(*Control());
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event) {
    // The press has done all there is to do; the base class would click again.
    if (IsClickKey(event->key())) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

MemoWidget::MemoWidget(TControl* control) : ControlLink(control) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setUndoRedoEnabled(false);
}

int MemoWidget::UpdateEventType() {
    static const int type = QEvent::registerEventType();
    return type;
}

bool MemoWidget::event(QEvent* event) {
    if (event->type() == UpdateEventType()) {
        static_cast<TMemo*>(Control())->UpdateView();
        return true;
    }
    return QPlainTextEdit::event(event);
}

LabelWidget::LabelWidget(TControl* control) : ControlLink(control) {
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) ControlAccess::UserClick(*Control());
}

FormWidget::FormWidget(TControl* control) : ControlLink(control) {
    // Holding the focus itself keeps it off the controls until the user moves it.
    setFocusPolicy(Qt::ClickFocus);
}

void FormWidget::closeEvent(QCloseEvent* event) {
    event->accept();
    if (Application && Application->MainForm() == Control()) Application->Terminate();
}

}  // namespace ui
