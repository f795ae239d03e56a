// The main program: its unit table, its body, and what the user sees when
// start-up fails. Kept apart from main() so that tests can run the same steps
// with a unit table and a body of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/UString.h"
#include "rtl/Units.h"

namespace merivan {

// The run-time error's number: its text shows it and the process ends with it.
inline constexpr int RuntimeErrorExitCode = 217;
inline constexpr int ApplicationErrorExitCode = 1;

// Whether the unit table starts with the start-up copy, which writes into
// the user's data folder: tests and benchmarks that must not touch it leave
// it out.
enum class StartUpCopy { Included, LeftOut };

// The program's unit table: the start-up copy unless left out, the framework,
// then pi10m, cHugeInt, DataSet, Talvoren and the program itself.
std::vector<rtl::UnitEntry> ProgramUnits(StartUpCopy copy = StartUpCopy::Included);

// Application.Initialize, Application.CreateForm(TForm1, Form1), Application.Run.
void MainBody();

// Runs what the run-time core runs around a main body: every initialisation,
// the body, the exit procedures, then every finalisation in reverse order.
// Returns the process exit code: 0; RuntimeErrorExitCode when an initialisation
// raised (after its finalisations and the "Error" box; the body never runs);
// ApplicationErrorExitCode when the body raised (after the "Application Error"
// box, the exit procedures and the finalisations).
int RunProgram(rtl::UnitTable& units, const std::function<void()>& body, const std::function<void()>& exitProcedures);

// "Runtime error ", RuntimeErrorExitCode, " at " and the address as 16
// upper-case hexadecimal digits.
rtl::UnicodeString RuntimeErrorText(std::uintptr_t address);

// Where a code address lies: the file name of its module, without folder, and
// the address relative to the module's start. An address in no module counts
// as the executable's, relative to 0.
struct CodeLocation {
    rtl::UnicodeString ModuleName;
    std::uintptr_t Offset;
};
CodeLocation LocateAddress(const void* address);

// The default handler's text: "Exception %s in module %s at %p." with the
// class, module and relative address, a line break, the message and a full
// stop if rtl::EndsWithoutFullStop, and a line break.
rtl::UnicodeString ApplicationErrorText(const rtl::UnicodeString& className, const CodeLocation& where,
                                        const rtl::UnicodeString& message);

}  // namespace merivan
