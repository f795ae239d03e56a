// What the GUI tests share: units started once per process, a recorder in
// place of the message box, and real mouse and key input sent through the
// top-level window so that Qt routes it by position and focus.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BoxRecorder.h"
#include "WindowHarness.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace guitest {

inline std::string Utf8(const rtl::UnicodeString& s) { return rtl::ToUtf8(s); }

using testsupport::BoxRecorder;

// The real boxes while it lives: calls `inside` with the box once it is open,
// from the box's own loop; a box still open 10 s later is closed and the test
// fails.
class WhileBoxOpen {
public:
    explicit WhileBoxOpen(std::function<void(QMessageBox&)> inside) : inside_(std::move(inside)) {
        previous_ = ui::SetMessageBoxHook({});
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (!called_) {
                called_ = true;
                inside_(*box);
            } else if (++ticks_ > 1000) {
                ADD_FAILURE() << "the box is still open";
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start(10);
    }
    ~WhileBoxOpen() { ui::SetMessageBoxHook(std::move(previous_)); }
    bool Called() const { return called_; }

private:
    std::function<void(QMessageBox&)> inside_;
    ui::TMessageBoxHook previous_;
    QTimer timer_;
    bool called_ = false;
    int ticks_ = 0;
};

// The units of a StartedUnits class, started for the whole test program.
template <class Started>
class UnitsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { started_.emplace(); }
    void TearDown() override { started_.reset(); }

private:
    std::optional<Started> started_;
};
using FrameworkEnvironment = UnitsEnvironment<testsupport::StartedFramework>;

// Top-left corner of a control in its window's client area.
inline QPoint WindowPos(const ui::TControl& c) { return c.Widget()->mapTo(c.Widget()->window(), QPoint(0, 0)); }

inline QWindow* WindowOf(const ui::TControl& c) { return c.Widget()->window()->windowHandle(); }

// Shows the form and waits until the window system has made it active.
inline void ShowAndActivate(ui::TForm& form) {
    form.Show();
    ASSERT_TRUE(testsupport::WaitUntilActive(form)) << "the window was not shown and made active";
}

// Mouse input at a point of the window's client area.
inline void Click(ui::TForm& form, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(form.Widget()->windowHandle(), button, mods, at);
}
inline void DoubleClick(ui::TForm& form, QPoint at) {
    QTest::mouseDClick(form.Widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}
// The centre of a control, in window coordinates.
inline QPoint Centre(const ui::TControl& c) { return WindowPos(c) + QPoint(c.Width() / 2, c.Height() / 2); }
inline void ClickControl(ui::TForm& form, const ui::TControl& c, Qt::MouseButton button = Qt::LeftButton) {
    Click(form, Centre(c), button);
}

inline void Key(ui::TForm& form, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(form.Widget()->windowHandle(), key, mods);
}
inline void Type(ui::TForm& form, const QString& text) {
    for (QChar ch : text) QTest::keyClick(form.Widget()->windowHandle(), ch.toLatin1());
}

}  // namespace guitest
