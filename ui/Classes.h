// Components, ownership, notify events, string lists and the reading errors of
// form definitions. No Qt here: controls keep their Qt side behind pointers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"
#include "rtl/UString.h"

namespace ui {

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Raised by the framework: while a form is built from its definition, and
// when the window system cannot be reached.
RTL_EXCEPTION_CLASS(EResNotFound, rtl::Exception)        // no definition compiled in for the form class
RTL_EXCEPTION_CLASS(EClassNotFound, rtl::Exception)      // a component class the layer does not know
RTL_EXCEPTION_CLASS(EParserError, rtl::Exception)        // the definition text is malformed
RTL_EXCEPTION_CLASS(EReadError, rtl::Exception)          // unknown property, field, method or bad value
RTL_EXCEPTION_CLASS(EWindowSystemError, rtl::Exception)  // no window system answers

// A component owns the components created with it as owner and destroys them,
// last created first, when it is destroyed.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const noexcept { return owner_; }
    const std::string& Name() const noexcept { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    TComponent* FindComponent(const std::string& name) const;
    // Destroys every owned component, last created first.
    void DestroyComponents() noexcept;

private:
    void Remove(TComponent* component) noexcept;

    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

// An ordered list of entries. An entry holding CR LF stays one entry.
class TStrings {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // 0-based, range-checked.
    const rtl::UnicodeString& operator[](int index) const;
    void Clear();
    int Add(const rtl::UnicodeString& entry);

private:
    friend class TMemo;
    explicit TStrings(std::function<void()> changed) : changed_(std::move(changed)) {}

    std::vector<rtl::UnicodeString> items_;
    std::function<void()> changed_;
};

}  // namespace ui
