// The main icon (Merivan.ico, compiled into the program) as pixels for the
// window system, which has no reader of its own for the .ico format.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace merivan {

struct IconImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Argb;  // row by row from the top, 0xAARRGGBB
};

// The bytes of Merivan.ico.
std::span<const unsigned char> MainIconFile();

// The first image of an .ico file, which must be an uncompressed 32-bit one
// with its alpha channel; an empty image when the data is not such a file.
IconImage DecodeIcon(std::span<const unsigned char> file);

}  // namespace merivan
