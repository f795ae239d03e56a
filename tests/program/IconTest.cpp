// The main icon as the program hands it to the window system.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "MerivanIcon.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A copy of the embedded bytes, so each test can spoil its own.
Bytes CompiledIn() {
    const auto file = merivan::MainIconFile();
    return Bytes(file.begin(), file.end());
}

// Pixels are 0xAARRGGBB: alpha in the top byte, blue in the lowest.
int Alpha(std::uint32_t p) { return static_cast<int>(p >> 24); }
int Red(std::uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
int Green(std::uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
// Both need alpha above 0, so a fully transparent pixel is neither red nor black.
bool IsRed(std::uint32_t p) { return Alpha(p) > 0 && Red(p) >= 0xC0 && Green(p) < 0x60 && Blue(p) < 0x60; }
bool IsBlack(std::uint32_t p) { return Alpha(p) > 0 && Red(p) < 0x40 && Green(p) < 0x40 && Blue(p) < 0x40; }

TEST(MainIcon, CompiledInBytesAreTheIconFile) {
    std::ifstream in(MERIVAN_SOURCE_DIR "/Merivan.ico", std::ios::binary);
    ASSERT_TRUE(in);
    const Bytes onDisk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(CompiledIn(), onDisk);
    // A 6-byte directory, one 16-byte entry and a single 1128-byte image.
    EXPECT_EQ(onDisk.size(), 6u + 16u + 1128u);
}

TEST(MainIcon, DecodesToABlackCandelabrumWithRedFlamesOnTransparency) {
    const merivan::IconImage icon = merivan::DecodeIcon(merivan::MainIconFile());
    ASSERT_EQ(icon.Width, 16);
    ASSERT_EQ(icon.Height, 16);
    ASSERT_EQ(icon.Argb.size(), 256u);
    // Argb runs top row first, with 16 pixels per row.
    auto at = [&](int x, int y) { return icon.Argb[static_cast<size_t>(y * 16 + x)]; };

    for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15 - 4}, {15, 15 - 4}})
        EXPECT_EQ(Alpha(at(x, y)), 0) << x << "," << y;

    // Every visible pixel is black or red; flames are above everything black,
    // which tells a picture upside down or with red and blue swapped.
    int lowestFlameRow = -1, highestBlackRow = 16, flames = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint32_t p = at(x, y);
            if (Alpha(p) == 0) continue;
            EXPECT_TRUE(IsRed(p) || IsBlack(p)) << std::hex << p << " at " << std::dec << x << "," << y;
            if (IsRed(p)) {
                ++flames;
                lowestFlameRow = std::max(lowestFlameRow, y);
            } else {
                highestBlackRow = std::min(highestBlackRow, y);
            }
        }
    EXPECT_GE(flames, 5);
    // Red appears only in rows 0 to 7 and there is no black in row 0. A picture flipped upside
    // down would put the flames in the bottom rows and fail here.
    EXPECT_LT(lowestFlameRow, 8);
    EXPECT_GT(highestBlackRow, 0);
    // The base stands on the bottom row.
    int bottom = 0;
    // y = 15 is the bottom row, so at least six black pixels there form the base.
    for (int x = 0; x < 16; ++x) bottom += IsBlack(at(x, 15)) ? 1 : 0;
    EXPECT_GE(bottom, 6);
}

// Offsets into the file: 6-byte directory, 16-byte entry, then the image.
constexpr size_t Entry = 6, Image = 22;

// Little-endian, as the icon format stores numbers. Put32 writes the low half first, so 40 becomes
// the bytes 28 00 00 00.
void Put16(Bytes& b, size_t at, std::uint32_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(Bytes& b, size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Each case spoils one field of a fresh copy of the embedded icon. Entry + 8 and Entry + 12 are
// the entry's image size and offset; Image + 4 to Image + 16 are the header's width, height,
// planes, bit count and compression. With 1128 image bytes, a size of 1129 reaches one byte past
// the file.
TEST(DecodeIcon, RefusesWhatIsNotAnUncompressed32BitIcon) {
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"directory only", [](Bytes& b) { b.resize(6); }},
        {"a cursor file", [](Bytes& b) { Put16(b, 2, 2); }},
        {"no images", [](Bytes& b) { Put16(b, 4, 0); }},
        {"image offset past the end", [](Bytes& b) { Put32(b, Entry + 12, static_cast<std::uint32_t>(b.size()) + 1); }},
        {"image size past the end", [](Bytes& b) { Put32(b, Entry + 8, 1129); }},
        {"image offset and size that wrap around", [](Bytes& b) { Put32(b, Entry + 8, 0xFFFFFFF0u); }},
        {"image cut short", [](Bytes& b) { b.pop_back(); }},
        {"8 bits per pixel", [](Bytes& b) { Put16(b, Image + 14, 8); }},
        {"compressed", [](Bytes& b) { Put32(b, Image + 16, 3); }},
        {"two planes", [](Bytes& b) { Put16(b, Image + 12, 2); }},
        {"no width", [](Bytes& b) { Put32(b, Image + 4, 0); }},
        {"negative width", [](Bytes& b) { Put32(b, Image + 4, 0xFFFFFFF0u); }},
        {"odd height", [](Bytes& b) { Put32(b, Image + 8, 31); }},
        {"taller than its colour data", [](Bytes& b) { Put32(b, Image + 8, 34); }},
        {"wider than its colour data", [](Bytes& b) { Put32(b, Image + 4, 17); }},
        {"header size past the image", [](Bytes& b) { Put32(b, Image, 2000); }},
    };
    for (const auto& c : cases) {
        Bytes file = CompiledIn();
        c.spoil(file);
        const merivan::IconImage icon = merivan::DecodeIcon(file);
        // A refusal is an empty image: no pixels and width 0.
        EXPECT_TRUE(icon.Argb.empty()) << c.what;
        EXPECT_EQ(icon.Width, 0) << c.what;
    }
}

TEST(DecodeIcon, ReadsEachPixelFromItsPlace) {
    // A 2 x 2 image of four different pixels, stored bottom row first as BGRA.
    Bytes file(6 + 16 + 40 + 16 + 8, 0);
    // The buffer holds the directory, one entry, a 40-byte header, 16 bytes of colour for 2 × 2
    // pixels and 8 bytes of mask (4 per row), left zero. Type 1 marks an icon file, and the count
    // is one image.
    Put16(file, 2, 1);
    Put16(file, 4, 1);
    Put32(file, Entry + 8, 40 + 16 + 8);
    Put32(file, Entry + 12, Image);
    Put32(file, Image, 40);
    Put32(file, Image + 4, 2);
    // Height 4 counts colour rows and mask rows together, twice the 2 visible rows.
    Put32(file, Image + 8, 4);
    Put16(file, Image + 12, 1);
    Put16(file, Image + 14, 32);
    const unsigned char bgra[] = {
        0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14,  // bottom left, bottom right
        0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34,  // top left, top right
    };
    std::copy(std::begin(bgra), std::end(bgra), file.begin() + Image + 40);

    const merivan::IconImage icon = merivan::DecodeIcon(file);
    ASSERT_EQ(icon.Width, 2);
    ASSERT_EQ(icon.Height, 2);
    // The top row comes first, and each pixel's bytes B, G, R, A become 0xAARRGGBB: 21 22 23 24
    // gives 0x24232221.
    EXPECT_EQ(icon.Argb, (std::vector<std::uint32_t>{0x24232221, 0x34333231, 0x04030201, 0x14131211}));
}

}  // namespace
