#include "ui/Forms.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <set>

#include "ui/Definition.h"
#include "ui/Dialogs.h"
#include "ui/ReadErrors.h"
#include "ui/Widgets.h"

namespace ui {

TApplication* Application = nullptr;

namespace {

std::map<std::string, std::string_view>& Resources() {
    static std::map<std::string, std::string_view> resources;
    return resources;
}

using ComponentFactory = TControl* (*)(TComponent* owner);

template <class C>
TControl* Make(TComponent* owner) {
    return new C(owner);
}

ComponentFactory FindComponentClass(const std::string& name) {
    static const std::map<std::string, ComponentFactory> classes = {
        {"TPanel", &Make<TPanel>}, {"TRadioButton", &Make<TRadioButton>}, {"TEdit", &Make<TEdit>},
        {"TButton", &Make<TButton>}, {"TMemo", &Make<TMemo>},        {"TLabel", &Make<TLabel>},
    };
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

}  // namespace

void RegisterFormResource(const std::string& className, std::string_view text) { Resources()[className] = text; }

const TFormClass::FieldEntry* TFormClass::FindField(std::string_view name) const noexcept {
    for (const auto& f : fields_)
        if (f.Name == name) return &f;
    return nullptr;
}

const TFormClass::MethodEntry* TFormClass::FindMethod(std::string_view name) const noexcept {
    for (const auto& m : methods_)
        if (m.Name == name) return &m;
    return nullptr;
}

// ---- reading a definition into a form ----

class TFormReader {
public:
    TFormReader(TForm& form, const TFormClass& cls) : form_(form), cls_(cls) {}

    void Read(const TDefinitionObject& root) {
        form_.SetName(root.name);
        ReadProperties(form_, root);
        for (const auto& child : root.children) ReadComponent(form_, child);
        for (const auto& field : cls_.Fields())
            if (!field.IsAssigned(form_))
                throw EReadError(MessageFromUtf8("Field " + cls_.ClassName() + "." + field.Name +
                                     " has no component in the form definition"));
    }

private:
    void ReadComponent(TControl& parent, const TDefinitionObject& obj) {
        ComponentFactory make = FindComponentClass(obj.className);
        if (!make) throw EClassNotFound(MessageFromUtf8("Class " + obj.className + " not found"));
        if (!names_.insert(obj.name).second || obj.name == form_.Name())
            throw EReadError(MessageFromUtf8("A component named " + obj.name + " already exists"));
        const TFormClass::FieldEntry* field = cls_.FindField(obj.name);
        if (!field) throw EReadError(MessageFromUtf8("Field " + cls_.ClassName() + "." + obj.name + " not found"));

        TControl* control = make(&form_);
        control->SetName(obj.name);
        control->SetParent(&parent);
        if (!field->Assign(form_, control))
            throw EReadError(
                MessageFromUtf8("Field " + cls_.ClassName() + "." + obj.name + " is not of class " + obj.className));
        ReadProperties(*control, obj);
        for (const auto& child : obj.children) ReadComponent(*control, child);
    }

    void ReadProperties(TControl& control, const TDefinitionObject& obj) {
        for (const auto& [name, value] : obj.properties) {
            try {
                if (name == "OnClick") {
                    const std::string& methodName = value.AsIdentifier();
                    const TFormClass::MethodEntry* method = cls_.FindMethod(methodName);
                    if (!method)
                        throw EReadError(MessageFromUtf8("Method " + methodName + " not found in " + cls_.ClassName()));
                    control.OnClick = method->Bind(form_);
                } else if (!control.ReadProperty(name, value)) {
                    throw EReadError(MessageFromUtf8("Property " + name + " does not exist"));
                }
            } catch (const rtl::Exception& e) {
                throw EReadError(MessageFromUtf8("Error reading " + obj.name + "." + name + ": ") + e.Message());
            }
        }
    }

    TForm& form_;
    const TFormClass& cls_;
    std::set<std::string> names_;
};

// ---- TForm ----

TForm::TForm(TComponent* owner) : TControl(owner, MakeWidget<FormWidget>, 640, 480) { ApplyWindowFlags(); }

TForm::~TForm() {
    // The controls hold child widgets of ours: they go first.
    DestroyComponents();
}

rtl::UnicodeString TForm::Caption() const { return FromQString(Widget()->windowTitle()); }

void TForm::SetCaption(const rtl::UnicodeString& caption) { Widget()->setWindowTitle(ToQString(caption)); }

void TForm::SetClientSize(int width, int height) {
    SetSize(width, height);
    ApplyWindowFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TForm::SetBorderIcons(int icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
    QWidget* w = Widget();
    const bool sizeable = borderStyle_ == TFormBorderStyle::Sizeable;
    if (sizeable) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->resize(Width(), Height());
    } else {
        w->setFixedSize(Width(), Height());
    }
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (borderStyle_ == TFormBorderStyle::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint;
        if (borderIcons_ & static_cast<int>(TBorderIcon::SystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_ & static_cast<int>(TBorderIcon::Minimize)) flags |= Qt::WindowMinimizeButtonHint;
        if (sizeable && (borderIcons_ & static_cast<int>(TBorderIcon::Maximize)))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    const bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible) w->show();
}

namespace {
// Focusable widgets of `control` in tab order: children by TabOrder (those
// without one after, in creation order), each container's children inside it.
void CollectTabOrder(const std::vector<TControl*>& children, std::vector<QWidget*>& out) {
    std::vector<TControl*> sorted = children;
    std::stable_sort(sorted.begin(), sorted.end(), [](TControl* a, TControl* b) {
        const int ka = a->TabOrder() < 0 ? INT32_MAX : a->TabOrder();
        const int kb = b->TabOrder() < 0 ? INT32_MAX : b->TabOrder();
        return ka < kb;
    });
    for (TControl* c : sorted) {
        if (c->Widget()->focusPolicy() & Qt::TabFocus) out.push_back(c->Widget());
        CollectTabOrder(ControlAccess::Children(*c), out);
    }
}
}  // namespace

void TForm::ApplyTabOrder() {
    std::vector<QWidget*> order;
    CollectTabOrder(controls_, order);
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

bool TForm::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Caption") {
        SetCaption(value.AsString());
    } else if (name == "ClientWidth") {
        SetClientSize(value.AsInt(), Height());
    } else if (name == "ClientHeight") {
        SetClientSize(Width(), value.AsInt());
    } else if (name == "Left" || name == "Top") {
        value.AsInt();  // the window system places new windows
    } else if (name == "BorderStyle") {
        const std::string& id = value.AsIdentifier();
        if (id == "None") {
            SetBorderStyle(TFormBorderStyle::None);
        } else if (id == "Single") {
            SetBorderStyle(TFormBorderStyle::Single);
        } else if (id == "Sizeable") {
            SetBorderStyle(TFormBorderStyle::Sizeable);
        } else {
            RaiseInvalidValue();
        }
    } else if (name == "BorderIcons") {
        int icons = 0;
        for (const std::string& id : value.AsSet()) {
            if (id == "biSystemMenu") {
                icons |= static_cast<int>(TBorderIcon::SystemMenu);
            } else if (id == "biMinimize") {
                icons |= static_cast<int>(TBorderIcon::Minimize);
            } else if (id == "biMaximize") {
                icons |= static_cast<int>(TBorderIcon::Maximize);
            } else {
                RaiseInvalidValue();
            }
        }
        SetBorderIcons(icons);
    } else if (name == "FormFactor.Width" || name == "FormFactor.Height" || name == "DesignerMasterStyle") {
        value.AsInt();  // design-time only
    } else if (name == "FormFactor.Devices") {
        value.AsSet();  // design-time only
    } else {
        return false;  // a form has no position, size or tab order of a control
    }
    return true;
}

void TForm::Show() {
    Widget()->show();
    Widget()->activateWindow();
}

void TForm::Close() { Widget()->close(); }

bool TForm::Visible() const { return Widget()->isVisible(); }

TControl* TForm::FocusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != Widget()) return nullptr;
    TControl* c = ControlOf(focus);
    return c == this ? nullptr : c;
}

TForm* TForm::Create(const TFormClass& cls, TComponent* owner, const std::function<void(TForm*)>& assign) {
    auto it = Resources().find(cls.ClassName());
    if (it == Resources().end()) throw EResNotFound(MessageFromUtf8("Resource " + cls.ClassName() + " not found"));
    const TDefinitionObject root = ParseDefinition(it->second);
    if (root.className != cls.ClassName())
        throw EReadError(MessageFromUtf8("The definition of " + cls.ClassName() + " describes " + root.className));

    TForm* form = cls.NewInstance(owner);
    if (assign) assign(form);
    try {
        TFormReader(*form, cls).Read(root);
        form->ApplyTabOrder();
        // No control has the focus when the window opens.
        form->Widget()->setFocus(Qt::OtherFocusReason);
    } catch (const std::bad_alloc&) {
        // Qt may still hold a widget it half built: the form stays.
        if (assign) assign(nullptr);
        MarkQtHalfBuilt();
        throw;
    } catch (...) {
        if (assign) assign(nullptr);
        delete form;
        throw;
    }
    return form;
}

// ---- TApplication ----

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
        if (!mainForm_) mainForm_ = form;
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
    rtl::UnicodeString message;      // shares the exception's own
    const char* foreign = nullptr;   // in its place, for exceptions not of ours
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
    // Qt connects and starts its threads now, before the units after this
    // one take their memory. A window system that cannot be reached is
    // reported by Initialize, from the program's body.
    try {
        EnsureQtApplication();
    } catch (const EWindowSystemError&) {
    }
}

void Finalization() {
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
