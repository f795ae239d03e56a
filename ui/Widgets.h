// Inside the layer only: the Qt widgets behind the controls.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "ui/QtSupport.h"

namespace ui {

// The factory a control hands its base part: the widget needs the application.
template <class W>
QWidget* MakeWidget(const ControlLink& link) {
    EnsureQtApplication();
    return new W(link);
}

class PanelWidget : public QFrame, public ControlLink {
public:
    explicit PanelWidget(const ControlLink& link);
};

// Asks its control to check it on a click or Space, never unchecks itself;
// the group rule is the control's. The whole box is clickable, not only the circle and text.
class RadioWidget : public QRadioButton, public ControlLink {
public:
    explicit RadioWidget(const ControlLink& link);

protected:
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;
};

// Enter or Space without Shift, Ctrl or Alt clicks; there is no default button.
class ButtonWidget : public QPushButton, public ControlLink {
public:
    explicit ButtonWidget(const ControlLink& link);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class MemoWidget : public QPlainTextEdit, public ControlLink {
public:
    explicit MemoWidget(const ControlLink& link);
    static int UpdateEventType();

protected:
    bool event(QEvent* event) override;
};

class LabelWidget : public QLabel, public ControlLink {
public:
    explicit LabelWidget(const ControlLink& link);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

class FormWidget : public QWidget, public ControlLink {
public:
    explicit FormWidget(const ControlLink& link);

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace ui
