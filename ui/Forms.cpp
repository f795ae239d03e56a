/*
 * Implements the form as a top-level window: its size, border style and border icons are stored
 * and turned into Qt window flags and size limits by ApplyWindowFlags, which every one of those
 * setters calls. Definition properties reach it through ReadProperty, which maps each known name
 * to a setter or reads and drops design-time values. After a definition is read, ApplyTabOrder
 * chains the focusable widgets of the whole control tree into Qt's tab order.
 */
#include "ui/Forms.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>

#include "ui/Definition.h"
#include "ui/ReadErrors.h"
#include "ui/Widgets.h"

namespace ui {

// Flags and size limits are applied at construction, so the window has them before any definition
// is read.
TForm::TForm(TComponent* owner) : TControl(owner, MakeWidget<FormWidget>, 640, 480) { ApplyWindowFlags(); }

TForm::~TForm() {
    // The controls hold child widgets of ours: they go first.
    DestroyComponents();
}

rtl::UnicodeString TForm::Caption() const { return FromQString(Widget()->windowTitle()); }

void TForm::SetCaption(const rtl::UnicodeString& caption) { Widget()->setWindowTitle(ToQString(caption)); }

// The size is stored first because ApplyWindowFlags reads Width() and Height() back to size or fix
// the window.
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
    // A sizeable window lifts the limits that an earlier fixed size set, then takes the stored
    // size; any other style fixes the size so the user cannot resize it.
    if (sizeable) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->resize(Width(), Height());
    } else {
        w->setFixedSize(Width(), Height());
    }
    // With CustomizeWindowHint only the hints added below are shown; the maximize button is
    // offered only to a sizeable window.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (borderStyle_ == TFormBorderStyle::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint;
        if (borderIcons_ & static_cast<int>(TBorderIcon::SystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_ & static_cast<int>(TBorderIcon::Minimize)) flags |= Qt::WindowMinimizeButtonHint;
        if (sizeable && (borderIcons_ & static_cast<int>(TBorderIcon::Maximize))) flags |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags hides a visible widget, so a form that was shown is shown again.
    const bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible) w->show();
}

// Focusable widgets of `control` in tab order: children by TabOrder (those
// without one after, in creation order), each container's children inside it.
void TForm::CollectTabOrder(const std::vector<TControl*>& children, std::vector<QWidget*>& out) {
    std::vector<TControl*> sorted = children;
    // stable_sort keeps creation order among equal keys, and a negative TabOrder counts as
    // INT32_MAX: orders 2, -1, 0 give 0, then 2, then the one without an order.
    std::stable_sort(sorted.begin(), sorted.end(), [](TControl* a, TControl* b) {
        const int ka = a->TabOrder() < 0 ? INT32_MAX : a->TabOrder();
        const int kb = b->TabOrder() < 0 ? INT32_MAX : b->TabOrder();
        return ka < kb;
    });
    for (TControl* c : sorted) {
        // A container is listed only if it takes tab focus, but its children are visited either
        // way, right after it.
        if (c->Widget()->focusPolicy() & Qt::TabFocus) out.push_back(c->Widget());
        CollectTabOrder(c->controls_, out);
    }
}

void TForm::ApplyTabOrder() {
    std::vector<QWidget*> order;
    CollectTabOrder(controls_, order);
    // Chains each widget to the next; with fewer than two focusable widgets nothing is set.
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Returns false only for a name it does not know, which the reader reports as a missing property;
// a known name with an unknown identifier raises through RaiseInvalidValue instead.
bool TForm::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Caption") {
        SetCaption(value.AsString());
    } else if (name == "ClientWidth") {
        // ClientWidth keeps the current height and ClientHeight the current width, so the two may
        // come in either order.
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
        // Each identifier ORs in one icon bit; an empty set leaves no icons, and an unknown
        // identifier raises before SetBorderIcons is reached, leaving the icons as they were.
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

// With no handler set, a close does nothing more.
void TForm::WidgetClosed() {
    if (windowClosed_) windowClosed_();
}

bool TForm::Visible() const { return Widget()->isVisible(); }

// Only a focus inside this form's own window counts; no focus, a focus in another window, or one
// that maps to the form itself gives null.
TControl* TForm::FocusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != Widget()) return nullptr;
    TControl* c = ControlOf(focus);
    return c == this ? nullptr : c;
}

}  // namespace ui
