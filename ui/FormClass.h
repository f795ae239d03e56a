// The descriptions of form classes that the definition reader works from,
// and the registry of the definitions compiled into the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Classes.h"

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
                           [member](const TForm& form) { return static_cast<const F&>(form).*member != nullptr; }});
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

// The definition registered for a class, or null.
const std::string_view* FindFormResource(const std::string& className);

}  // namespace ui
