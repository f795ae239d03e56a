// Top-level windows, built from compiled-in definitions.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "ui/Controls.h"
#include "ui/FormClass.h"

namespace ui {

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
    TForm* AsForm() noexcept override { return this; }

    // Builds a form of class F from its definition, owned by `owner`.
    template <class F>
    static F* Create(TComponent* owner) {
        return static_cast<F*>(Create(F::ClassInfo(), owner, {}));
    }
    // `assign` is called with the new form before its definition is read
    // (and with null when building it fails). The definition reader's.
    static TForm* Create(const TFormClass& cls, TComponent* owner, const std::function<void(TForm*)>& assign);

protected:
    bool ReadProperty(std::string_view name, const TDefinitionValue& value) override;

private:
    void WidgetClosed() override;
    void ApplyWindowFlags();
    void ApplyTabOrder();
    static void CollectTabOrder(const std::vector<TControl*>& children, std::vector<QWidget*>& out);

    // Set by the application for its main form: closing it ends the loop.
    friend class TApplication;
    std::function<void()> windowClosed_;

    TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
    int borderIcons_ = static_cast<int>(TBorderIcon::SystemMenu) | static_cast<int>(TBorderIcon::Minimize) |
                       static_cast<int>(TBorderIcon::Maximize);
};

}  // namespace ui
