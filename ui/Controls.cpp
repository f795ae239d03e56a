/*
 * Binds each control to the Qt widget it makes and keeps the two in step: positions, sizes,
 * parents, focus and texts go straight to the widget, while a memo's text is rebuilt from its
 * Lines only when a flush or the posted update event comes. Widget input reaches the control
 * through the TWidgetEvents overrides, and clicks run inside a handler that flushes pending views
 * and reports any exception. ReadProperty overrides form a chain from the most derived class down
 * to TControl; each takes the names it knows and passes the rest on, so false comes back only when
 * no class in the chain claims the name.
 */
#include "ui/Controls.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cstddef>

#include "ui/Definition.h"
#include "ui/EditWidget.h"
#include "ui/ReadErrors.h"
#include "ui/Widgets.h"

namespace ui {

namespace {

// Memos whose view is behind their Lines.
std::vector<TMemo*>& PendingViews() {
    // Memos with unshown changes. A memo is on this list while its dirty flag is set, and its
    // destructor takes it off again.
    static std::vector<TMemo*> pending;
    return pending;
}

}  // namespace

// ---- TControl ----

TControl::TControl(TComponent* owner, WidgetFactory makeWidget, int defaultWidth, int defaultHeight)
    : TComponent(owner), widget_(makeWidget(ControlLink(this, this))), width_(defaultWidth), height_(defaultHeight) {
    // makeWidget already ran in the initialiser list, after the TComponent part was built, so the
    // widget exists here and only needs the default size.
    widget_->resize(width_, height_);
}

// Children are not destroyed here. Those this control owns go later, in ~TComponent's
// DestroyComponents, by which time they have no parent and their widgets stand alone.
TControl::~TControl() {
    // Children normally go first (they are created later); any left keep their
    // own widgets, which must not go down with ours.
    for (TControl* child : controls_) {
        child->DetachWidget();
        child->parent_ = nullptr;
    }
    // Leaving the parent's list keeps the parent from reaching this control when the parent goes
    // itself.
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    delete widget_;
}

void TControl::DetachWidget() noexcept {
    if (widget_) widget_->setParent(nullptr);
}

// The control leaves the old parent's list and joins the end of the new one. Its widget moves into
// the new container at the stored position and is shown, because Qt hides a widget whose parent
// changes.
void TControl::SetParent(TControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // A widget added last lies above its siblings.
        widget_->setParent(parent_->ContainerWidget());
        widget_->move(x_, y_);
        widget_->show();
    } else {
        // With no parent the widget becomes a top-level widget of its own.
        widget_->setParent(nullptr);
    }
}

// Walks up the parent chain starting with this control, so a form finds itself.
TForm* TControl::ParentForm() const noexcept {
    for (auto* c = const_cast<TControl*>(this); c; c = c->parent_)
        if (TForm* form = c->AsForm()) return form;
    return nullptr;
}

void TControl::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
    widget_->move(x, y);
}

void TControl::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
    widget_->resize(width, height);
}

void TControl::SetHitTest(bool value) {
    hitTest_ = value;
    // Qt's attribute means the opposite of HitTest, hence the negation.
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents, !value);
}

bool TControl::IsFocused() const { return widget_->hasFocus(); }

void TControl::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

void TControl::Click() {
    if (OnClick) OnClick(this);
}

// Any exception from Click or the flush is caught here and passed to ReportException, after one
// more flush attempt whose own failure is dropped.
void TControl::WidgetClicked() {
    try {
        Click();
        FlushViews();
    } catch (...) {
        // The box shows over what the handler left, if there is memory to show it.
        try {
            FlushViews();
        } catch (...) {
        }
        ReportException(this);
    }
}

// Width and height are set one at a time, each keeping the other's current value, so a definition
// may give them in either order.
bool TControl::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Position.X") {
        SetPosition(value.AsInt(), y_);
    } else if (name == "Position.Y") {
        SetPosition(x_, value.AsInt());
    } else if (name == "Size.Width") {
        SetSize(value.AsInt(), height_);
    } else if (name == "Size.Height") {
        SetSize(width_, value.AsInt());
    } else if (name == "Size.PlatformDefault") {
        // Ignored settings still go through their As call, so a value of the wrong kind raises
        // EReadError like any other.
        value.AsBool();  // the sizes given above stand either way
    } else if (name == "TabOrder") {
        SetTabOrder(value.AsInt());
    } else if (name == "HitTest") {
        SetHitTest(value.AsBool());
    } else if (name == "Touch.InteractiveGestures") {
        value.AsSet();  // no touch input here
    } else {
        return false;
    }
    return true;
}

// ---- TPanel ----

TPanel::TPanel(TComponent* owner) : TControl(owner, MakeWidget<PanelWidget>, 120, 100) {}

// ---- TTextControl ----

// Buttons and labels alike hold what they show as Qt's "text" property.
rtl::UnicodeString TTextControl::Text() const { return FromQString(Widget()->property("text").toString()); }

void TTextControl::SetText(const rtl::UnicodeString& text) { Widget()->setProperty("text", ToQString(text)); }

bool TTextControl::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Text") {
        SetText(value.AsString());
        return true;
    }
    return TControl::ReadProperty(name, value);
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* owner) : TTextControl(owner, MakeWidget<RadioWidget>, 120, 19) {}

bool TRadioButton::IsChecked() const { return WidgetAs<RadioWidget>().isChecked(); }

// The early return keeps UncheckOthers from running again for a button that is already checked;
// unchecking never touches other buttons.
void TRadioButton::SetIsChecked(bool value) {
    auto& w = WidgetAs<RadioWidget>();
    if (w.isChecked() == value) return;
    w.setChecked(value);
    if (value) UncheckOthers();
}

// Searches every radio widget under the top-level window, so a group spans the whole window rather
// than one parent. The control behind each widget is taken to be a radio button.
void TRadioButton::UncheckOthers() {
    QWidget* window = Widget()->window();
    const QString group = ToQString(groupName_);
    for (RadioWidget* w : window->findChildren<RadioWidget*>()) {
        auto* other = static_cast<TRadioButton*>(w->Control());
        if (other == this || !w->isChecked()) continue;
        // Group names are compared without case through QString, so A and a are one group, and an
        // empty name groups with other empty names.
        if (QString::compare(ToQString(other->groupName_), group, Qt::CaseInsensitive) == 0) w->setChecked(false);
    }
}

bool TRadioButton::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "IsChecked") {
        SetIsChecked(value.AsBool());
    } else if (name == "GroupName") {
        SetGroupName(value.AsString());
    } else {
        return TTextControl::ReadProperty(name, value);
    }
    return true;
}

// ---- TEdit ----

TEdit::TEdit(TComponent* owner) : TControl(owner, MakeWidget<EditWidget>, 100, 22) {}

rtl::UnicodeString TEdit::Text() const { return WidgetAs<EditWidget>().Text(); }

void TEdit::SetText(const rtl::UnicodeString& text) { WidgetAs<EditWidget>().setText(ToQString(text)); }

bool TEdit::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Text") {
        SetText(value.AsString());
        return true;
    }
    return TControl::ReadProperty(name, value);
}

// ---- TButton ----

TButton::TButton(TComponent* owner) : TTextControl(owner, MakeWidget<ButtonWidget>, 80, 22) {
    QObject::connect(&WidgetAs<ButtonWidget>(), &QAbstractButton::clicked, [this] { WidgetClicked(); });
}

// ---- TMemo ----

TMemo::TMemo(TComponent* owner)
    : TControl(owner, MakeWidget<MemoWidget>, 100, 100), lines_([this] { LinesChanged(); }) {}

// Taking this memo off the pending list keeps FlushViews from reaching it after it is gone.
TMemo::~TMemo() {
    auto& pending = PendingViews();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

void TMemo::SetReadOnly(bool value) {
    readOnly_ = value;
    WidgetAs<MemoWidget>().setReadOnly(value);
}

// Only the first change since the last update queues the memo and posts an update event. Later
// Adds find dirty_ already set, so a thousand Adds cost one rebuild.
void TMemo::LinesChanged() {
    if (dirty_) return;
    dirty_ = true;
    PendingViews().push_back(this);
    // Changes made outside an event handler show on the next turn of the loop.
    QCoreApplication::postEvent(Widget(), new QEvent(static_cast<QEvent::Type>(MemoWidget::UpdateEventType())));
}

// Clearing dirty_ and leaving the pending list come first, so a change made later queues the memo
// again, and a raise below does not leave it queued.
void TMemo::UpdateView() {
    if (!dirty_) return;
    dirty_ = false;
    auto& pending = PendingViews();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());

    // One text for the whole list, CR LF and lone CR or LF each one line break.
    qsizetype total = 0;
    // One unit per entry stands for its separator. Each line break inside an entry becomes at most
    // one LF, so the text never needs more than this.
    for (const auto& entry : lines_.items_) total += entry.Length() + 1;
    QString text;
    text.reserve(total);
    bool first = true;
    for (const auto& entry : lines_.items_) {
        if (!first) text += QChar(u'\n');
        first = false;
        const char16_t* p = entry.Data();
        const char16_t* end = p + entry.Length();
        const char16_t* run = p;
        // For the entry a, CR, LF, b, CR, c the runs a, b and c are copied with an LF after each
        // of the first two. CR LF becomes one break because the LF after a CR is skipped.
        for (; p != end; ++p) {
            if (*p != u'\r' && *p != u'\n') continue;
            text.append(reinterpret_cast<const QChar*>(run), p - run);
            text += QChar(u'\n');
            if (*p == u'\r' && p + 1 != end && p[1] == u'\n') ++p;
            run = p + 1;
        }
        text.append(reinterpret_cast<const QChar*>(run), end - run);
    }
    // Qt's text document does not check its allocations; it takes about 12
    // bytes a character (measured with 1,024,390 in 24,391 lines). Without
    // that much left the view is emptied and the update raises.
    constexpr std::size_t ViewBytesPerChar = 12;
    // For 1,000 characters the check asks for 12,000 bytes. When MemoryLeft refuses, the old view
    // is cleared first, so its memory is freed before RaiseOutOfMemory raises.
    if (!MemoryLeft(static_cast<std::size_t>(total) * ViewBytesPerChar)) {
        WidgetAs<MemoWidget>().clear();
        rtl::RaiseOutOfMemory();
    }
    WidgetAs<MemoWidget>().setPlainText(text);
}

rtl::UnicodeString TMemo::ViewText() const { return FromQString(WidgetAs<MemoWidget>().toPlainText()); }

bool TMemo::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "ReadOnly") {
        SetReadOnly(value.AsBool());
    } else if (name == "DataDetectorTypes") {
        value.AsSet();  // nothing is detected in the text
    } else if (name == "Viewport.Width" || name == "Viewport.Height") {
        value.AsInt();  // the view follows the control's size
    } else {
        return TControl::ReadProperty(name, value);
    }
    return true;
}

// The list is read afresh on each turn because UpdateView removes from it. A memo whose update
// raises has already left the list, so the loop does not repeat it.
void FlushViews() {
    // UpdateView takes each memo off the list.
    while (!PendingViews().empty()) PendingViews().back()->UpdateView();
}

// ---- TLabel ----

void TTextSettings::SetHorzAlign(TTextAlign align) {
    horzAlign_ = align;
    label_.ApplyAlignment();
}

// Labels start transparent for the mouse, with their widget aligned for the default Leading,
// before any definition setting arrives.
TLabel::TLabel(TComponent* owner) : TTextControl(owner, MakeWidget<LabelWidget>, 120, 17) {
    SetHitTest(false);
    ApplyAlignment();
}

// Leading maps to left and Trailing to right whatever the writing direction; vertical centring is
// kept for every choice.
void TLabel::ApplyAlignment() {
    Qt::Alignment h = Qt::AlignLeft;
    if (textSettings_.HorzAlign() == TTextAlign::Center) h = Qt::AlignHCenter;
    if (textSettings_.HorzAlign() == TTextAlign::Trailing) h = Qt::AlignRight;
    WidgetAs<LabelWidget>().setAlignment(h | Qt::AlignVCenter);
}

// Only Center, Leading and Trailing are accepted, matched with case; anything else raises
// EReadError.
bool TLabel::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "TextSettings.HorzAlign") {
        const std::string& id = value.AsIdentifier();
        if (id == "Center") {
            textSettings_.SetHorzAlign(TTextAlign::Center);
        } else if (id == "Leading") {
            textSettings_.SetHorzAlign(TTextAlign::Leading);
        } else if (id == "Trailing") {
            textSettings_.SetHorzAlign(TTextAlign::Trailing);
        } else {
            RaiseInvalidValue();
        }
    } else {
        return TTextControl::ReadProperty(name, value);
    }
    return true;
}

}  // namespace ui
