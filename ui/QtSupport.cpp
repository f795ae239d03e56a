#include "ui/QtSupport.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "ui/Classes.h"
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
        } catch (const std::bad_alloc&) {
            MarkQtHalfBuilt();
            ReportException(nullptr);
            return true;
        } catch (...) {
            ReportException(nullptr);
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
    const QByteArray name =
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? QByteArray("wayland-0") : qgetenv("WAYLAND_DISPLAY");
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
    const QByteArray display = qEnvironmentVariableIsEmpty("DISPLAY") ? qgetenv("WAYLAND_DISPLAY") : qgetenv("DISPLAY");
    if (display.isEmpty()) throw EWindowSystemError(u"No window system can be reached: no display is set");
    throw EWindowSystemError(u"No window system can be reached at display " +
                             rtl::UnicodeString::FromUtf8(std::string_view(display.constData(), display.size())));
}

// Qt starts some of its threads only when it first needs them, and waits
// forever for one that could not start: the X event reader as it connects,
// the D-Bus connection when the accessibility bridge first speaks (a radio
// button checked while the window is read), the pool that the raster engine
// hands large fills to (a scroll bar painted after a lookup). So all of them
// start here, while the program starts, and Qt's word that one did not is
// heard at once.

// The X reader and the D-Bus thread get the default stack; the pool's thread
// runs only fill and conversion loops.
constexpr int DefaultStackThreads = 2;
constexpr int PoolStackBytes = 512 * 1024;

// Whether `count` threads can run at once. When they end, the C library keeps
// their stacks for the next threads it starts, Qt's, right after.
bool ThreadsCanStart(int count) {
    pthread_t threads[DefaultStackThreads];
    int started = 0;
    {
        static std::mutex gate;
        const std::lock_guard held(gate);
        const auto waitAtGate = [](void* gate) -> void* {
            const std::lock_guard passed(*static_cast<std::mutex*>(gate));
            return nullptr;
        };
        while (started < count && ::pthread_create(&threads[started], nullptr, waitAtGate, &gate) == 0) ++started;
    }
    for (int i = 0; i < started; ++i) ::pthread_join(threads[i], nullptr);
    return started == count;
}

// Qt says so on its message output when one of its threads could not start.
class ThreadRefusals {
public:
    ThreadRefusals() {
        heard_ = false;
        chained_ = qInstallMessageHandler(&Hear);
    }
    ~ThreadRefusals() { qInstallMessageHandler(chained_); }
    ThreadRefusals(const ThreadRefusals&) = delete;
    ThreadRefusals& operator=(const ThreadRefusals&) = delete;
    bool Heard() const noexcept { return heard_; }

private:
    static void Hear(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(QLatin1StringView("QThread::start: Thread creation error"))) heard_ = true;
        chained_(type, context, message);
    }
    static inline QtMessageHandler chained_ = nullptr;
    static inline std::atomic<bool> heard_ = false;
};

// Set once a thread of Qt's did not start (what waits for it would wait
// forever) or Qt's start-up failed half way: Qt is not used again in this
// process.
bool qtStuck = false;
std::atomic<bool> halfBuilt = false;

// The raster engine's fills wait for the global pool: one thread, started
// now and never let go, so that the pool never needs another. The pool goes
// with the application, and waits for its threads as it goes: an application
// whose pool thread did not start is never destroyed.
void StartPoolThread(const ThreadRefusals& refusals) {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->setStackSize(PoolStackBytes);
    static QSemaphore running;
    pool->start([] { running.release(); });
    if (!refusals.Heard()) running.acquire();
}

// Looking a D-Bus connection up by name starts the thread that serves them
// all, and does not wait for it as the session bus does. The accessibility
// bridge then connects through it.
void StartDBusThread(const ThreadRefusals& refusals) {
    const QDBusConnection none(QStringLiteral("merivan-none"));
    if (!refusals.Heard()) QAccessible::isActive();
}

}  // namespace

QApplication* EnsureQtApplication() {
    if (qtStuck) rtl::RaiseOutOfMemory();
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    struct ProbeClosed {
        ~ProbeClosed() { xProbe.Close(); }
    } probeClosed;
    CheckWindowSystem();
    // Besides the stacks, Qt's start takes about 2 MB (1.3 MB measured, and
    // the pool's stack). Glib, under Qt's event loops, ends the process when
    // one of its allocations fails, so Qt does not start without that room.
    constexpr std::size_t StartMemory = 4 << 20;
    if (!ThreadsCanStart(DefaultStackThreads) || !MemoryLeft(StartMemory)) rtl::RaiseOutOfMemory();
    const ThreadRefusals refusals;
    // The program has no command line: Qt always sees the same one.
    static int argc = 1;
    static char arg0[] = "application";
    static char* argv[] = {arg0, nullptr};
    bool canDestroy = true;  // not once the pool may wait for a thread that never came
    try {
        // Qt keeps pointing at an application that failed half way through
        // its constructor: its memory must stay.
        made = new (::operator new(sizeof(GuardedApplication))) GuardedApplication(argc, argv);
        if (!refusals.Heard()) {
            canDestroy = false;
            StartPoolThread(refusals);
            canDestroy = !refusals.Heard();
        }
        if (!refusals.Heard()) StartDBusThread(refusals);
        if (!refusals.Heard()) {
            QApplication::setQuitOnLastWindowClosed(false);
            ApplyApplicationIdentity();
            QFontDatabase::families();  // reads the font configuration
        }
    } catch (...) {
        // Most of Qt does not clean up behind an exception: what it half built
        // stays as it is, never used or destroyed again.
        made = nullptr;
        qtStuck = true;
        MarkQtHalfBuilt();
        try {
            throw;
        } catch (const std::bad_alloc&) {
            rtl::RaiseOutOfMemory();
        }
    }
    if (refusals.Heard()) {
        qtStuck = true;
        if (canDestroy) DestroyQtApplication();
        made = nullptr;
        rtl::RaiseOutOfMemory();
    }
    return made;
}

bool MemoryLeft(std::size_t bytes) noexcept {
    if (bytes == 0) return true;
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    ::munmap(block, bytes);
    return true;
}

void MarkQtHalfBuilt() noexcept { halfBuilt = true; }
bool QtHalfBuilt() noexcept { return halfBuilt; }

void DestroyQtApplication() noexcept {
    if (!halfBuilt) delete made;
    made = nullptr;
}

TControl* ControlOf(QWidget* widget) noexcept {
    auto* link = dynamic_cast<ControlLink*>(widget);
    return link ? link->Control() : nullptr;
}

}  // namespace ui
