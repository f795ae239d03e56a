// What passes up through the layer without a lower file knowing a higher
// one: a widget's news for its control, and exceptions for the application.
// No Qt here.
#pragma once

namespace ui {

class TObject;

// What a control's widget tells its control of the user's doings; the
// controls, a layer above, answer. Each does nothing unless overridden.
class TWidgetEvents {
public:
    virtual void WidgetClicked() {}  // a click, or a key that clicks
    virtual void WidgetChecked() {}  // the user asks a radio button to be checked
    virtual void WidgetViewDue() {}  // an update posted to the widget arrives
    virtual void WidgetClosed() {}   // the window was closed

protected:
    ~TWidgetEvents() = default;
};

// An exception that leaves an event handler is reported by the application
// object, two layers up: the Forms unit installs its report here while it is
// initialised. Without one nothing is shown. Called inside a catch block.
using TExceptionReport = void (*)(TObject* sender) noexcept;
void SetExceptionReport(TExceptionReport report) noexcept;
void ReportException(TObject* sender) noexcept;

}  // namespace ui
