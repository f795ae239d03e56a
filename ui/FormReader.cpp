// Forms built from their compiled-in definitions: the components, their
// settings and the events bound by name.
#include <QWidget>
#include <map>
#include <new>
#include <set>

#include "ui/Definition.h"
#include "ui/Forms.h"
#include "ui/QtSupport.h"
#include "ui/ReadErrors.h"

namespace ui {

namespace {

using ComponentFactory = TControl* (*)(TComponent* owner);

template <class C>
TControl* Make(TComponent* owner) {
    return new C(owner);
}

// Maps a definition's class name to the factory of that control class; a name not listed gives
// null, which ReadComponent reports as EClassNotFound. The map is built on the first call.
ComponentFactory FindComponentClass(const std::string& name) {
    static const std::map<std::string, ComponentFactory> classes = {
        {"TPanel", &Make<TPanel>}, {"TRadioButton", &Make<TRadioButton>},
        {"TEdit", &Make<TEdit>},   {"TButton", &Make<TButton>},
        {"TMemo", &Make<TMemo>},   {"TLabel", &Make<TLabel>},
    };
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

}  // namespace

// A friend of the controls: it reads their settings.
class TFormReader {
public:
    TFormReader(TForm& form, const TFormClass& cls) : form_(form), cls_(cls) {}

    // Names the form, applies its own settings, then builds each child subtree depth first; only
    // once every component exists does it check that every published field got one, so a field
    // left null fails the whole read.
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
        // Names must be unique across the whole form, the form's own name included: two objects
        // named Button1 at different depths still clash, since names_ holds every name read so
        // far.
        if (!names_.insert(obj.name).second || obj.name == form_.Name())
            throw EReadError(MessageFromUtf8("A component named " + obj.name + " already exists"));
        // The field is looked up before the control is made, so a component with no published
        // field fails without creating anything.
        const TFormClass::FieldEntry* field = cls_.FindField(obj.name);
        if (!field) throw EReadError(MessageFromUtf8("Field " + cls_.ClassName() + "." + obj.name + " not found"));

        // The form is always passed as the owner, whatever the component's parent in the
        // definition; the parent only decides where its widget sits.
        TControl* control = make(&form_);
        control->SetName(obj.name);
        control->SetParent(&parent);
        if (!field->Assign(form_, control))
            throw EReadError(
                MessageFromUtf8("Field " + cls_.ClassName() + "." + obj.name + " is not of class " + obj.className));
        // Properties are applied once the control has its parent and field, and its children are
        // read only after that.
        ReadProperties(*control, obj);
        for (const auto& child : obj.children) ReadComponent(*control, child);
    }

    void ReadProperties(TControl& control, const TDefinitionObject& obj) {
        for (const auto& [name, value] : obj.properties) {
            try {
                // OnClick is handled here rather than by the control: its value names a method of
                // the form class, and the handler is bound to this form.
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
    // Every component name read so far in this form, for the duplicate check.
    std::set<std::string> names_;
};

// Finds the registered definition, parses it and checks that its root describes this class before
// any form is made. assign is given the new form before reading and null again if reading fails.
TForm* TForm::Create(const TFormClass& cls, TComponent* owner, const std::function<void(TForm*)>& assign) {
    const std::string_view* text = FindFormResource(cls.ClassName());
    if (!text) throw EResNotFound(MessageFromUtf8("Resource " + cls.ClassName() + " not found"));
    const TDefinitionObject root = ParseDefinition(*text);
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

}  // namespace ui
