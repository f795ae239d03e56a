#include "ui/QtSupport.h"

#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QWidget>
#include <cstring>
#include <vector>

#include "ui/Forms.h"
#include "ui/Identity.h"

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

// Not destroyed with the statics: by then Qt's own may be gone. Finalization,
// or the box that made it, destroys it.
QApplication* made = nullptr;

// The connection that found the X server answering. It stays open until
// Qt has made its own: an X server can reset a connection made the moment
// another one closed, and Qt ends the process when its own is reset.
class XProbe {
public:
    bool Answers() {
        Close();
        connection_ = xcb_connect(nullptr, nullptr);
        return xcb_connection_has_error(connection_) == 0;
    }
    void Close() noexcept {
        if (connection_) xcb_disconnect(connection_);
        connection_ = nullptr;
    }
private:
    xcb_connection_t* connection_ = nullptr;
};
XProbe xProbe;

bool XServerAnswers() { return xProbe.Answers(); }

bool WaylandAnswers() {
    if (QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
            .entryList({QStringLiteral("libqwayland*")}, QDir::Files)
            .isEmpty())
        return false;  // Qt could not use it
    const QByteArray name = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? QByteArray("wayland-0")
                                                                            : qgetenv("WAYLAND_DISPLAY");
    const QByteArray path = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// Qt ends the process when none of its platforms can start, so the servers
// that its default platforms need are tried first. Other platforms (offscreen,
// a frame buffer) need no server and are left to Qt.
void CheckWindowSystem() {
    QList<QByteArray> platforms;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        platforms = qgetenv("QT_QPA_PLATFORM").split(';');
    } else {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
            platforms.append("wayland");
        platforms.append("xcb");
    }
    for (const QByteArray& entry : platforms) {
        const QByteArray name = entry.split(':').first().trimmed();
        if (name == "xcb" ? XServerAnswers() : name.startsWith("wayland") ? WaylandAnswers() : true) return;
    }
    const QByteArray display =
        qEnvironmentVariableIsEmpty("DISPLAY") ? qgetenv("WAYLAND_DISPLAY") : qgetenv("DISPLAY");
    if (display.isEmpty()) throw EWindowSystemError(u"No window system can be reached: no display is set");
    throw EWindowSystemError(u"No window system can be reached at display " +
                             rtl::UnicodeString::FromUtf8(std::string_view(display.constData(), display.size())));
}

// Qt starts helper threads as it connects, and waits forever for one that
// could not start (its thread stacks no longer fit in the memory left).
bool ThreadsCanStart() {
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) != 0) return false;
    ::pthread_join(thread, nullptr);
    return true;
}

}  // namespace

QApplication* EnsureQtApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    struct ProbeClosed {
        ~ProbeClosed() { xProbe.Close(); }
    } probeClosed;
    CheckWindowSystem();
    if (!ThreadsCanStart()) rtl::RaiseOutOfMemory();
    // The program has no command line: Qt always sees the same one.
    static int argc = 1;
    static char arg0[] = "application";
    static char* argv[] = {arg0, nullptr};
    made = new GuardedApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ApplyApplicationIdentity();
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

}  // namespace ui
