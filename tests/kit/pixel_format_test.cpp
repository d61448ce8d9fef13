// tests/kit/pixel_format_test.cpp -- display formats, packing both ways, the nearest palette colour.
#include <gtest/gtest.h>

#include "kit/pixel_format.h"

namespace {

TEST(PixelFormat, DepthsGiveTheDisplayFormats) {
    struct Case {
        int depth;
        int bits;
        uint32_t red, green, blue;
    };
    // Depth 15 is stored in 16-bit pixels and differs from 16 only in its masks. Depth 8 has no
    // masks because its pixels are palette indices, and 12 stands for a depth that is not
    // supported, which comes back as 0 bits.
    const Case cases[] = {
        {8, 8, 0, 0, 0},
        {15, 16, 0x7C00, 0x03E0, 0x001F},
        {16, 16, 0xF800, 0x07E0, 0x001F},
        {24, 24, 0xFF0000, 0xFF00, 0xFF},
        {32, 32, 0xFF0000, 0xFF00, 0xFF},
        {12, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PixelFormat f = kit::pixelFormatForDepth(c.depth);
        EXPECT_EQ(f.bitsPerPixel, c.bits) << c.depth;
        EXPECT_EQ(f.redMask, c.red) << c.depth;
        EXPECT_EQ(f.greenMask, c.green) << c.depth;
        EXPECT_EQ(f.blueMask, c.blue) << c.depth;
    }
}

// The shift is the position of the mask's lowest set bit and the width is the number of set bits:
// 0xF800 has bits 11 to 15 set, so 11 and 5.
TEST(PixelFormat, ChannelOfFindsShiftAndWidth) {
    EXPECT_EQ(kit::channelOf(0xF800).shift, 11);
    EXPECT_EQ(kit::channelOf(0xF800).width, 5);
    EXPECT_EQ(kit::channelOf(0x07E0).shift, 5);
    EXPECT_EQ(kit::channelOf(0x07E0).width, 6);
    // This mask reaches bit 31, so the bit scan must work on unsigned values.
    EXPECT_EQ(kit::channelOf(0xFF000000u).shift, 24);
    EXPECT_EQ(kit::channelOf(0xFF000000u).width, 8);
    // An empty mask has no lowest bit; only its width of 0 is promised here.
    EXPECT_EQ(kit::channelOf(0).width, 0);
}

TEST(PixelFormat, PackKeepsTheTopBitsOfEachComponent) {
    const PixelFormat f565 = kit::pixelFormatForDepth(16);
    const PixelFormat f555 = kit::pixelFormatForDepth(15);
    const PixelFormat f32 = kit::pixelFormatForDepth(32);
    EXPECT_EQ(kit::packRgb(f565, 255, 255, 255), 0xFFFFu);
    EXPECT_EQ(kit::packRgb(f555, 255, 255, 255), 0x7FFFu);
    // These are the smallest components that survive: 0x08 >> 3 is 1 in red and blue, 0x04 >> 2 is
    // 1 in green, so 0x0800 + 0x0020 + 0x0001 = 0x0821.
    EXPECT_EQ(kit::packRgb(f565, 0x08, 0x04, 0x08), 0x0821u);
    // A very dark colour falls to 0 on 5-6-5, which is why such map pixels turn transparent.
    EXPECT_EQ(kit::packRgb(f565, 7, 3, 7), 0u);
    EXPECT_EQ(kit::packRgb(f32, 0x12, 0x34, 0x56), 0x123456u);
}

TEST(PixelFormat, UnpackWidensByRepeatingTopBits) {
    for (int depth : {15, 16, 24, 32}) {
        const PixelFormat f = kit::pixelFormatForDepth(depth);
        uint8_t r, g, b;
        // Full and zero components must come back exactly at each depth, so 31 of 31 has to widen
        // to 255 and not to 248.
        kit::unpackRgb(f, kit::packRgb(f, 255, 0, 255), r, g, b);
        EXPECT_EQ(r, 255) << depth;
        EXPECT_EQ(g, 0) << depth;
        EXPECT_EQ(b, 255) << depth;
    }
    uint8_t r, g, b;
    // Red and blue are 16 of five bits: 16 << 3 | 16 >> 2 = 0x84. Green is 32 of six bits: 32 << 2
    // | 32 >> 4 = 0x82.
    kit::unpackRgb(kit::pixelFormatForDepth(16), 0x8410, r, g, b);  // each channel's top bit only
    EXPECT_EQ(r, 0x84);
    EXPECT_EQ(g, 0x82);
    EXPECT_EQ(b, 0x84);
}

TEST(PixelFormat, NearestPaletteIndex) {
    // Entries 2 and 3 are the same colour on purpose, so that the search has a tie to settle.
    PaletteEntry palette[4] = {{0, 0, 0, 0}, {250, 0, 0, 0}, {10, 10, 10, 0}, {10, 10, 10, 0}};
    EXPECT_EQ(kit::nearestPaletteIndex(palette, 4, 240, 5, 5), 1);
    EXPECT_EQ(kit::nearestPaletteIndex(palette, 4, 10, 10, 10), 2);  // the first exact match
    EXPECT_EQ(kit::nearestPaletteIndex(palette, 4, 12, 12, 12), 2);  // a tie goes to the lower index
    EXPECT_EQ(kit::nearestPaletteIndex(palette, 4, 1, 1, 1), 0);
}

// Red takes the top three bits of the index, green the next three and blue the low two. A group
// with all its bits set, such as 0xE0, 0x1C or 0x03, must reach the full 255.
TEST(PixelFormat, DefaultPaletteIsThreeThreeTwo) {
    PaletteEntry palette[256];
    kit::fillDefaultPalette(palette);
    EXPECT_EQ(palette[0].red, 0);
    EXPECT_EQ(palette[255].red, 255);
    EXPECT_EQ(palette[255].green, 255);
    EXPECT_EQ(palette[255].blue, 255);
    EXPECT_EQ(palette[0xE0].red, 255);
    EXPECT_EQ(palette[0xE0].green, 0);
    EXPECT_EQ(palette[0x1C].green, 255);
    EXPECT_EQ(palette[0x03].blue, 255);
    EXPECT_EQ(palette[0x03].red, 0);
}

}  // namespace
