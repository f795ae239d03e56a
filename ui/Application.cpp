#include "ui/Application.h"

#include <QApplication>
#include <QWidget>
#include <cstddef>
#include <exception>
#include <new>

#include "ui/Dialogs.h"
#include "ui/QtSupport.h"

namespace ui {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() { DestroyForms(); }

void TApplication::Initialize() { EnsureQtApplication(); }

void TApplication::RecordForm(const TFormClass& cls, std::function<void(TForm*)> assign) {
    pending_.push_back({&cls, std::move(assign)});
}

void TApplication::Run() {
    EnsureQtApplication();
    std::vector<Pending> pending = std::move(pending_);
    pending_.clear();
    for (Pending& p : pending) {
        TForm* form = TForm::Create(*p.cls, this, p.assign);
        built_.push_back(std::move(p.assign));
        if (!mainForm_) {
            mainForm_ = form;
            mainForm_->windowClosed_ = [this] { Terminate(); };
        }
    }
    if (!mainForm_) return;
    // The window's first paint and first key (the compose table) need a few
    // hundred kilobytes that Qt and libxkbcommon do not all check for.
    constexpr std::size_t ShowMemory = 2 << 20;
    if (!MemoryLeft(ShowMemory)) rtl::RaiseOutOfMemory();
    try {
        mainForm_->Show();
    } catch (const std::bad_alloc&) {
        MarkQtHalfBuilt();
        throw;
    }
    if (!terminated_) QApplication::exec();
}

void TApplication::HandleException(TObject*) noexcept {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    rtl::UnicodeString message;     // shares the exception's own
    const char* foreign = nullptr;  // in its place, for exceptions not of ours
    try {
        std::rethrow_exception(current);
    } catch (const rtl::Exception& e) {
        message = e.BaseException().Message();
        if (message.IsEmpty()) message = e.Message();
    } catch (const std::bad_alloc&) {
        message = rtl::OutOfMemoryMessage();
    } catch (const std::exception& e) {
        foreign = e.what();
    } catch (...) {
        foreign = "Unknown exception";
    }
    try {
        if (foreign) message = rtl::UnicodeString::FromUtf8(foreign);
        // The full stop goes to the box apart: the message can be megabytes long.
        const bool fullStop = rtl::EndsAboveFullStop(message.View());
        ShowMessageBox(ActiveForm(), message, u"Error", TMessageIcon::Error, TMessageButtons::OK,
                       TMessageModality::Modal, fullStop ? u"." : u"");
    } catch (...) {
        // No memory or no window system for the box: the message goes to the
        // standard error stream, and the program goes on.
        if (foreign) {
            rtl::WriteUtf8(2, std::string_view(foreign));
        } else {
            rtl::WriteUtf8(2, message.View());
        }
        const bool fullStop =
            foreign ? rtl::EndsAboveFullStop(std::string_view(foreign)) : rtl::EndsAboveFullStop(message.View());
        rtl::WriteUtf8(2, std::string_view(fullStop ? ".\n" : "\n"));
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    if (QCoreApplication::instance()) QCoreApplication::exit(0);
}

TForm* TApplication::ActiveForm() const {
    if (QCoreApplication::instance()) {
        if (QWidget* active = QApplication::activeWindow())
            if (auto* form = dynamic_cast<TForm*>(ControlOf(active))) return form;
    }
    return mainForm_;
}

void TApplication::DestroyForms() noexcept {
    mainForm_ = nullptr;
    DestroyComponents();
    for (auto& assign : built_)
        if (assign) assign(nullptr);
    built_.clear();
    pending_.clear();
    terminated_ = false;
}

void Initialization() {
    if (!Application) Application = new TApplication;
    SetExceptionReport([](TObject* sender) noexcept {
        if (Application) Application->HandleException(sender);
    });
    // Qt connects and starts its threads now, before the units after this
    // one take their memory. A window system that cannot be reached is
    // reported by Initialize, from the program's body.
    try {
        EnsureQtApplication();
    } catch (const EWindowSystemError&) {
    }
}

void Finalization() {
    SetExceptionReport(nullptr);
    if (QtHalfBuilt()) {
        Application = nullptr;  // with its forms, left as they are
        return;
    }
    delete Application;
    Application = nullptr;
    DestroyQtApplication();
}

void DoneApplication() noexcept {
    if (Application && !QtHalfBuilt()) Application->DestroyForms();
}

}  // namespace ui
