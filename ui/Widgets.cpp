#include "ui/Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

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
