#include "ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/Forms.h"
#include "ui/QtSupport.h"

namespace ui {

namespace {
TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}
}  // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
    TMessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int ShowMessageBox(TForm* owner, const rtl::UnicodeString& text, const rtl::UnicodeString& caption,
                   TMessageIcon icon, TMessageButtons buttons, TMessageModality modality,
                   std::u16string_view suffix) {
    if (Hook())
        return Hook()({owner, suffix.empty() ? text : rtl::UnicodeString::Concat({text.View(), suffix}), caption,
                       icon, buttons, modality});
    // A box shown before the framework starts or after it has gone (a failed
    // start-up) connects to the window system for itself alone.
    const bool ownConnection = QCoreApplication::instance() == nullptr;
    EnsureQtApplication();
    {
        QMessageBox box(icon == TMessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                        ToQString(caption), ToQString(BoxText(text, suffix)), QMessageBox::Ok,
                        owner ? owner->Widget() : nullptr);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(modality == TMessageModality::TaskModal || !owner ? Qt::ApplicationModal
                                                                                 : Qt::WindowModal);
        box.exec();
    }
    if (ownConnection) DestroyQtApplication();
    return mrOk;
}

}  // namespace ui
