// The visual controls. Positions and sizes are logical pixels relative to the
// parent's client area; a control created later lies above an earlier sibling.
#pragma once

#include <memory>
#include <string_view>

#include "ui/Classes.h"
#include "ui/WidgetEvents.h"

class QWidget;

namespace ui {

class ControlLink;
class TForm;
struct TDefinitionValue;

class TControl : public TComponent, public TWidgetEvents {
public:
    ~TControl() override;

    TControl* Parent() const noexcept { return parent_; }
    void SetParent(TControl* parent);
    // The form this control sits on (itself for a form), or null.
    TForm* ParentForm() const noexcept;
    // This control as a form, or null.
    virtual TForm* AsForm() noexcept { return nullptr; }

    int X() const noexcept { return x_; }
    int Y() const noexcept { return y_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    void SetPosition(int x, int y);
    void SetSize(int width, int height);

    // -1: not in the tab order.
    int TabOrder() const noexcept { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }

    // False: the control is transparent for the mouse.
    bool HitTest() const noexcept { return hitTest_; }
    void SetHitTest(bool value);

    bool IsFocused() const;
    void SetFocus();

    // Runs OnClick; an exception goes to the caller.
    virtual void Click();
    TNotifyEvent OnClick;

    QWidget* Widget() const noexcept { return widget_; }

protected:
    // The widget is made once this base part stands.
    using WidgetFactory = QWidget* (*)(const ControlLink& link);
    TControl(TComponent* owner, WidgetFactory makeWidget, int defaultWidth, int defaultHeight);
    // Reads one setting of a form definition; false when the name is unknown.
    virtual bool ReadProperty(std::string_view name, const TDefinitionValue& value);
    // The widget that holds the children (the widget itself unless overridden).
    virtual QWidget* ContainerWidget() const noexcept { return widget_; }
    // The widget as the class the control made it of.
    template <class W>
    W& WidgetAs() const noexcept {
        return *static_cast<W*>(widget_);
    }
    // User input that clicks: runs Click inside the application's exception
    // handler, then brings the views up to date.
    void WidgetClicked() override;

private:
    friend class TFormReader;
    friend class TForm;
    void DetachWidget() noexcept;

    QWidget* widget_;
    TControl* parent_ = nullptr;
    std::vector<TControl*> controls_;
    int x_ = 0, y_ = 0, width_, height_;
    int tabOrder_ = -1;
    bool hitTest_ = true;
};

class TPanel : public TControl {
public:
    explicit TPanel(TComponent* owner);
};

// A control that shows a text of its own; a definition gives it as Text.
class TTextControl : public TControl {
public:
    rtl::UnicodeString Text() const;
    void SetText(const rtl::UnicodeString& text);

protected:
    using TControl::TControl;
    bool ReadProperty(std::string_view name, const TDefinitionValue& value) override;
};

class TRadioButton : public TTextControl {
public:
    explicit TRadioButton(TComponent* owner);

    bool IsChecked() const;
    // Checking unchecks every other radio button of the same form whose
    // GroupName is equal, ignoring case.
    void SetIsChecked(bool value);
    const rtl::UnicodeString& GroupName() const noexcept { return groupName_; }
    void SetGroupName(const rtl::UnicodeString& name) { groupName_ = name; }

protected:
    bool ReadProperty(std::string_view name, const TDefinitionValue& value) override;

private:
    void WidgetChecked() override { SetIsChecked(true); }
    void UncheckOthers();
    rtl::UnicodeString groupName_;
};

// The edit box. Its widget, EditWidget, keeps the text as our string, made
// once per change (a pasted text can be megabytes); Text() shares it.
class TEdit : public TControl {
public:
    explicit TEdit(TComponent* owner);
    rtl::UnicodeString Text() const;
    void SetText(const rtl::UnicodeString& text);

protected:
    bool ReadProperty(std::string_view name, const TDefinitionValue& value) override;
};

class TButton : public TTextControl {
public:
    explicit TButton(TComponent* owner);
};

// Read-only text area: one entry after the other, CR LF inside an entry shows
// as a line break, long lines are not wrapped. The view follows Lines once per
// handler call (or once per turn of the event loop), not once per Add.
class TMemo : public TControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    TStrings& Lines() noexcept { return lines_; }
    const TStrings& Lines() const noexcept { return lines_; }
    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool value);

    // Brings the view up to date with Lines now.
    void UpdateView();
    // The text the view shows, lines separated by LF.
    rtl::UnicodeString ViewText() const;

protected:
    bool ReadProperty(std::string_view name, const TDefinitionValue& value) override;

private:
    void WidgetViewDue() override { UpdateView(); }
    void LinesChanged();

    TStrings lines_;
    bool readOnly_ = false;
    bool dirty_ = false;
};

enum class TTextAlign { Center, Leading, Trailing };

class TLabel;
class TTextSettings {
public:
    TTextAlign HorzAlign() const noexcept { return horzAlign_; }
    void SetHorzAlign(TTextAlign align);

private:
    friend class TLabel;
    explicit TTextSettings(TLabel& label) : label_(label) {}
    TLabel& label_;
    TTextAlign horzAlign_ = TTextAlign::Leading;
};

// A label wraps its words and is transparent for the mouse by default.
class TLabel : public TTextControl {
public:
    explicit TLabel(TComponent* owner);
    TTextSettings& TextSettings() noexcept { return textSettings_; }

protected:
    bool ReadProperty(std::string_view name, const TDefinitionValue& value) override;

private:
    friend class TTextSettings;
    void ApplyAlignment();
    TTextSettings textSettings_{*this};
};

// Brings every view with pending changes up to date.
void FlushViews();

}  // namespace ui
