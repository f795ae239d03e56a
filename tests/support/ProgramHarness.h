// The program for the tests and benchmarks of its main window: its own unit
// table without the start-up copy, and the main window built as its body
// builds it.
#pragma once

#include <QTimer>

#include "MerivanMain.h"
#include "Talvoren.h"
#include "WindowHarness.h"

namespace testsupport {

class StartedProgram : public StartedUnits {
public:
    StartedProgram() : StartedUnits(merivan::ProgramUnits(merivan::StartUpCopy::LeftOut)) {}
};

// Recorded with CreateForm, then made and shown by Run, whose loop is ended
// from inside: a loop never run would leave Qt's quit flag set, and a box's
// own loop would then return at once. Form1 once its window is active; null
// when it does not become so.
inline TForm1* BuildMainWindow() {
    ui::Application->CreateForm(Form1);
    QTimer::singleShot(0, [] { ui::Application->Terminate(); });
    ui::Application->Run();
    return Form1 && WaitUntilActive(*Form1) ? Form1 : nullptr;
}

}  // namespace testsupport
