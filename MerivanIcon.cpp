/*
 * Turns the bytes of an .ico file into top-down 0xAARRGGBB pixels. DecodeIcon checks the
 * directory, then the first entry's bitmap header, then that the colour rows and mask fit, and
 * only then copies. Any failed check returns an empty IconImage. Every multi-byte field is
 * little-endian and is read through Read16 and Read32.
 */
#include "MerivanIcon.h"

#include <cstddef>

namespace merivan {

namespace {

std::uint32_t Read16(std::span<const unsigned char> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8;
}
std::uint32_t Read32(std::span<const unsigned char> d, std::size_t at) {
    return Read16(d, at) | Read16(d, at + 2) << 16;
}

}  // namespace

IconImage DecodeIcon(std::span<const unsigned char> file) {
    constexpr std::size_t DirectorySize = 6, EntrySize = 16, HeaderSize = 40;
    if (file.size() < DirectorySize + EntrySize) return {};
    // An icon directory has a reserved 0, type 1 and at least one entry; only the first entry is
    // read.
    if (Read16(file, 0) != 0 || Read16(file, 2) != 1 || Read16(file, 4) < 1) return {};

    const std::size_t size = Read32(file, DirectorySize + 8);
    const std::size_t offset = Read32(file, DirectorySize + 12);
    // Offset is tested first so that file.size() - offset cannot wrap below zero; the check before
    // the copy keeps the same order.
    if (offset > file.size() || size > file.size() - offset || size < HeaderSize) return {};
    const std::span<const unsigned char> image = file.subspan(offset, size);

    const auto width = static_cast<std::int32_t>(Read32(image, 4));
    const auto doubleHeight = static_cast<std::int32_t>(Read32(image, 8));
    // The header must be at least 40 bytes, with one plane, 32 bits per pixel and compression 0,
    // that is uncompressed.
    if (Read32(image, 0) < HeaderSize || Read16(image, 12) != 1 || Read16(image, 14) != 32 || Read32(image, 16) != 0)
        return {};
    // The height counts the colour rows and the mask rows.
    if (width < 1 || width > 256 || doubleHeight < 2 || doubleHeight > 512 || doubleHeight % 2 != 0) return {};
    const int height = doubleHeight / 2;

    const std::size_t colourStart = Read32(image, 0);
    const std::size_t colourSize = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // The 1-bit mask follows, each row padded to 32 bits; an image without
    // all of it is damaged, even though the alpha channel alone is used.
    const std::size_t maskSize = (static_cast<std::size_t>(width) + 31) / 32 * 4 * static_cast<std::size_t>(height);
    // For width 48, each mask row is (48 + 31) / 32 * 4 = 8 bytes, so height 48 needs 384 mask
    // bytes after the 48 * 48 * 4 = 9216 colour bytes.
    if (colourStart > image.size() || colourSize + maskSize > image.size() - colourStart) return {};

    IconImage result;
    result.Width = width;
    result.Height = height;
    result.Argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Stored bottom row first.
        const std::size_t row = colourStart + static_cast<std::size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * 4;
            // The stored bytes are blue, green, red, alpha, and they are reassembled here as
            // alpha, red, green, blue from the top bit down.
            result.Argb[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint32_t>(image[at + 3]) << 24 | static_cast<std::uint32_t>(image[at + 2]) << 16 |
                static_cast<std::uint32_t>(image[at + 1]) << 8 | image[at];
        }
    }
    return result;
}

}  // namespace merivan
