// Forms built from compiled-in definitions, and the application object.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Controls.h"

namespace ui {

class TForm;

// What the definition reader needs of a form class: how to make one, its
// published fields (component references set by name) and its published
// methods (event handlers bound by name). Define one next to each form class:
//
//   const ui::TFormClass& TForm1::ClassInfo() {
//       static const ui::TFormClass info = ui::TFormClassOf<TForm1>("TForm1")
//           .Field("Button1", &TForm1::Button1)
//           .Method("calculator", &TForm1::calculator);
//       return info;
//   }
class TFormClass {
public:
    struct FieldEntry {
        std::string Name;
        std::function<bool(TForm&, TComponent*)> Assign;  // false: wrong class
        std::function<bool(const TForm&)> IsAssigned;
    };
    struct MethodEntry {
        std::string Name;
        std::function<TNotifyEvent(TForm&)> Bind;
    };

    const std::string& ClassName() const noexcept { return name_; }
    TForm* NewInstance(TComponent* owner) const { return create_(owner); }
    const std::vector<FieldEntry>& Fields() const noexcept { return fields_; }
    const std::vector<MethodEntry>& Methods() const noexcept { return methods_; }
    const FieldEntry* FindField(std::string_view name) const noexcept;
    const MethodEntry* FindMethod(std::string_view name) const noexcept;

protected:
    TFormClass(std::string name, std::function<TForm*(TComponent*)> create)
        : name_(std::move(name)), create_(std::move(create)) {}

    std::string name_;
    std::function<TForm*(TComponent*)> create_;
    std::vector<FieldEntry> fields_;
    std::vector<MethodEntry> methods_;
};

template <class F>
class TFormClassOf : public TFormClass {
public:
    explicit TFormClassOf(std::string name)
        : TFormClass(std::move(name), [](TComponent* owner) -> TForm* { return new F(owner); }) {}

    template <class C>
    TFormClassOf& Field(std::string name, C* F::*member) {
        fields_.push_back({std::move(name),
                           [member](TForm& form, TComponent* c) {
                               C* typed = dynamic_cast<C*>(c);
                               if (!typed) return false;
                               static_cast<F&>(form).*member = typed;
                               return true;
                           },
                           [member](const TForm& form) {
                               return static_cast<const F&>(form).*member != nullptr;
                           }});
        return *this;
    }

    TFormClassOf& Method(std::string name, void (F::*method)(TObject*)) {
        methods_.push_back({std::move(name), [method](TForm& form) -> TNotifyEvent {
                                F* self = &static_cast<F&>(form);
                                return [self, method](TObject* sender) { (self->*method)(sender); };
                            }});
        return *this;
    }
};

// Registers the definition text of a form class; the text must outlive the
// program (a string literal). A later registration of the same class replaces it.
void RegisterFormResource(const std::string& className, std::string_view text);
struct TFormResource {
    TFormResource(const char* className, std::string_view text) { RegisterFormResource(className, text); }
};

enum class TFormBorderStyle { None, Single, Sizeable };
enum class TBorderIcon { SystemMenu = 1, Minimize = 2, Maximize = 4 };

// A top-level window. The definition gives its client size, caption, border
// style and icons; the window opens where the window system puts new ones.
class TForm : public TControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    rtl::UnicodeString Caption() const;
    void SetCaption(const rtl::UnicodeString& caption);
    int ClientWidth() const noexcept { return Width(); }
    int ClientHeight() const noexcept { return Height(); }
    void SetClientSize(int width, int height);
    TFormBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    int BorderIcons() const noexcept { return borderIcons_; }  // TBorderIcon bits
    void SetBorderIcons(int icons);

    void Show();
    void Close();
    bool Visible() const;

    // The control that has the keyboard focus inside this form, or null.
    TControl* FocusedControl() const;

    // Builds a form of class F from its definition, owned by `owner`.
    template <class F>
    static F* Create(TComponent* owner) {
        return static_cast<F*>(Create(F::ClassInfo(), owner, {}));
    }
    // `assign` is called with the new form before its definition is read
    // (and with null when building it fails).
    static TForm* Create(const TFormClass& cls, TComponent* owner, const std::function<void(TForm*)>& assign);

protected:
    bool ReadProperty(std::string_view name, const TDefinitionValue& value) override;

private:
    void ApplyWindowFlags();
    void ApplyTabOrder();

    TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
    int borderIcons_ = static_cast<int>(TBorderIcon::SystemMenu) | static_cast<int>(TBorderIcon::Minimize) |
                       static_cast<int>(TBorderIcon::Maximize);
};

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
