// Inside the layer only: the connection to Qt.
#pragma once

#include <QString>
#include <cstddef>

#include "rtl/UString.h"
#include "ui/QtStrings.h"
#include "ui/WidgetEvents.h"

class QApplication;
class QWidget;

namespace ui {

class TControl;

// The one QApplication, made on first use with a fixed command line, with
// every thread that Qt will want already started. Raises EWindowSystemError
// when no window system can be reached, EOutOfMemory when Qt's threads could
// not start (then, for good: Qt would wait for them).
QApplication* EnsureQtApplication();
// Destroys it when it exists; the next EnsureQtApplication makes a new one.
void DestroyQtApplication() noexcept;

// Most of Qt does not clean up behind an exception: after a std::bad_alloc
// thrown through it, what it half built may still be registered with it, and
// destroying Qt's objects could crash. Once marked, none is destroyed any
// more: the framework's exit steps leave the forms and the application.
void MarkQtHalfBuilt() noexcept;
bool QtHalfBuilt() noexcept;

// Whether `bytes` more memory could be had now. Qt does not check every one
// of its allocations: what it builds with too little left can crash later.
bool MemoryLeft(std::size_t bytes) noexcept;

// Every widget of a control carries the way back to it.
class ControlLink {
public:
    ControlLink(TControl* control, TWidgetEvents* events) : control_(control), events_(events) {}
    ControlLink(const ControlLink&) = default;
    virtual ~ControlLink() = default;
    TControl* Control() const noexcept { return control_; }
    TWidgetEvents& Events() const noexcept { return *events_; }

private:
    TControl* control_;
    TWidgetEvents* events_;
};

// The control behind a widget, or null for a widget of no control.
TControl* ControlOf(QWidget* widget) noexcept;

}  // namespace ui
