/*
 * Sets up the Qt widgets behind the controls and turns user input into TWidgetEvents calls on the
 * control reached through each widget's ControlLink. Radio and push buttons replace Qt's own check
 * and click handling, so the control decides the outcome. The memo answers a registered event
 * type, labels build clicks from press and release, and the form reports its close.
 */
#include "ui/Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {

PanelWidget::PanelWidget(const ControlLink& link) : ControlLink(link) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setFocusPolicy(Qt::NoFocus);
}

RadioWidget::RadioWidget(const ControlLink& link) : ControlLink(link) {
    // Exclusivity is off so Qt never unchecks siblings; the control applies the group rule.
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
}

void RadioWidget::nextCheckState() {
    // Replaces Qt's toggle: an unchecked button only asks its control, and a checked one ignores
    // the click.
    if (!isChecked()) Events().WidgetChecked();
}

bool RadioWidget::hitButton(const QPoint& pos) const { return rect().contains(pos); }

ButtonWidget::ButtonWidget(const ControlLink& link) : ControlLink(link) {
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

namespace {
bool IsClickKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }
bool HasShiftCtrlAlt(const QKeyEvent* e) {
    return (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}
}  // namespace

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    if (!IsClickKey(event->key())) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // Click keys are accepted even with Shift, Ctrl or Alt, so they go no further, but only plain
    // ones click.
    event->accept();
    if (!HasShiftCtrlAlt(event)) Events().WidgetClicked();
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event) {
    // The press has done all there is to do; the base class would click again.
    if (IsClickKey(event->key())) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

MemoWidget::MemoWidget(const ControlLink& link) : ControlLink(link) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setUndoRedoEnabled(false);
}

int MemoWidget::UpdateEventType() {
    // Registered once on first call; every later call returns the same id.
    static const int type = QEvent::registerEventType();
    return type;
}

bool MemoWidget::event(QEvent* event) {
    if (event->type() == UpdateEventType()) {
        Events().WidgetViewDue();
        return true;
    }
    return QPlainTextEdit::event(event);
}

LabelWidget::LabelWidget(const ControlLink& link) : ControlLink(link) {
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the left button pressed and released inside the label; releasing elsewhere
    // only clears the press.
    bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) Events().WidgetClicked();
}

FormWidget::FormWidget(const ControlLink& link) : ControlLink(link) {
    // Holding the focus itself keeps it off the controls until the user moves it.
    setFocusPolicy(Qt::ClickFocus);
}

void FormWidget::closeEvent(QCloseEvent* event) {
    event->accept();
    Events().WidgetClosed();
}

}  // namespace ui
