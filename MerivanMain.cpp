#include "MerivanMain.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>

#include "Talvoren.h"
#include "bigint/cHugeInt.h"
#include "data/DataSet.h"
#include "data/pi10m.h"
#include "rtl/StartUpCopy.h"
#include "rtl/SysUtils.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace merivan {

namespace {

#ifdef _WIN32
constexpr char16_t LineBreak[] = u"\r\n";
#else
constexpr char16_t LineBreak[] = u"\n";
#endif

// The text of RuntimeErrorText, made without asking for memory.
void FormatRuntimeError(char (&line)[64], std::uintptr_t address) noexcept {
    std::snprintf(line, sizeof line, "Runtime error %d at %016" PRIXPTR, RuntimeErrorExitCode, address);
}

rtl::UnicodeString Hex16(std::uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIXPTR, value);
    return rtl::UnicodeString::FromLatin1(text);
}

// What the reports need of the exception being handled, gathered without
// asking for memory: the report of a shortage must not need any.
struct CaughtException {
    const char* ClassName = "Exception";
    rtl::UnicodeString Message;            // shares the exception's own
    const char* ForeignMessage = nullptr;  // in its place, for exceptions not of ours
    const void* Address = nullptr;
    char DemangledName[256] = "";
};

// Called inside a catch block.
void DescribeCurrentException(CaughtException& d) noexcept {
    try {
        throw;
    } catch (const rtl::Exception& e) {
        d.ClassName = e.ClassName();
        d.Message = e.Message();
        d.Address = e.RaiseAddress();
    } catch (const std::exception& e) {
        // Not raised by our run-time library: no raise address is known.
        int status = 0;
        char* plain = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        std::snprintf(d.DemangledName, sizeof d.DemangledName, "%s", status == 0 && plain ? plain : typeid(e).name());
        std::free(plain);
        d.ClassName = d.DemangledName;
        if (dynamic_cast<const std::bad_alloc*>(&e))
            d.Message = rtl::OutOfMemoryMessage();
        else
            d.ForeignMessage = e.what();
    } catch (...) {
    }
}

// The file name, without folder, of the module that holds `address` (the
// executable when it lies in none), copied into `name`, and the address
// relative to the module's start. Asks for no memory.
std::uintptr_t FindModule(const void* address, char (&name)[256]) noexcept {
    const char* path = nullptr;
    std::uintptr_t base = 0;
    Dl_info info{}, self{};
    if (address && ::dladdr(address, &info) != 0 && info.dli_fbase) {
        base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        // The loader names the executable as it was started, if at all.
        const bool inExecutable =
            ::dladdr(reinterpret_cast<const void*>(&FindModule), &self) != 0 && self.dli_fbase == info.dli_fbase;
        if (!inExecutable && info.dli_fname && *info.dli_fname) path = info.dli_fname;
    }
    char exe[4096];
    if (!path) {
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[n > 0 ? n : 0] = 0;
        // A path too long for the system to give: the name the program was
        // started by ends in the same file name, unless it was a link.
        const auto started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
        path = n > 0 || !started ? exe : started;
    }
    const char* slash = std::strrchr(path, '/');
    std::snprintf(name, sizeof name, "%.255s", slash ? slash + 1 : path);
    return reinterpret_cast<std::uintptr_t>(address) - base;
}

void WriteError(std::string_view utf8) noexcept { rtl::WriteUtf8(2, utf8); }

// A box that cannot be shown (no window system, or no memory to build it)
// must not change how the program ends; the caller writes its text to the
// standard error stream instead.
template <class MakeText>
bool TryShowBox(MakeText text, const char16_t* caption, ui::TMessageIcon icon, ui::TMessageModality modality) noexcept {
    try {
        ui::ShowMessageBox(nullptr, text(), caption, icon, ui::TMessageButtons::OK, modality);
        return true;
    } catch (...) {
        return false;
    }
}

void WriteRuntimeError(const void* address) noexcept {
    char line[64];
    FormatRuntimeError(line, reinterpret_cast<std::uintptr_t>(address));
    WriteError(line);
    WriteError("\n");
}

// Set once the failure that ends the program has been reported.
std::atomic<bool> reported{false};

void ReportRuntimeError(const void* address) noexcept {
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    if (!TryShowBox([&] { return RuntimeErrorText(where); }, u"Error", ui::TMessageIcon::None,
                    ui::TMessageModality::Modal))
        WriteRuntimeError(address);
    reported = true;
}

// The Application Error text, piece by piece.
void WriteApplicationError(const CaughtException& e) noexcept {
    char module[256];
    const std::uintptr_t offset = FindModule(e.Address, module);
    char head[640];
    std::snprintf(head, sizeof head, "Exception %s in module %s at %016" PRIXPTR ".\n", e.ClassName, module, offset);
    WriteError(head);
    bool fullStop;
    if (e.ForeignMessage) {
        const std::string_view message(e.ForeignMessage);
        WriteError(message);
        fullStop = rtl::EndsWithoutFullStop(message);
    } else {
        rtl::WriteUtf8(2, e.Message.View());
        fullStop = rtl::EndsWithoutFullStop(e.Message.View());
    }
    WriteError(fullStop ? ".\n" : "\n");
}

void ReportApplicationError(const CaughtException& e) noexcept {
    const auto makeText = [&] {
        return ApplicationErrorText(rtl::UnicodeString::FromUtf8(e.ClassName), LocateAddress(e.Address),
                                    e.ForeignMessage ? rtl::UnicodeString::FromUtf8(e.ForeignMessage) : e.Message);
    };
    if (!TryShowBox(makeText, u"Application Error", ui::TMessageIcon::Error, ui::TMessageModality::TaskModal))
        WriteApplicationError(e);
    reported = true;
}

// Memory that runs out where no handler of ours can catch it ends in
// std::terminate: in the libraries' own initialisation before main() (Qt's
// among them), in one of Qt's threads (Qt ends the process on any exception
// there), in code that may not throw. It gets the report of the stage the
// program is in, on stderr since no box can be shown from here, and the
// process ends at once with that stage's exit code; a failure already
// reported (the program was ending) is not reported twice.
enum class Stage { Initialization, Body };
std::atomic<Stage> stage{Stage::Initialization};
std::terminate_handler otherTermination = nullptr;

[[noreturn]] void TerminateOnShortage() noexcept {
    CaughtException failure;
    bool shortage = false;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        shortage = true;
        DescribeCurrentException(failure);
    } catch (const rtl::EOutOfMemory&) {
        shortage = true;
        DescribeCurrentException(failure);
    } catch (...) {
    }
    if (shortage && stage == Stage::Initialization) {
        if (!reported) WriteRuntimeError(failure.Address);
        std::_Exit(RuntimeErrorExitCode);
    }
    if (shortage) {
        if (!reported) WriteApplicationError(failure);
        std::_Exit(ApplicationErrorExitCode);
    }
    if (otherTermination) otherTermination();
    std::abort();
}

// Runs before any library initialises itself.
void InstallTerminateOnShortage() { otherTermination = std::set_terminate(TerminateOnShortage); }
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const InstallTerminateOnShortageFirst)() = InstallTerminateOnShortage;

}  // namespace

std::vector<rtl::UnitEntry> ProgramUnits(StartUpCopy copy) {
    std::vector<rtl::UnitEntry> units = {
        {"StartUpCopy", rtl::StartUpCopyInitialization, nullptr},
        {"Forms", ui::Initialization, ui::Finalization},
        {"pi10m", pi10m::Initialization, pi10m::Finalization},
        {"cHugeInt", cHugeInt::Initialization, cHugeInt::Finalization},
        {"DataSet", DataSet::Initialization, DataSet::Finalization},
        {"Talvoren", nullptr, nullptr},
        {"Merivan", nullptr, nullptr},
    };
    if (copy == StartUpCopy::LeftOut) units.erase(units.begin());
    return units;
}

void MainBody() {
    ui::Application->Initialize();
    ui::Application->CreateForm(Form1);
    ui::Application->Run();
}

rtl::UnicodeString RuntimeErrorText(std::uintptr_t address) {
    char line[64];
    FormatRuntimeError(line, address);
    return rtl::UnicodeString::FromLatin1(line);
}

CodeLocation LocateAddress(const void* address) {
    char name[256];
    const std::uintptr_t offset = FindModule(address, name);
    return {rtl::UnicodeString::FromUtf8(name), offset};
}

rtl::UnicodeString ApplicationErrorText(const rtl::UnicodeString& className, const CodeLocation& where,
                                        const rtl::UnicodeString& message) {
    rtl::UnicodeString text = u"Exception " + className + u" in module " + where.ModuleName + u" at " +
                              Hex16(where.Offset) + u"." + LineBreak + message;
    if (rtl::EndsWithoutFullStop(message.View())) text += u'.';
    text += LineBreak;
    return text;
}

int RunProgram(rtl::UnitTable& units, const std::function<void()>& body, const std::function<void()>& exitProcedures) {
    CaughtException failure;
    stage = Stage::Initialization;
    reported = false;
    try {
        units.InitializeAll();  // finalises what it initialised before it raises
    } catch (...) {
        DescribeCurrentException(failure);
        ReportRuntimeError(failure.Address);
        return RuntimeErrorExitCode;
    }

    int exitCode = 0;
    stage = Stage::Body;
    try {
        body();
    } catch (...) {
        // Shown while every unit is still initialised; the halt follows.
        DescribeCurrentException(failure);
        ReportApplicationError(failure);
        exitCode = ApplicationErrorExitCode;
    }
    if (exitProcedures) exitProcedures();
    units.FinalizeAll();
    return exitCode;
}

}  // namespace merivan
