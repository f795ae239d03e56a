// What the tests and benchmarks that drive windows start from: units started
// from a table as the program starts them, for the lifetime of an object, and
// a window waited for until it is active.
#pragma once

#include <QTest>
#include <QWindow>
#include <utility>
#include <vector>

#include "rtl/Units.h"
#include "ui/Application.h"

namespace testsupport {

// rtl::UnitTable's initialisations, then Application's own as the program's
// body begins; at the end the framework's exit procedure, then the
// finalisations in reverse order. The table must hold the framework unit.
class StartedUnits {
public:
    explicit StartedUnits(std::vector<rtl::UnitEntry> units) : table_(std::move(units)) {
        table_.InitializeAll();
        ui::Application->Initialize();
    }
    ~StartedUnits() {
        ui::DoneApplication();
        table_.FinalizeAll();
    }
    StartedUnits(const StartedUnits&) = delete;
    StartedUnits& operator=(const StartedUnits&) = delete;

private:
    rtl::UnitTable table_;
};

// The framework unit alone, for forms of a test's own.
class StartedFramework : public StartedUnits {
public:
    StartedFramework() : StartedUnits({{"Forms", ui::Initialization, ui::Finalization}}) {}
};

// Waits until the window system has shown the form's window and made it
// active; false when it does not within QTest's time.
inline bool WaitUntilActive(ui::TForm& form) {
    QWindow* w = form.Widget()->windowHandle();
    return w && QTest::qWaitForWindowExposed(w) && QTest::qWaitForWindowActive(w);
}

}  // namespace testsupport
