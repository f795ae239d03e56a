#include "ui/QtSupport.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "ui/Forms.h"

namespace ui {

namespace {

// Exceptions must not cross Qt's own frames: event handlers of the layer catch
// their own; this is the last line for anything else the loop dispatches.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (Application) Application->HandleException(nullptr);
            return true;
        }
    }
};

struct Identity {
    QString name;
    QString version;
    QImage icon;
};

Identity& TheIdentity() {
    static Identity identity;
    return identity;
}

// Not destroyed with the statics: by then Qt's own may be gone. Finalization,
// or the box that made it, destroys it.
QApplication* made = nullptr;

void ApplyIdentity() {
    if (!qApp) return;
    const Identity& id = TheIdentity();
    if (!id.name.isEmpty()) QApplication::setApplicationName(id.name);
    if (!id.version.isEmpty()) QApplication::setApplicationVersion(id.version);
    if (!id.icon.isNull()) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(id.icon)));
}

}  // namespace

QApplication* EnsureQtApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    // The program has no command line: Qt always sees the same one.
    static int argc = 1;
    static char arg0[] = "application";
    static char* argv[] = {arg0, nullptr};
    made = new GuardedApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ApplyIdentity();
    return made;
}

void DestroyQtApplication() noexcept {
    delete made;
    made = nullptr;
}

TControl* ControlOf(QWidget* widget) noexcept {
    auto* link = dynamic_cast<ControlLink*>(widget);
    return link ? link->Control() : nullptr;
}

void SetApplicationIdentity(const rtl::UnicodeString& name, const rtl::UnicodeString& version) {
    TheIdentity().name = ToQString(name);
    TheIdentity().version = ToQString(version);
    ApplyIdentity();
}

void SetApplicationIcon(int width, int height, const std::uint32_t* argb) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, argb[y * width + x]);
    TheIdentity().icon = image;
    ApplyIdentity();
}

}  // namespace ui
