// The application object and the framework unit's steps.
#pragma once

#include <functional>
#include <vector>

#include "ui/Forms.h"

namespace ui {

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Makes the window system ready (the program's command line is ignored).
    void Initialize();
    // Records a form class to build when Run starts; `reference` is set to the
    // form when it is built. The first recorded form becomes the main form.
    template <class F>
    void CreateForm(F*& reference) {
        F** ref = &reference;
        RecordForm(F::ClassInfo(), [ref](TForm* f) { *ref = static_cast<F*>(f); });
    }
    // Builds the recorded forms, shows the main form and runs the message loop
    // until Terminate. Failures while building or showing raise from here.
    void Run();
    // Shows the message of the exception being handled in the error box; when
    // the box cannot be shown (no memory, no window system) the message goes
    // to the standard error stream. Never raises.
    void HandleException(TObject* sender) noexcept;
    // Ends the message loop (closing the main form does this).
    void Terminate();
    bool Terminated() const noexcept { return terminated_; }

    TForm* MainForm() const noexcept { return mainForm_; }
    // The form whose window is active, else the main form, else null.
    TForm* ActiveForm() const;

    // The exit step: destroys every form and component the application owns
    // and forgets the recorded forms, so that Run can be used again.
    void DestroyForms() noexcept;

private:
    struct Pending {
        const TFormClass* cls;
        std::function<void(TForm*)> assign;
    };
    void RecordForm(const TFormClass& cls, std::function<void(TForm*)> assign);

    std::vector<Pending> pending_;
    std::vector<std::function<void(TForm*)>> built_;  // reset when the forms go
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The application object; exists between Initialization and Finalization.
extern TApplication* Application;

// The framework unit's steps for the program's unit table: Initialization makes
// Application and connects to the window system when one answers (raises
// EOutOfMemory when Qt's threads cannot start); Finalization destroys its
// forms, then Application and the window system connection (none of them
// once Qt may be half built, see MarkQtHalfBuilt).
void Initialization();
void Finalization();

// The framework's exit procedure: destroys every component Application owns.
// Call when the program's body ends, before the finalisations.
void DoneApplication() noexcept;

}  // namespace ui
