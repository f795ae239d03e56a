// Inside the layer only: our strings and Qt's, both UTF-16.
#pragma once

#include <QString>

#include "rtl/UString.h"

namespace ui {

inline QString ToQString(const rtl::UnicodeString& s) { return QString::fromUtf16(s.Data(), s.Length()); }
inline rtl::UnicodeString FromQString(const QString& s) {
    return rtl::UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<int>(s.size()));
}

}  // namespace ui
