#include "ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>
#include <cstddef>

#include "rtl/SysUtils.h"
#include "ui/Controls.h"
#include "ui/QtSupport.h"

namespace ui {

namespace {
TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}

// A window manager activates a window that the user clicks, even one that a
// modal box blocks; the box then takes the activation back, so that Return
// and Escape still reach it.
class KeyboardKeeper {
public:
    explicit KeyboardKeeper(QWidget& box)
        : connection_(QObject::connect(
              qApp, &QGuiApplication::focusWindowChanged, &box,
              [&box](QWindow* window) {
                  if (window && window != box.windowHandle() && box.isVisible() && IsFormWindow(window)) {
                      box.raise();
                      box.activateWindow();
                  }
              },
              Qt::QueuedConnection)) {}
    ~KeyboardKeeper() { QObject::disconnect(connection_); }
    KeyboardKeeper(const KeyboardKeeper&) = delete;
    KeyboardKeeper& operator=(const KeyboardKeeper&) = delete;

private:
    static bool IsFormWindow(const QWindow* window) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) {
                TControl* control = ControlOf(w);
                return control && control->AsForm();
            }
        return false;
    }
    QMetaObject::Connection connection_;
};
}  // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
    TMessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int ShowMessageBox(TControl* owner, const rtl::UnicodeString& text, const rtl::UnicodeString& caption,
                   TMessageIcon icon, TMessageButtons buttons, TMessageModality modality, std::u16string_view suffix) {
    if (Hook())
        return Hook()({owner, suffix.empty() ? text : rtl::UnicodeString::Concat({text.View(), suffix}), caption, icon,
                       buttons, modality});
    // Qt does not check every allocation a box makes, and a box half built
    // for lack of memory can crash the program later. The first box of a new
    // connection needs about 1.5 MB, so with less than this left none is
    // built: the caller then reports on the standard error stream.
    constexpr std::size_t BoxMemory = 4 << 20;
    if (!MemoryLeft(BoxMemory)) rtl::RaiseOutOfMemory();
    // A box shown before the framework starts or after it has gone (a failed
    // start-up) connects to the window system for itself alone.
    const bool ownConnection = QCoreApplication::instance() == nullptr;
    EnsureQtApplication();
    {
        QMessageBox box(icon == TMessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, ToQString(caption),
                        ToQString(BoxText(text, suffix)), QMessageBox::Ok, owner ? owner->Widget() : nullptr);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        const KeyboardKeeper keeper(box);
        box.exec();
    }
    if (ownConnection) DestroyQtApplication();
    return mrOk;
}

}  // namespace ui
