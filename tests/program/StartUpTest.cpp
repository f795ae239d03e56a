// Start-up and shut-down of the program: the order of the steps, and what a
// failing initialisation or main body shows and returns. Boxes are recorded.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GuiTest.h"
#include "MerivanMain.h"
#include "Talvoren.h"
#include "data/DataSet.h"
#include "data/pi10m.h"
#include "rtl/Memory.h"
#include "rtl/SysUtils.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace {

// Ordered record of every step the units, bodies, exit procedures and box recorder note; tests
// compare it with exact sequences, so SetUp and each loop case clear it first.
std::vector<std::string> journal;
void Note(const std::string& entry) { journal.push_back(entry); }

std::string Utf8(const rtl::UnicodeString& s) { return rtl::ToUtf8(s); }

// Formats the value as 16 upper-case hex digits, zero-padded, the form the boxes show; e.g. 0x1A2B
// gives "0000000000001A2B". The 24-byte buffer holds the 16 digits and the terminator.
std::string Hex16(std::uintptr_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIXPTR, v);
    return text;
}

// Records every box instead of showing it, and notes it in the journal.
class RecordedBoxes : public testsupport::BoxRecorder {
public:
    // Every request is kept in the recorder and also noted as "box", so the journal shows where a
    // box came relative to the init, fin and exit steps.
    RecordedBoxes() : BoxRecorder([](const ui::TMessageBoxRequest&) { Note("box"); }) {}
};

// Units whose steps note themselves; `failingUnit` raises in its initialisation.
int failingUnit = -1;
// Set from the raised exception's RaiseAddress just before it is thrown, so a test can rebuild the
// text the box should show.
void* failureAddress = nullptr;
enum class Failure { RtlException, BadAlloc } failure = Failure::RtlException;

template <int I>
void Init() {
    Note("init " + std::to_string(I));
    if (I != failingUnit) return;
    if (failure == Failure::BadAlloc) throw std::bad_alloc();
    rtl::EOutOfMemory e;
    failureAddress = e.RaiseAddress();
    throw e;
}
template <int I>
void Fin() {
    Note("fin " + std::to_string(I));
}

// Three units in the order U0, U1, U2; RunProgram initialises them in this order and finalises
// them in reverse.
rtl::UnitTable JournalUnits() {
    return rtl::UnitTable({{"U0", Init<0>, Fin<0>}, {"U1", Init<1>, Fin<1>}, {"U2", Init<2>, Fin<2>}});
}

class StartUp : public ::testing::Test {
protected:
    // The globals outlive each test, so a failing unit or failure kind left by an earlier test is
    // reset here.
    void SetUp() override {
        journal.clear();
        failingUnit = -1;
        failure = Failure::RtlException;
    }
    static void ExitProcedures() { Note("exit"); }
};

// The body runs between the last init and the exit procedure, and the fins come in reverse order
// of the inits; no box is raised on success.
TEST_F(StartUp, InitialisesRunsTheBodyThenExitsAndFinalisesInReverse) {
    RecordedBoxes boxes;
    rtl::UnitTable units = JournalUnits();
    const int code = merivan::RunProgram(
        units, [] { Note("body"); }, ExitProcedures);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"init 0", "init 1", "init 2", "body", "exit", "fin 2", "fin 1", "fin 0"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

// Failing unit k: units 0..k are initialised, then finalised in reverse, the failing one included,
// and only then the box appears. For k = 1 that gives init 0, init 1, fin 1, fin 0, box.
TEST_F(StartUp, FailingInitialisationFinalisesThenShowsRuntimeError217) {
    const struct {
        int failing;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"init 0", "fin 0", "box"}},
        {1, {"init 0", "init 1", "fin 1", "fin 0", "box"}},
        {2, {"init 0", "init 1", "init 2", "fin 2", "fin 1", "fin 0", "box"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("failing unit " + std::to_string(c.failing));
        journal.clear();
        failingUnit = c.failing;
        // Built anew for each case, so the size check sees only this case's box.
        RecordedBoxes boxes;
        rtl::UnitTable units = JournalUnits();
        const int code = merivan::RunProgram(
            units, [] { Note("body"); }, ExitProcedures);
        EXPECT_EQ(code, 217);
        // The body never runs, so no window, and no exit procedure either.
        EXPECT_EQ(journal, c.expected);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const ui::TMessageBoxRequest& box = boxes.boxes[0];
        EXPECT_EQ(Utf8(box.Caption), "Error");
        EXPECT_EQ(box.Icon, ui::TMessageIcon::None);
        EXPECT_EQ(box.Owner, nullptr);
        EXPECT_EQ(box.Buttons, ui::TMessageButtons::OK);
        // For an initialisation failure the raw raise address is shown, not an offset into a
        // module.
        EXPECT_EQ(Utf8(box.Text), "Runtime error 217 at " + Hex16(reinterpret_cast<std::uintptr_t>(failureAddress)));
        EXPECT_NE(failureAddress, nullptr);
    }
}

// std::bad_alloc has no raise address, so the runtime error text shows sixteen zeros.
TEST_F(StartUp, InitialisationFailingWithoutRaiseAddressShowsZero) {
    failingUnit = 1;
    failure = Failure::BadAlloc;
    RecordedBoxes boxes;
    rtl::UnitTable units = JournalUnits();
    EXPECT_EQ(merivan::RunProgram(
                  units, [] { Note("body"); }, ExitProcedures),
              217);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes.boxes[0].Text), "Runtime error 217 at 0000000000000000");
}

// The start of a module's image, read from the process's own mappings.
std::uintptr_t ModuleBase(const std::function<bool(const std::string& path)>& isModule) {
    // Each line of the mappings file gives a start-end range in hex and, for file-backed mappings,
    // a path beginning at the first '/'. The lowest start among the matching lines is taken as the
    // module's base; if nothing matches, UINTPTR_MAX is returned.
    std::ifstream maps("/proc/self/maps");
    std::uintptr_t lowest = UINTPTR_MAX;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        // Mappings without a path, such as anonymous memory or [heap], have no '/' and are
        // skipped.
        if (slash == std::string::npos || !isModule(line.substr(slash))) continue;
        lowest = std::min<std::uintptr_t>(lowest, std::stoull(line.substr(0, line.find('-')), nullptr, 16));
    }
    return lowest;
}
std::uintptr_t ExecutableBase() {
    // The full resolved path is compared, so a library with a similar name does not match.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    return ModuleBase([&](const std::string& path) { return path == exe; });
}

// Only the file name, as the exception reports print it after "in module".
std::string ExecutableName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

// Memory that runs out where only std::terminate sees it (a thread, Qt's
// among them, ends the process on any exception) gets the report of the
// stage the program is in, on stderr, and that stage's exit code; any other
// termination stays as it was.
void ShortageInAThread() {
    // The exception escapes the thread function, so std::terminate is called and join never
    // returns normally.
    std::thread([] { throw std::bad_alloc(); }).join();
}
void OurShortageInAThread() {
    // Unlike std::bad_alloc, the program's own raise carries an address, which the third
    // expectation matches as any 16 hex digits.
    std::thread([] { rtl::RaiseOutOfMemory(); }).join();
}

TEST(StartUpDeath, ShortageThatOnlyTerminateSeesEndsWithItsStagesReport) {
    // With this style gtest runs the death statement in a child process that executes the test
    // binary again, so the thread created in the statement starts from a fresh state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string module = ExecutableName();
    // One unit with no finaliser; exiting with RunProgram's code lets EXPECT_EXIT see what the
    // program returned.
    const auto run = [](void (*init)(), void (*body)()) {
        rtl::UnitTable units({{"U", init, nullptr}});
        std::exit(merivan::RunProgram(units, body, nullptr));
    };
    // The shortage during initialisation gives the stage-one report, with code 217 and a zero
    // address because bad_alloc has none.
    EXPECT_EXIT(run(ShortageInAThread, [] {}), testing::ExitedWithCode(217), "^Runtime error 217 at 0{16}\n$");
    // The same shortage in the body gives the exception report and code 1, naming the executable
    // as the module.
    EXPECT_EXIT(run(nullptr, ShortageInAThread), testing::ExitedWithCode(1),
                "^Exception std::bad_alloc in module " + module + " at 0{16}\\.\nOut of memory\\.\n$");
    EXPECT_EXIT(run(nullptr, OurShortageInAThread), testing::ExitedWithCode(1),
                "^Exception EOutOfMemory in module " + module + " at [0-9A-F]{16}\\.\nOut of memory\\.\n$");
    // Reported once: a shortage while the program ends after its report adds
    // nothing. With no window system the report is on stderr.
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            rtl::UnitTable units({{"U", [] { rtl::RaiseOutOfMemory(); }, nullptr}});
            merivan::RunProgram(
                units, [] {}, nullptr);
            ShortageInAThread();
        },
        testing::ExitedWithCode(217), "^Runtime error 217 at [0-9A-F]{16}\n$");
    // An exception other than a memory shortage keeps the standard library's own terminate
    // message.
    EXPECT_DEATH(run(nullptr, [] { std::thread([] { throw std::runtime_error("other"); }).join(); }),
                 "terminate called after throwing an instance of 'std::runtime_error'");
}

// noinline keeps the raise in this function of the executable, whose address the box reports as an
// offset from the executable's base.
__attribute__((noinline)) void RaiseConvertError(const rtl::UnicodeString& message) {
    rtl::EConvertError e(message);
    failureAddress = e.RaiseAddress();
    throw e;
}

// The shown message gets a full stop appended unless it already ends in one: "Ends with a bang!"
// becomes "Ends with a bang!.", and an empty message stays empty. The umlaut case checks that
// UTF-8 text passes through unchanged.
TEST_F(StartUp, BodyFailureShowsApplicationErrorThenExitsAndFinalises) {
    const struct {
        const char16_t* message;
        const char* shown;
    } cases[] = {
        {u"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {u"Ends with a full stop.", "Ends with a full stop."},
        {u"Ends with a bang!", "Ends with a bang!."},
        {u"", ""},
        {u"Gr\u00FC\u00DFe", "Gr\u00FC\u00DFe."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        journal.clear();
        RecordedBoxes boxes;
        rtl::UnitTable units = JournalUnits();
        // Captured by reference in the body, so it must outlive RunProgram; it does, since it
        // lives for the whole loop iteration.
        const rtl::UnicodeString message(c.message);
        const int code = merivan::RunProgram(
            units,
            [&] {
                Note("body");
                RaiseConvertError(message);
            },
            ExitProcedures);
        // A failure in the body returns 1, not the 217 of a failing initialisation.
        EXPECT_EQ(code, 1);
        // Shown while the units are initialised; the normal halt follows.
        EXPECT_EQ(journal, (std::vector<std::string>{"init 0", "init 1", "init 2", "body", "box", "exit", "fin 2",
                                                     "fin 1", "fin 0"}));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const ui::TMessageBoxRequest& box = boxes.boxes[0];
        EXPECT_EQ(Utf8(box.Caption), "Application Error");
        EXPECT_EQ(box.Icon, ui::TMessageIcon::Error);
        EXPECT_EQ(box.Owner, nullptr);
        EXPECT_EQ(box.Buttons, ui::TMessageButtons::OK);
        EXPECT_EQ(box.Modality, ui::TMessageModality::TaskModal);
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(failureAddress) - ExecutableBase();
        EXPECT_EQ(Utf8(box.Text), "Exception EConvertError in module " + ExecutableName() + " at " + Hex16(offset) +
                                      ".\n" + std::string(c.shown) + "\n");
    }
}

// Exceptions from outside the program's own hierarchy are named by their C++ class, show a zero
// address, and take the message with a full stop appended.
TEST_F(StartUp, BodyFailureOfAForeignExceptionNamesItsClass) {
    const struct {
        std::function<void()> raise;
        const char* shown;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "std::bad_alloc in module @ at 0000000000000000.\nOut of memory.\n"},
        {[] { throw std::runtime_error("boom"); }, "std::runtime_error in module @ at 0000000000000000.\nboom.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        RecordedBoxes boxes;
        rtl::UnitTable units = JournalUnits();
        EXPECT_EQ(merivan::RunProgram(units, c.raise, ExitProcedures), 1);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        std::string shown = c.shown;
        // The executable's name is only known at run time, so '@' marks its place in each expected
        // text.
        shown.replace(shown.find('@'), 1, ExecutableName());
        EXPECT_EQ(Utf8(boxes.boxes[0].Text), "Exception " + shown);
    }
}

TEST(LocateAddress, NamesTheLibraryThatHoldsTheAddress) {
    // qVersion lies inside QtCore, so its address must be located in that library and not in the
    // executable.
    const void* inQt = reinterpret_cast<const void*>(&qVersion);
    const merivan::CodeLocation where = merivan::LocateAddress(inQt);
    EXPECT_TRUE(Utf8(where.ModuleName).starts_with("libQt6Core.so")) << Utf8(where.ModuleName);
    // The expected offset is the address minus the lowest mapping whose file name starts with the
    // library's name; this allows for version suffixes after ".so".
    EXPECT_EQ(where.Offset, reinterpret_cast<std::uintptr_t>(inQt) - ModuleBase([](const std::string& path) {
                                return std::filesystem::path(path).filename().string().starts_with("libQt6Core.so");
                            }));
}

// The form class of a window whose definition was never compiled in.
class TMissingForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    // A function-local static, built once on first use, registers the class under the name the
    // error text is expected to mention.
    static const ui::TFormClass& ClassInfo() {
        static const ui::TFormClassOf<TMissingForm> info("TMissingForm");
        return info;
    }
};
// CreateForm is handed this pointer; after the failure it must still be null.
TMissingForm* MissingForm = nullptr;

class WithWindowSystem : public StartUp {
protected:
    // The 0 argument keeps a platform already chosen in the environment; otherwise Qt runs
    // offscreen, without a display.
    static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
};

TEST_F(WithWindowSystem, WindowThatCannotBeBuiltShowsApplicationErrorAndExits1) {
    RecordedBoxes boxes;
    // The Forms unit's init and fin do not write to the journal, so only U1's steps appear there.
    rtl::UnitTable units({{"Forms", ui::Initialization, ui::Finalization}, {"U1", Init<1>, Fin<1>}});
    const int code = merivan::RunProgram(
        units,
        [] {
            ui::Application->Initialize();
            // Fails with EResNotFound, so neither Run nor the "after Run" note is reached.
            ui::Application->CreateForm(MissingForm);
            ui::Application->Run();
            Note("after Run");
        },
        [] {
            Note("exit");
            // Tearing the application down in the exit procedure is what leaves ui::Application
            // null after RunProgram.
            ui::DoneApplication();
        });
    EXPECT_EQ(code, 1);
    // The box comes after U1 is initialised and before the exit procedure, with U1 finalised last.
    EXPECT_EQ(journal, (std::vector<std::string>{"init 1", "box", "exit", "fin 1"}));
    EXPECT_EQ(MissingForm, nullptr);
    EXPECT_EQ(ui::Application, nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The address is the framework's raise point, which this test cannot know.
    const std::string text = Utf8(boxes.boxes[0].Text);
    const std::string head = "Exception EResNotFound in module " + ExecutableName() + " at ";
    ASSERT_TRUE(text.starts_with(head)) << text;
    // The 16 characters after the head must all be upper-case hex digits, followed by ".\n".
    const std::string address = text.substr(head.size(), 16);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
    EXPECT_EQ(text.substr(head.size() + 16, 2), ".\n") << text;
    EXPECT_NE(text.find("TMissingForm", head.size()), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(".\n")) << text;
}

TEST(ProgramUnits, StartUpCopyFirstUnlessLeftOutThenFrameworkThenTheProgramsOwn) {
    const auto names = [](const std::vector<rtl::UnitEntry>& units) {
        std::vector<std::string> out;
        for (const rtl::UnitEntry& u : units) out.push_back(u.Name);
        return out;
    };
    // The program's own units in their required order; the framework's Forms comes before the
    // table units.
    const std::vector<std::string> own = {"Forms", "pi10m", "cHugeInt", "DataSet", "Talvoren", "Merivan"};
    std::vector<std::string> all = own;
    all.insert(all.begin(), "StartUpCopy");
    EXPECT_EQ(names(merivan::ProgramUnits()), all);
    EXPECT_EQ(names(merivan::ProgramUnits(merivan::StartUpCopy::LeftOut)), own);
}

// The real program in this process: tables full before the window shows,
// the window destroyed before they are released, exit code 0 on closing.
TEST_F(WithWindowSystem, RealProgramShowsItsWindowOnFullTablesAndClosesCleanly) {
    RecordedBoxes boxes;
    // No StartUp folder lies beside the test; the copy must not find one elsewhere.
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "StartUp"));
    rtl::UnitTable units(merivan::ProgramUnits());
    bool shownOnFullTables = false, destroyedBeforeRelease = false;
    QWidget* window = nullptr;
    const int code = merivan::RunProgram(
        units,
        [&] {
            ui::Application->Initialize();
            ui::Application->CreateForm(Form1);
            // A zero-time single shot fires once the event loop runs, after the window is shown;
            // Close then ends Run.
            QTimer::singleShot(0, [&] {
                ASSERT_NE(Form1, nullptr);
                window = Form1->Widget();
                // Spot checks at high indices of each table, with a fixed length expected for one
                // pi1 entry, show the tables were filled before the window showed.
                shownOnFullTables = Form1->Visible() && DataSet::zz1[31102].Length() > 0 &&
                                    DataSet::zz3[12827].Length() > 0 && pi10m::pi1[3922].Length() == 146;
                Form1->Close();
            });
            ui::Application->Run();
        },
        [&] {
            // A QPointer becomes null when its widget is destroyed, so isNull after
            // DoneApplication proves the window is gone while the tables, read next, still hold
            // their data.
            QPointer<QWidget> watched(window);
            ui::DoneApplication();
            destroyedBeforeRelease =
                watched.isNull() && Form1 == nullptr && DataSet::zz1[1].Length() > 0 && pi10m::pi1[1].Length() == 255;
        });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(shownOnFullTables);
    EXPECT_TRUE(destroyedBeforeRelease);
    // After RunProgram returns, finalisation has emptied both the first and the last checked
    // entries.
    EXPECT_TRUE(DataSet::zz1[1].IsEmpty());
    EXPECT_TRUE(DataSet::zz1[31102].IsEmpty());
    EXPECT_TRUE(pi10m::pi1[1].IsEmpty());
}

// The real program in this process with the memory manager failing from a
// chosen request on, or at that one request alone: in a table fill, while the
// window is built, or in a lookup. Each path ends as its failure gives: exit
// 217, exit 1, or the error box with the window going on; a report whose box
// cannot be built goes to stderr; and nothing is left held.
namespace TestHeap = rtl::TestHeap;

// Index 0 is written after Forms, 1 after pi10m, 2 after DataSet, 3 after the last unit, and 4
// when the window has shown.
long marks[5];  // requests seen at the phase boundaries of a dry run
template <int I>
void Mark() {
    marks[I] = TestHeap::Requests();
}

enum class Phase { Fill, Window, Lookup };

// What one run of the real program leaves behind, for comparison with what each failure should
// give.
struct Session {
    int code = -1;
    std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    std::string stderrText;
    long lookupRequests = 0;   // of the first lookup
    std::string secondLookup;  // the verse entry the next lookup showed
    long heldAfter = 0;        // live blocks after the program, less before
};

// Starts the program; once its window shows, makes a "Pi Position" lookup of
// 300 digits with `lookupFailure` armed (k = 0: none), then a verse lookup,
// then closes the window.
Session RunRealProgram(rtl::UnitTable& units, long lookupFailure, TestHeap::Mode mode) {
    Session run;
    const long before = TestHeap::LiveBlocks();
    // Kept in an optional so the recorder can be destroyed before live blocks are counted at the
    // end.
    std::optional<RecordedBoxes> boxes(std::in_place);
    // Reports whose box could not be built go to stderr, so it is captured for the whole run.
    testing::internal::CaptureStderr();
    run.code = merivan::RunProgram(
        units,
        [&] {
            ui::Application->Initialize();
            QTimer::singleShot(0, [&] {
                // Records the request count once the window is up, then disarms so the clicks and
                // typing before the lookup cannot fail.
                Mark<4>();
                TestHeap::Disarm();
                ASSERT_NE(Form1, nullptr);
                ASSERT_NO_FATAL_FAILURE(guitest::ShowAndActivate(*Form1));
                guitest::ClickControl(*Form1, *Form1->PiPosition);
                guitest::ClickControl(*Form1, *Form1->Edit1);
                guitest::Type(*Form1, "300");
                // The failure is armed only around the Button1 click of the first lookup, and
                // lookupRequests is read before disarming; with lookupFailure 0 nothing is armed.
                TestHeap::Fail(lookupFailure, mode);
                guitest::ClickControl(*Form1, *Form1->Button1);
                run.lookupRequests = TestHeap::Requests();
                TestHeap::Disarm();
                // Runs with the heap disarmed; its third memo line shows whether the window still
                // works after a failed first lookup.
                guitest::ClickControl(*Form1, *Form1->Verse);
                guitest::ClickControl(*Form1, *Form1->Button1);
                const ui::TStrings& lines = Form1->Memo1->Lines();
                if (lines.Count() > 2) run.secondLookup = guitest::Utf8(lines[2]);
                Form1->Close();
            });
            // The program's own main body runs the event loop; by the time the timer fires, Form1
            // must exist.
            merivan::MainBody();
        },
        ui::DoneApplication);
    // Disarms here too, so a FromThen failure cannot reach the teardown of the test's own objects.
    TestHeap::Disarm();
    run.stderrText = testing::internal::GetCapturedStderr();
    for (const ui::TMessageBoxRequest& box : boxes->boxes) run.boxes.emplace_back(Utf8(box.Caption), Utf8(box.Text));
    boxes.reset();
    // Any nonzero difference means blocks were still held after the program ended.
    run.heldAfter = TestHeap::LiveBlocks() - before;
    return run;
}

TEST_F(WithWindowSystem, MemoryRunningOutEndsEveryPathAsItsFailureGives) {
    const std::string verse300 = "Book:Verse referrence is: Gen 12:1";
    // A dry run with marks between the units finds where each phase's
    // requests lie; the runs below use the program's own unit table.
    std::vector<rtl::UnitEntry> marked = merivan::ProgramUnits();
    // Insertions go from the highest index down, so earlier indices stay valid. In StartUpCopy,
    // Forms, pi10m, cHugeInt, DataSet, Talvoren, Merivan, index 5 falls after DataSet; then 3
    // falls after pi10m; then 2 after Forms.
    marked.insert(marked.begin() + 5, {"mark 2", Mark<2>, nullptr});  // after DataSet
    marked.insert(marked.begin() + 3, {"mark 1", Mark<1>, nullptr});  // after pi10m
    marked.insert(marked.begin() + 2, {"mark 0", Mark<0>, nullptr});  // after Forms
    marked.push_back({"mark 3", Mark<3>, nullptr});                   // all done
    // With k = 0 no failure is armed, so the dry run passes through every phase.
    TestHeap::Fail(0);
    rtl::UnitTable dry(marked);
    const Session clean = RunRealProgram(dry, 0, TestHeap::Mode::Once);
    ASSERT_EQ(clean.code, 0);
    ASSERT_EQ(clean.secondLookup, verse300);
    EXPECT_EQ(clean.heldAfter, 0);
    // marks[0] is the count where pi10m begins, marks[1] where cHugeInt and DataSet begin,
    // marks[2] where every table is full, and marks[4] where the window has shown.
    const long pi = marks[0], dataSet = marks[1], filled = marks[2], windowShown = marks[4];
    ASSERT_EQ(dataSet - pi, 3922) << "one request per pi1 element";
    ASSERT_GT(filled - dataSet, 33000) << "one request per non-empty verse piece";
    ASSERT_GT(windowShown, filled + 2) << "building the window asks for memory";
    const long lookup = clean.lookupRequests;
    ASSERT_GT(lookup, 10);

    // Each case picks a request inside one phase's range from the dry run. If pi were 100 and
    // dataSet 4022, the second case would fail every request from 2061 on.
    const struct {
        Phase phase;
        long k;
        TestHeap::Mode mode;
    } cases[] = {
        {Phase::Fill, pi + 1, TestHeap::Mode::Once},
        {Phase::Fill, (pi + dataSet) / 2, TestHeap::Mode::FromThen},
        {Phase::Fill, dataSet + 1, TestHeap::Mode::FromThen},
        {Phase::Fill, (dataSet + filled) / 2, TestHeap::Mode::Once},
        {Phase::Fill, filled, TestHeap::Mode::FromThen},
        {Phase::Window, filled + 1, TestHeap::Mode::FromThen},
        {Phase::Window, (filled + windowShown) / 2, TestHeap::Mode::Once},
        {Phase::Window, (filled + windowShown) / 2, TestHeap::Mode::FromThen},
        {Phase::Window, windowShown, TestHeap::Mode::Once},
        {Phase::Lookup, 1, TestHeap::Mode::FromThen},
        {Phase::Lookup, lookup / 2, TestHeap::Mode::Once},
        {Phase::Lookup, lookup / 2, TestHeap::Mode::FromThen},
        {Phase::Lookup, lookup, TestHeap::Mode::Once},
    };
    const char* const phaseNames[] = {"fill", "window", "lookup"};
    for (const auto& c : cases) {
        // Once fails a single request, so the report can still build its box; FromThen fails every
        // later request too, so no box can be built and the report goes to stderr.
        const bool once = c.mode == TestHeap::Mode::Once;
        SCOPED_TRACE(std::string(phaseNames[static_cast<int>(c.phase)]) + ", request " + std::to_string(c.k) +
                     (once ? " alone" : " and on"));
        rtl::UnitTable units(merivan::ProgramUnits());
        // Fill and window failures are armed before the program starts; a lookup failure is passed
        // in and armed only around the lookup's click.
        if (c.phase != Phase::Lookup) TestHeap::Fail(c.k, c.mode);
        const Session run = RunRealProgram(units, c.phase == Phase::Lookup ? c.k : 0, c.mode);
        // Whatever the path, no blocks stay held, the tables are released and the form pointer is
        // cleared.
        EXPECT_EQ(run.heldAfter, 0) << "blocks were kept";
        EXPECT_TRUE(DataSet::zz1[1].IsEmpty() && pi10m::pi1[1].IsEmpty());
        EXPECT_EQ(Form1, nullptr);
        // A report that had no memory for its box is on stderr.
        const size_t boxes = once ? 1 : 0;
        switch (c.phase) {
            case Phase::Fill:
                // A shortage while the units initialise gives runtime error 217, as any failing
                // initialisation does.
                EXPECT_EQ(run.code, 217);
                ASSERT_EQ(run.boxes.size(), boxes);
                if (once) {
                    EXPECT_EQ(run.boxes[0].first, "Error");
                    EXPECT_TRUE(run.boxes[0].second.starts_with("Runtime error 217 at ")) << run.boxes[0].second;
                } else {
                    EXPECT_NE(run.stderrText.find("Runtime error 217 at "), std::string::npos) << run.stderrText;
                }
                break;
            case Phase::Window: {
                // A shortage while the window is built is a body failure: exit code 1 and an
                // EOutOfMemory report.
                EXPECT_EQ(run.code, 1);
                ASSERT_EQ(run.boxes.size(), boxes);
                const std::string text = once ? run.boxes[0].second : run.stderrText;
                EXPECT_NE(text.find("Exception EOutOfMemory in module " + ExecutableName() + " at "), std::string::npos)
                    << text;
                EXPECT_NE(text.find(".\nOut of memory.\n"), std::string::npos) << text;
                break;
            }
            case Phase::Lookup:
                // A shortage in a lookup is reported inside the running program, with no module or
                // address line, and the run still ends with 0.
                EXPECT_EQ(run.code, 0);
                ASSERT_EQ(run.boxes.size(), boxes);
                if (once) {
                    EXPECT_EQ(run.boxes[0].first, "Error");
                    EXPECT_EQ(run.boxes[0].second, "Out of memory.");
                } else {
                    EXPECT_NE(run.stderrText.find("Out of memory.\n"), std::string::npos) << run.stderrText;
                }
                // The window went on: the next lookup shows its verse.
                EXPECT_EQ(run.secondLookup, verse300);
                break;
        }
    }
}

}  // namespace
