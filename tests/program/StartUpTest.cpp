// Start-up and shut-down of the program: the order of the steps, and what a
// failing initialisation or main body shows and returns. Boxes are recorded.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <QWidget>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "MerivanMain.h"
#include "Talvoren.h"
#include "data/DataSet.h"
#include "data/pi10m.h"
#include "rtl/SysUtils.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace {

std::vector<std::string> journal;
void Note(const std::string& entry) { journal.push_back(entry); }

std::string Utf8(const rtl::UnicodeString& s) { return rtl::ToUtf8(s); }

std::string Hex16(std::uintptr_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIXPTR, v);
    return text;
}

// Records every box instead of showing it, and notes it in the journal.
class RecordedBoxes {
public:
    RecordedBoxes() {
        previous_ = ui::SetMessageBoxHook([this](const ui::TMessageBoxRequest& r) {
            boxes.push_back(r);
            Note("box");
            return ui::mrOk;
        });
    }
    ~RecordedBoxes() { ui::SetMessageBoxHook(std::move(previous_)); }
    std::vector<ui::TMessageBoxRequest> boxes;

private:
    ui::TMessageBoxHook previous_;
};

// Units whose steps note themselves; `failingUnit` raises in its initialisation.
int failingUnit = -1;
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

rtl::UnitTable JournalUnits() {
    return rtl::UnitTable({{"U0", Init<0>, Fin<0>}, {"U1", Init<1>, Fin<1>}, {"U2", Init<2>, Fin<2>}});
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        failingUnit = -1;
        failure = Failure::RtlException;
    }
    static void ExitProcedures() { Note("exit"); }
};

TEST_F(StartUp, InitialisesRunsTheBodyThenExitsAndFinalisesInReverse) {
    RecordedBoxes boxes;
    rtl::UnitTable units = JournalUnits();
    const int code = merivan::RunProgram(units, [] { Note("body"); }, ExitProcedures);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"init 0", "init 1", "init 2", "body", "exit", "fin 2", "fin 1",
                                                 "fin 0"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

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
        RecordedBoxes boxes;
        rtl::UnitTable units = JournalUnits();
        const int code = merivan::RunProgram(units, [] { Note("body"); }, ExitProcedures);
        EXPECT_EQ(code, 217);
        // The body never runs, so no window, and no exit procedure either.
        EXPECT_EQ(journal, c.expected);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const ui::TMessageBoxRequest& box = boxes.boxes[0];
        EXPECT_EQ(Utf8(box.Caption), "Error");
        EXPECT_EQ(box.Icon, ui::TMessageIcon::None);
        EXPECT_EQ(box.Owner, nullptr);
        EXPECT_EQ(box.Buttons, ui::TMessageButtons::OK);
        EXPECT_EQ(Utf8(box.Text), "Runtime error 217 at " + Hex16(reinterpret_cast<std::uintptr_t>(failureAddress)));
        EXPECT_NE(failureAddress, nullptr);
    }
}

TEST_F(StartUp, InitialisationFailingWithoutRaiseAddressShowsZero) {
    failingUnit = 1;
    failure = Failure::BadAlloc;
    RecordedBoxes boxes;
    rtl::UnitTable units = JournalUnits();
    EXPECT_EQ(merivan::RunProgram(units, [] { Note("body"); }, ExitProcedures), 217);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes.boxes[0].Text), "Runtime error 217 at 0000000000000000");
}

// The start of a module's image, read from the process's own mappings.
std::uintptr_t ModuleBase(const std::function<bool(const std::string& path)>& isModule) {
    std::ifstream maps("/proc/self/maps");
    std::uintptr_t lowest = UINTPTR_MAX;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos || !isModule(line.substr(slash))) continue;
        lowest = std::min<std::uintptr_t>(lowest, std::stoull(line.substr(0, line.find('-')), nullptr, 16));
    }
    return lowest;
}
std::uintptr_t ExecutableBase() {
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    return ModuleBase([&](const std::string& path) { return path == exe; });
}

std::string ExecutableName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

__attribute__((noinline)) void RaiseConvertError(const rtl::UnicodeString& message) {
    rtl::EConvertError e(message);
    failureAddress = e.RaiseAddress();
    throw e;
}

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
        const rtl::UnicodeString message(c.message);
        const int code = merivan::RunProgram(
            units, [&] { Note("body"); RaiseConvertError(message); }, ExitProcedures);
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
        shown.replace(shown.find('@'), 1, ExecutableName());
        EXPECT_EQ(Utf8(boxes.boxes[0].Text), "Exception " + shown);
    }
}

TEST(LocateAddress, NamesTheLibraryThatHoldsTheAddress) {
    const void* inQt = reinterpret_cast<const void*>(&qVersion);
    const merivan::CodeLocation where = merivan::LocateAddress(inQt);
    EXPECT_TRUE(Utf8(where.ModuleName).starts_with("libQt6Core.so")) << Utf8(where.ModuleName);
    EXPECT_EQ(where.Offset, reinterpret_cast<std::uintptr_t>(inQt) - ModuleBase([](const std::string& path) {
                  return std::filesystem::path(path).filename().string().starts_with("libQt6Core.so");
              }));
}

// The form class of a window whose definition was never compiled in.
class TMissingForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo() {
        static const ui::TFormClassOf<TMissingForm> info("TMissingForm");
        return info;
    }
};
TMissingForm* MissingForm = nullptr;

class WithWindowSystem : public StartUp {
protected:
    static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
};

TEST_F(WithWindowSystem, WindowThatCannotBeBuiltShowsApplicationErrorAndExits1) {
    RecordedBoxes boxes;
    rtl::UnitTable units({{"Forms", ui::Initialization, ui::Finalization}, {"U1", Init<1>, Fin<1>}});
    const int code = merivan::RunProgram(
        units,
        [] {
            ui::Application->Initialize();
            ui::Application->CreateForm(MissingForm);
            ui::Application->Run();
            Note("after Run");
        },
        [] {
            Note("exit");
            ui::DoneApplication();
        });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"init 1", "box", "exit", "fin 1"}));
    EXPECT_EQ(MissingForm, nullptr);
    EXPECT_EQ(ui::Application, nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The address is the framework's raise point, which this test cannot know.
    const std::string text = Utf8(boxes.boxes[0].Text);
    const std::string head = "Exception EResNotFound in module " + ExecutableName() + " at ";
    ASSERT_TRUE(text.starts_with(head)) << text;
    const std::string address = text.substr(head.size(), 16);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
    EXPECT_EQ(text.substr(head.size() + 16, 2), ".\n") << text;
    EXPECT_NE(text.find("TMissingForm", head.size()), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(".\n")) << text;
}

TEST(ProgramUnits, StartUpCopyFirstThenFrameworkThenTheProgramsOwn) {
    std::vector<std::string> names;
    for (const rtl::UnitEntry& u : merivan::ProgramUnits()) names.push_back(u.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"StartUpCopy", "Forms", "pi10m", "cHugeInt", "DataSet", "Talvoren",
                                               "Merivan"}));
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
            QTimer::singleShot(0, [&] {
                ASSERT_NE(Form1, nullptr);
                window = Form1->Widget();
                shownOnFullTables = Form1->Visible() && DataSet::zz1[31102].Length() > 0 &&
                                    DataSet::zz3[12827].Length() > 0 && pi10m::pi1[3922].Length() == 146;
                Form1->Close();
            });
            ui::Application->Run();
        },
        [&] {
            QPointer<QWidget> watched(window);
            ui::DoneApplication();
            destroyedBeforeRelease = watched.isNull() && Form1 == nullptr && DataSet::zz1[1].Length() > 0 &&
                                     pi10m::pi1[1].Length() == 255;
        });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(shownOnFullTables);
    EXPECT_TRUE(destroyedBeforeRelease);
    EXPECT_TRUE(DataSet::zz1[1].IsEmpty());
    EXPECT_TRUE(DataSet::zz1[31102].IsEmpty());
    EXPECT_TRUE(pi10m::pi1[1].IsEmpty());
}

}  // namespace
