// How the application names itself to the window system.
#pragma once

#include <cstdint>

#include "rtl/UString.h"

namespace ui {

// Name, version and icon that the window system shows for the application and
// for every window that sets none of its own. `argb` is width * height pixels,
// row by row from the top, 0xAARRGGBB; the data is copied.
void SetApplicationIdentity(const rtl::UnicodeString& name, const rtl::UnicodeString& version);
void SetApplicationIcon(int width, int height, const std::uint32_t* argb);

// Inside the layer: gives what was set to the QApplication when there is one.
// The layer calls it each time it makes one.
void ApplyApplicationIdentity();

}  // namespace ui
