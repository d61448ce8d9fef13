// tests/web/web_logic_test.cpp -- the plain parts of the web back end: the canvas's RGBA against the
// soft kit's own picture conversion, and the page's keys as scan codes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "kit/input.h"
#include "kit/pixel_format.h"
#include "kit/soft/blit.h"
#include "kit/soft/png.h"
#include "kit/web/web_keymap.h"
#include "kit/web/web_picture.h"

namespace {

// Pixels of every depth, with rows padded beyond their width as the soft kit's can be.
struct PixelCase {
    int depth;
};

class CanvasPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(CanvasPixels, RgbaMatchesTheKitsPictureAndTheReference) {
    constexpr int Width = 37;
    constexpr int Height = 5;
    const PixelFormat format = kit::pixelFormatForDepth(GetParam().depth);
    // Six bytes of padding end each row, so at depth 16 a row takes 37 * 2 + 6 = 80 bytes. A
    // conversion that stepped by width instead of pitch would go wrong from the second row on.
    const int32_t pitch = Width * format.bytesPerPixel() + 6;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * Height);
    // The fixed seed gives the same bytes on every run, so a failure repeats. The padding is
    // filled too, and would show up if read as pixels.
    std::mt19937 random(7);
    for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random());
    PaletteEntry palette[256];
    kit::fillDefaultPalette(palette);

    // Handed over empty and read below at three bytes a pixel, so pixelsToRgb has to size it. The
    // two buffers after it go out as bare pointers and are sized here.
    std::vector<uint8_t> rgb;
    soft::pixelsToRgb(pixels.data(), pitch, Width, Height, format, palette, rgb);
    std::vector<uint8_t> fast(Width * Height * 4);
    std::vector<uint8_t> reference(Width * Height * 4);
    webkit::toRgba(pixels.data(), pitch, Width, Height, format, palette, fast.data());
    soft::pixelsToColourBytes(soft::ConstPixelRows{pixels.data(), pitch}, Width, Height, format, palette, 4,
                              reference.data());
    // A mismatch here does not end the test: the loop still checks the reference itself against
    // the RGB picture, which helps tell which conversion is off.
    EXPECT_EQ(fast, reference);
    for (int i = 0; i < Width * Height; ++i) {
        ASSERT_EQ(std::memcmp(&reference[i * 4], &rgb[i * 3], 3), 0) << "pixel " << i;
        ASSERT_EQ(reference[i * 4 + 3], 0xFF) << "pixel " << i;
    }
}

// The browser's 32-bit back buffer is handed to the canvas as it stands: its bytes must be the
// colours the conversion would give.
TEST(CanvasOrder, BytesAreTheirColours) {
    const PixelFormat format{32, 0x0000FFu, 0x00FF00u, 0xFF0000u};
    ASSERT_TRUE(webkit::isCanvasOrder(format));
    // Depth alone must not decide: the kit's own 32-bit format has to be told apart from the
    // canvas's.
    EXPECT_FALSE(webkit::isCanvasOrder(kit::pixelFormatForDepth(32)));
    std::vector<uint8_t> pixels;
    // Low byte first, whatever the host's byte order: 0x123456 is stored as 56 34 12 00.
    for (uint32_t value : {0x000000u, 0x123456u, 0xFFFFFFu, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0x80FF01u})
        for (int b = 0; b < 4; ++b) pixels.push_back(static_cast<uint8_t>(value >> (8 * b)));
    const int width = static_cast<int>(pixels.size() / 4);
    std::vector<uint8_t> rgba(pixels.size());
    webkit::toRgba(pixels.data(), width * 4, width, 1, format, nullptr, rgba.data());
    // The fourth byte is left out: it is 0 in every source pixel, as no value reaches beyond 24
    // bits.
    for (int i = 0; i < width; ++i) EXPECT_EQ(std::memcmp(&rgba[i * 4], &pixels[i * 4], 3), 0) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, CanvasPixels,
                         ::testing::Values(PixelCase{8}, PixelCase{15}, PixelCase{16}, PixelCase{24}, PixelCase{32}));

TEST(PageKeys, CodesBecomeTheScanCodesTheGameReads) {
    const struct {
        const char* code;
        uint8_t dik;
    } cases[] = {
        {"Numpad8", KeyNumpad8}, {"Numpad1", KeyNumpad1}, {"ShiftLeft", KeyLeftShift}, {"Escape", KeyEscape},
        {"Enter", KeyReturn},    {"ArrowUp", 0xC8},       {"KeyW", 0x11},              {"ShiftRight", 0x36},
        {"Numpad5", 0x4C},       {"Unheard", 0},          {"", 0},                     {nullptr, 0},
    };
    // An unknown code, an empty one and a null pointer must all give 0.
    for (const auto& c : cases) EXPECT_EQ(webkit::directInputCode(c.code), c.dik) << (c.code ? c.code : "null");
}

TEST(PageKeys, OnlyScrollingAndGameKeysAreKeptFromThePage) {
    for (const char* code : {"Numpad8", "NumpadEnter", "ArrowLeft", "Space", "PageDown", "Home"})
        EXPECT_TRUE(webkit::isGameKey(code)) << code;
    // A scan code is not enough to be kept: ShiftLeft and Escape have one in the test above.
    for (const char* code : {"KeyR", "F5", "F12", "Tab", "ShiftLeft", "Escape"})
        EXPECT_FALSE(webkit::isGameKey(code)) << code;
}

}  // namespace
