// What the benchmarks of the main window share: the units set up in the
// program's order on Qt's offscreen platform, the window built as the program
// builds it, and the heap in use.
#pragma once

#include <QTest>
#include <QTimer>
#include <QWindow>
#include <malloc.h>

#include <cstdlib>

#include "Talvoren.h"
#include "data/DataSet.h"
#include "data/pi10m.h"

namespace windowbench {

// The framework, pi10m and DataSet for its lifetime, ended in reverse.
class ProgramUnits {
public:
    ProgramUnits() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui::Initialization();
        pi10m::Initialization();
        DataSet::Initialization();
        ui::Application->Initialize();
    }
    ~ProgramUnits() {
        ui::DoneApplication();
        DataSet::Finalization();
        pi10m::Finalization();
        ui::Finalization();
    }
    ProgramUnits(const ProgramUnits&) = delete;
    ProgramUnits& operator=(const ProgramUnits&) = delete;
};

// The main window, shown and active.
inline TForm1* BuildMainWindow() {
    ui::Application->CreateForm(Form1);
    // Ended from inside its loop: a loop never run would leave Qt's quit flag
    // set, and a box's own loop would return at once.
    QTimer::singleShot(0, [] { ui::Application->Terminate(); });
    ui::Application->Run();
    QWindow* w = Form1->Widget()->windowHandle();
    if (!QTest::qWaitForWindowExposed(w) || !QTest::qWaitForWindowActive(w)) std::abort();
    return Form1;
}

inline long HeapInUseKiB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

}  // namespace windowbench
