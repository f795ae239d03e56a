// Inside the layer only: the messages of the errors raised while a form
// definition is read.
#pragma once

#include <string>

#include "rtl/UString.h"

namespace ui {

// An error's message from UTF-8 text: the names and classes of a definition,
// which the messages quote, are UTF-8.
inline rtl::UnicodeString MessageFromUtf8(const std::string& text) { return rtl::UnicodeString::FromUtf8(text); }

// Raises EReadError "Invalid property value": the value is of a kind the
// property does not take, or not one of those it knows.
[[noreturn]] void RaiseInvalidValue();

}  // namespace ui
