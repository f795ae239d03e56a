// Any bytes given to the icon decoder: it refuses or decodes, and never reads
// outside what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "MerivanIcon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const merivan::IconImage icon = merivan::DecodeIcon({data, size});
    const bool empty = icon.Width == 0 && icon.Height == 0 && icon.Argb.empty();
    const bool whole = icon.Width > 0 && icon.Height > 0 &&
                       icon.Argb.size() == static_cast<std::size_t>(icon.Width) * static_cast<std::size_t>(icon.Height);
    if (!empty && !whole) std::abort();
    return 0;
}
