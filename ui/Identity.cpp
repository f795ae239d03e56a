/*
 * Holds the application's name, version and icon in a function-local static and hands them to the
 * QApplication whenever one exists. Each setter stores its value, then applies it; applying
 * without an application does nothing, and the layer applies again for each new one.
 */
#include "ui/Identity.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include "ui/QtStrings.h"

namespace ui {

namespace {

// Kept apart from the QApplication: it can be set before there is one, and
// outlives each one the layer makes.
struct Identity {
    QString name;
    QString version;
    QImage icon;
};

Identity& TheIdentity() {
    static Identity identity;
    return identity;
}

}  // namespace

void SetApplicationIdentity(const rtl::UnicodeString& name, const rtl::UnicodeString& version) {
    TheIdentity().name = ToQString(name);
    TheIdentity().version = ToQString(version);
    ApplyApplicationIdentity();
}

void SetApplicationIcon(int width, int height, const std::uint32_t* argb) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, argb[y * width + x]);
    TheIdentity().icon = image;
    ApplyApplicationIdentity();
}

void ApplyApplicationIdentity() {
    if (!qApp) return;
    const Identity& id = TheIdentity();
    // Empty or null fields are skipped, leaving what Qt already has.
    if (!id.name.isEmpty()) QApplication::setApplicationName(id.name);
    if (!id.version.isEmpty()) QApplication::setApplicationVersion(id.version);
    if (!id.icon.isNull()) QApplication::setWindowIcon(QIcon(QPixmap::fromImage(id.icon)));
}

}  // namespace ui
