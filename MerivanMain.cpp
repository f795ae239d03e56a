#include "MerivanMain.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "Talvoren.h"
#include "bigint/cHugeInt.h"
#include "data/DataSet.h"
#include "data/pi10m.h"
#include "rtl/StartUpCopy.h"
#include "rtl/SysUtils.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace merivan {

namespace {

#ifdef _WIN32
constexpr char16_t LineBreak[] = u"\r\n";
#else
constexpr char16_t LineBreak[] = u"\n";
#endif

void NoStep() {}

rtl::UnicodeString Hex16(std::uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIXPTR, value);
    return rtl::UnicodeString::FromLatin1(text);
}

std::string Demangle(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && plain ? plain : name;
    std::free(plain);
    return result;
}

struct CaughtException {
    rtl::UnicodeString ClassName;
    rtl::UnicodeString Message;
    const void* Address;
};

// Called inside a catch block: what the reports need of the exception.
CaughtException DescribeCurrentException() {
    try {
        throw;
    } catch (const rtl::Exception& e) {
        return {rtl::UnicodeString::FromLatin1(e.ClassName()), e.Message(), e.RaiseAddress()};
    } catch (const std::exception& e) {
        // Not raised by our run-time library: no raise address is known.
        return {rtl::UnicodeString::FromUtf8(Demangle(typeid(e).name())), rtl::UnicodeString::FromUtf8(e.what()),
                nullptr};
    } catch (...) {
        return {u"Exception", {}, nullptr};
    }
}

rtl::UnicodeString ExecutableName() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? rtl::UnicodeString() : rtl::UnicodeString::FromUtf8(exe.filename().string());
}

// A box that cannot be shown must not change how the program ends.
void ShowBox(const rtl::UnicodeString& text, const rtl::UnicodeString& caption, ui::TMessageIcon icon,
             ui::TMessageModality modality) noexcept {
    try {
        ui::ShowMessageBox(nullptr, text, caption, icon, ui::TMessageButtons::OK, modality);
    } catch (...) {
    }
}

}  // namespace

std::vector<rtl::UnitEntry> ProgramUnits() {
    return {
        {"StartUpCopy", rtl::StartUpCopyInitialization, nullptr},
        {"Forms", ui::Initialization, ui::Finalization},
        {"pi10m", pi10m::Initialization, pi10m::Finalization},
        {"cHugeInt", cHugeInt::Initialization, cHugeInt::Finalization},
        {"DataSet", DataSet::Initialization, DataSet::Finalization},
        {"Talvoren", nullptr, nullptr},
        {"Merivan", nullptr, NoStep},
    };
}

void MainBody() {
    ui::Application->Initialize();
    ui::Application->CreateForm(Form1);
    ui::Application->Run();
}

rtl::UnicodeString RuntimeErrorText(std::uintptr_t address) { return u"Runtime error 217 at " + Hex16(address); }

CodeLocation LocateAddress(const void* address) {
    Dl_info info{};
    if (address && ::dladdr(address, &info) != 0 && info.dli_fbase) {
        Dl_info self{};
        const bool inExecutable = ::dladdr(reinterpret_cast<const void*>(&LocateAddress), &self) != 0 &&
                                  self.dli_fbase == info.dli_fbase;
        // The loader names the executable as it was started, if at all.
        rtl::UnicodeString name =
            inExecutable || !info.dli_fname || !*info.dli_fname
                ? ExecutableName()
                : rtl::UnicodeString::FromUtf8(std::filesystem::path(info.dli_fname).filename().string());
        return {name, reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
    }
    return {ExecutableName(), reinterpret_cast<std::uintptr_t>(address)};
}

rtl::UnicodeString ApplicationErrorText(const rtl::UnicodeString& className, const CodeLocation& where,
                                        const rtl::UnicodeString& message) {
    rtl::UnicodeString text = u"Exception " + className + u" in module " + where.ModuleName + u" at " +
                              Hex16(where.Offset) + u"." + LineBreak + message;
    if (!message.IsEmpty() && message.At(message.Length()) != u'.') text += u'.';
    text += LineBreak;
    return text;
}

int RunProgram(rtl::UnitTable& units, const std::function<void()>& body,
               const std::function<void()>& exitProcedures) {
    try {
        units.InitializeAll();  // finalises what it initialised before it raises
    } catch (...) {
        const CaughtException e = DescribeCurrentException();
        ShowBox(RuntimeErrorText(reinterpret_cast<std::uintptr_t>(e.Address)), u"Error", ui::TMessageIcon::None,
                ui::TMessageModality::Modal);
        return RuntimeErrorExitCode;
    }

    int exitCode = 0;
    try {
        body();
    } catch (...) {
        // Shown while every unit is still initialised; the halt follows.
        const CaughtException e = DescribeCurrentException();
        ShowBox(ApplicationErrorText(e.ClassName, LocateAddress(e.Address), e.Message), u"Application Error",
                ui::TMessageIcon::Error, ui::TMessageModality::TaskModal);
        exitCode = ApplicationErrorExitCode;
    }
    if (exitProcedures) exitProcedures();
    units.FinalizeAll();
    return exitCode;
}

}  // namespace merivan
