// Inside the layer only: the messages of the errors raised while a form
// definition is read.
#pragma once

#include <string>

#include "rtl/UString.h"

namespace ui {

// Names and classes in a definition are UTF-8 text.
inline rtl::UnicodeString Utf(const std::string& s) { return rtl::UnicodeString::FromUtf8(s); }

// Raises EReadError "Invalid property value": the value is of a kind the
// property does not take, or not one of those it knows.
[[noreturn]] void RaiseInvalidValue();

}  // namespace ui
