#include "ui/Controls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>
#include <algorithm>
#include <limits>

#include "ui/Definition.h"
#include "ui/ReadErrors.h"
#include "ui/Forms.h"
#include "ui/Widgets.h"

namespace ui {

namespace {

template <class W>
QWidget* MakeWidget(TControl* control) {
    EnsureQtApplication();
    return new W(control);
}

// Memos whose view is behind their Lines.
std::vector<TMemo*>& PendingViews() {
    static std::vector<TMemo*> pending;
    return pending;
}

}  // namespace

// ---- widgets ----

PanelWidget::PanelWidget(TControl* control) : ControlLink(control) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setFocusPolicy(Qt::NoFocus);
}

RadioWidget::RadioWidget(TControl* control) : ControlLink(control) {
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
}

void RadioWidget::nextCheckState() {
    if (!isChecked()) static_cast<TRadioButton*>(Control())->SetIsChecked(true);
}

bool RadioWidget::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// ---- the edit box ----

namespace {

// Qt's line edit keeps one undo record (16 bytes) per character it inserts or
// removes, and never gives their memory back, not even when the text is set
// anew. So the records of the edits since the text was last set are kept
// under this limit: an edit that would pass it drops the history first, and
// an edit larger than the limit is made in one step that cannot be undone.
// 16,384 records are 256 KiB: far more than anyone types into a number box,
// and a pasted page of text still undoes, while a paste of megabytes leaves
// nothing behind.
constexpr qsizetype UndoRecordLimit = 16384;
// What an edit adds besides one record per character: a separator and the
// selection it replaced.
constexpr qsizetype EditRecords = 2;

// Mirrors Qt's test for a key that types its text.
bool TypesText(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return false;
    const QChar c = t.at(0);
    if (c.category() == QChar::Other_Format) return true;
    if (e->modifiers() == Qt::ControlModifier || e->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && t.size() > 1 && t.at(1).isLowSurrogate());
}

void CopyToClipboard(const QString& text) {
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

}  // namespace

EditWidget::EditWidget(TControl* control) : ControlLink(control) {
    setFocusPolicy(Qt::StrongFocus);
    setMaxLength(std::numeric_limits<int>::max());  // Qt's default would cut at 32767
    connect(this, &QLineEdit::textChanged, this, [this] {
        textRead_ = false;
        text_.Clear();
    });
}

const rtl::UnicodeString& EditWidget::Text() const {
    // Read more than once per handler call, and a pasted text can be megabytes.
    if (!textRead_) {
        text_ = FromQString(text());
        textRead_ = true;
    }
    return text_;
}

void EditWidget::SetText(const QString& text) {
    setText(text);
    history_ = 0;
}

// Before Qt makes an edit of `records` undo records: drops the history when
// they would take it past the limit. False when the edit alone would: the
// caller then makes it here, without records.
bool EditWidget::Fits(qsizetype records) {
    if (records > UndoRecordLimit) return false;
    if (history_ + records > UndoRecordLimit) DropHistory();
    history_ += records;
    return true;
}

void EditWidget::DropHistory() {
    const int cursor = cursorPosition(), start = selectionStart(), length = selectionLength();
    SetText(text());
    if (length == 0)
        setCursorPosition(cursor);
    else if (cursor == start)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
}

// The text with [from, to) replaced, set anew; the cursor after the insertion,
// where Qt's own edit leaves it.
void EditWidget::ReplaceText(qsizetype from, qsizetype to, QStringView insert) {
    const QString old = text();
    QString next;
    next.reserve(old.size() - (to - from) + insert.size());
    next.append(QStringView(old).left(from)).append(insert).append(QStringView(old).mid(to));
    SetText(next);
    setCursorPosition(static_cast<int>(from + insert.size()));
}

void EditWidget::ReplaceSelection(QStringView insert) {
    if (hasSelectedText())
        ReplaceText(selectionStart(), selectionEnd(), insert);
    else
        ReplaceText(cursorPosition(), cursorPosition(), insert);
}

void EditWidget::Paste(const QString& clip) {
    if (Fits(selectionLength() + clip.size() + EditRecords))
        paste();
    else
        ReplaceSelection(clip);
}

void EditWidget::Cut() {
    if (Fits(selectionLength() + EditRecords)) {
        cut();
    } else {
        CopyToClipboard(selectedText());
        ReplaceSelection({});
    }
}

void EditWidget::DeleteSelection() {
    if (Fits(selectionLength() + EditRecords))
        del();
    else
        ReplaceSelection({});
}

void EditWidget::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly() || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Qt's own handling of these keys, with the history kept in bounds.
    const bool wordBack = e->matches(QKeySequence::DeleteStartOfWord);
    if (e->matches(QKeySequence::Paste)) {
        Paste(QGuiApplication::clipboard()->text());
    } else if (e->matches(QKeySequence::Cut)) {
        Cut();
    } else if (wordBack || e->matches(QKeySequence::DeleteEndOfWord)) {
        // From the selection's anchor to the next word boundary.
        wordBack ? cursorWordBackward(true) : cursorWordForward(true);
        if (hasSelectedText()) DeleteSelection();
    } else if (e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine)) {
        const int from = e->matches(QKeySequence::DeleteEndOfLine) ? cursorPosition() : 0;
        setSelection(from, static_cast<int>(text().size()) - from);
        CopyToClipboard(selectedText());
        DeleteSelection();
    } else if (hasSelectedText() && (e->matches(QKeySequence::Delete) ||
                                     (e->key() == Qt::Key_Backspace && !(e->modifiers() & Qt::ControlModifier)))) {
        DeleteSelection();
    } else if (TypesText(e)) {
        if (Fits(selectionLength() + e->text().size() + EditRecords))
            QLineEdit::keyPressEvent(e);
        else
            ReplaceSelection(e->text());
        return;
    } else {
        if (e->matches(QKeySequence::Delete) || e->key() == Qt::Key_Backspace) Fits(2 + EditRecords);
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
}

void EditWidget::inputMethodEvent(QInputMethodEvent* e) {
    const bool fits = isReadOnly() || Fits(selectionLength() + e->commitString().size() +
                                           std::max(0, e->replacementLength()) + EditRecords);
    QLineEdit::inputMethodEvent(e);
    if (!fits) DropHistory();
}

void EditWidget::mouseReleaseEvent(QMouseEvent* e) {
    // The middle button pastes the selection of the window system where it has one.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (e->button() == Qt::MiddleButton && !isReadOnly() && clipboard->supportsSelection()) {
        const QString clip = clipboard->text(QClipboard::Selection);
        if (!Fits(clip.size() + EditRecords)) {
            deselect();
            ReplaceSelection(clip);
            e->accept();
            return;
        }
    }
    QLineEdit::mouseReleaseEvent(e);
}

void EditWidget::dropEvent(QDropEvent* e) {
    // Text dragged from another window goes in where it is dropped.
    if (!isReadOnly() && e->mimeData()->hasText() && e->source() != this) {
        const QString dropped = e->mimeData()->text();
        if (!Fits(dropped.size() + EditRecords)) {
            const int at = cursorPositionAt(e->position().toPoint());
            ReplaceText(at, at, dropped);
            e->acceptProposedAction();
            return;
        }
    }
    QLineEdit::dropEvent(e);
}

void EditWidget::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    // The menu's Cut, Paste and Delete go the way of their keys.
    for (QAction* action : menu->actions()) {
        const QString label = action->text().section(u'\t', 0, 0);
        void (EditWidget::*edit)() = nullptr;
        if (label == QLineEdit::tr("Cu&t")) {
            edit = &EditWidget::Cut;
        } else if (label == QLineEdit::tr("Delete")) {
            edit = &EditWidget::DeleteSelection;
        } else if (label == QLineEdit::tr("&Paste")) {
            action->disconnect(SIGNAL(triggered(bool)));
            connect(action, &QAction::triggered, this, [this] { Paste(QGuiApplication::clipboard()->text()); });
            continue;
        } else {
            continue;
        }
        action->disconnect(SIGNAL(triggered(bool)));
        connect(action, &QAction::triggered, this, edit);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

ButtonWidget::ButtonWidget(TControl* control) : ControlLink(control) {
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

namespace {
bool IsClickKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}
bool HasShiftCtrlAlt(const QKeyEvent* e) {
    return (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
}
}  // namespace

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    if (!IsClickKey(event->key())) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!HasShiftCtrlAlt(event)) ControlAccess::UserClick(*Control());
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event) {
    // The press has done all there is to do; the base class would click again.
    if (IsClickKey(event->key())) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

MemoWidget::MemoWidget(TControl* control) : ControlLink(control) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setUndoRedoEnabled(false);
}

int MemoWidget::UpdateEventType() {
    static const int type = QEvent::registerEventType();
    return type;
}

bool MemoWidget::event(QEvent* event) {
    if (event->type() == UpdateEventType()) {
        static_cast<TMemo*>(Control())->UpdateView();
        return true;
    }
    return QPlainTextEdit::event(event);
}

LabelWidget::LabelWidget(TControl* control) : ControlLink(control) {
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) ControlAccess::UserClick(*Control());
}

// ---- TControl ----

TControl::TControl(TComponent* owner, WidgetFactory makeWidget, int defaultWidth, int defaultHeight)
    : TComponent(owner), widget_(makeWidget(this)), width_(defaultWidth), height_(defaultHeight) {
    widget_->resize(width_, height_);
}

TControl::~TControl() {
    // Children normally go first (they are created later); any left keep their
    // own widgets, which must not go down with ours.
    for (TControl* child : controls_) {
        child->DetachWidget();
        child->parent_ = nullptr;
    }
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    delete widget_;
}

void TControl::DetachWidget() noexcept {
    if (widget_) widget_->setParent(nullptr);
}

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
        widget_->setParent(nullptr);
    }
}

TForm* TControl::ParentForm() const noexcept {
    const TControl* c = this;
    while (c) {
        if (auto* form = dynamic_cast<const TForm*>(c)) return const_cast<TForm*>(form);
        c = c->parent_;
    }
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
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents, !value);
}

bool TControl::IsFocused() const { return widget_->hasFocus(); }

void TControl::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::UserClick() {
    try {
        Click();
    } catch (...) {
        // The box shows over what the handler left, if there is memory to show it.
        try {
            FlushViews();
        } catch (...) {
        }
        if (Application) Application->HandleException(this);
    }
    FlushViews();
}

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

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* owner) : TControl(owner, MakeWidget<RadioWidget>, 120, 19) {}

rtl::UnicodeString TRadioButton::Text() const { return FromQString(static_cast<RadioWidget*>(Widget())->text()); }

void TRadioButton::SetText(const rtl::UnicodeString& text) {
    static_cast<RadioWidget*>(Widget())->setText(ToQString(text));
}

bool TRadioButton::IsChecked() const { return static_cast<RadioWidget*>(Widget())->isChecked(); }

void TRadioButton::SetIsChecked(bool value) {
    auto* w = static_cast<RadioWidget*>(Widget());
    if (w->isChecked() == value) return;
    w->setChecked(value);
    if (value) UncheckOthers();
}

void TRadioButton::UncheckOthers() {
    QWidget* window = Widget()->window();
    const QString group = ToQString(groupName_);
    for (RadioWidget* w : window->findChildren<RadioWidget*>()) {
        auto* other = static_cast<TRadioButton*>(w->Control());
        if (other == this || !w->isChecked()) continue;
        if (QString::compare(ToQString(other->groupName_), group, Qt::CaseInsensitive) == 0) w->setChecked(false);
    }
}

bool TRadioButton::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Text") {
        SetText(value.AsString());
    } else if (name == "IsChecked") {
        SetIsChecked(value.AsBool());
    } else if (name == "GroupName") {
        SetGroupName(value.AsString());
    } else {
        return TControl::ReadProperty(name, value);
    }
    return true;
}

// ---- TEdit ----

TEdit::TEdit(TComponent* owner) : TControl(owner, MakeWidget<EditWidget>, 100, 22) {}

rtl::UnicodeString TEdit::Text() const { return static_cast<EditWidget*>(Widget())->Text(); }

void TEdit::SetText(const rtl::UnicodeString& text) { static_cast<EditWidget*>(Widget())->SetText(ToQString(text)); }

bool TEdit::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Text") {
        SetText(value.AsString());
        return true;
    }
    return TControl::ReadProperty(name, value);
}

// ---- TButton ----

TButton::TButton(TComponent* owner) : TControl(owner, MakeWidget<ButtonWidget>, 80, 22) {
    QObject::connect(static_cast<ButtonWidget*>(Widget()), &QAbstractButton::clicked, [this] { UserClick(); });
}

rtl::UnicodeString TButton::Text() const { return FromQString(static_cast<ButtonWidget*>(Widget())->text()); }

void TButton::SetText(const rtl::UnicodeString& text) {
    static_cast<ButtonWidget*>(Widget())->setText(ToQString(text));
}

bool TButton::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Text") {
        SetText(value.AsString());
        return true;
    }
    return TControl::ReadProperty(name, value);
}

// ---- TMemo ----

TMemo::TMemo(TComponent* owner)
    : TControl(owner, MakeWidget<MemoWidget>, 100, 100), lines_([this] { LinesChanged(); }) {}

TMemo::~TMemo() {
    auto& pending = PendingViews();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

void TMemo::SetReadOnly(bool value) {
    readOnly_ = value;
    static_cast<MemoWidget*>(Widget())->setReadOnly(value);
}

void TMemo::LinesChanged() {
    if (dirty_) return;
    dirty_ = true;
    PendingViews().push_back(this);
    // Changes made outside an event handler show on the next turn of the loop.
    QCoreApplication::postEvent(Widget(), new QEvent(static_cast<QEvent::Type>(MemoWidget::UpdateEventType())));
}

void TMemo::UpdateView() {
    if (!dirty_) return;
    dirty_ = false;
    auto& pending = PendingViews();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());

    // One text for the whole list, CR LF and lone CR or LF each one line break.
    qsizetype total = 0;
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
        for (; p != end; ++p) {
            if (*p != u'\r' && *p != u'\n') continue;
            text.append(reinterpret_cast<const QChar*>(run), p - run);
            text += QChar(u'\n');
            if (*p == u'\r' && p + 1 != end && p[1] == u'\n') ++p;
            run = p + 1;
        }
        text.append(reinterpret_cast<const QChar*>(run), end - run);
    }
    static_cast<MemoWidget*>(Widget())->setPlainText(text);
}

rtl::UnicodeString TMemo::ViewText() const {
    return FromQString(static_cast<MemoWidget*>(Widget())->toPlainText());
}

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

void FlushViews() {
    // UpdateView takes each memo off the list.
    while (!PendingViews().empty()) PendingViews().back()->UpdateView();
}

// ---- TLabel ----

void TTextSettings::SetHorzAlign(TTextAlign align) {
    horzAlign_ = align;
    label_.ApplyAlignment();
}

TLabel::TLabel(TComponent* owner) : TControl(owner, MakeWidget<LabelWidget>, 120, 17) {
    SetHitTest(false);
    ApplyAlignment();
}

rtl::UnicodeString TLabel::Text() const { return FromQString(static_cast<LabelWidget*>(Widget())->text()); }

void TLabel::SetText(const rtl::UnicodeString& text) {
    static_cast<LabelWidget*>(Widget())->setText(ToQString(text));
}

void TLabel::ApplyAlignment() {
    Qt::Alignment h = Qt::AlignLeft;
    if (textSettings_.HorzAlign() == TTextAlign::Center) h = Qt::AlignHCenter;
    if (textSettings_.HorzAlign() == TTextAlign::Trailing) h = Qt::AlignRight;
    static_cast<LabelWidget*>(Widget())->setAlignment(h | Qt::AlignVCenter);
}

bool TLabel::ReadProperty(std::string_view name, const TDefinitionValue& value) {
    if (name == "Text") {
        SetText(value.AsString());
    } else if (name == "TextSettings.HorzAlign") {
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
        return TControl::ReadProperty(name, value);
    }
    return true;
}

}  // namespace ui
