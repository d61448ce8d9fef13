// tests/kit/screen_test.cpp -- the headless Screen: display set-ups, presentation, the palette, and
// pictures converted to the display's format.
#include <gtest/gtest.h>

#include <vector>

#include "bmp_writer.h"
#include "kit/pixel_format.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/soft_testing.h"

namespace {

TEST(Screen, WindowedTakesTheDesktopDepthAndFullScreenTheDepthGiven) {
    struct Case {
        bool fullScreen;
        int depth;
        int bits;
        uint32_t redMask;
    };
    // Depth 15 opens a display of 16 bits a pixel, and only the red mask 0x7C00 tells it from
    // depth 16.
    const Case cases[] = {{false, 8, 8, 0},        {false, 16, 16, 0xF800}, {false, 24, 24, 0xFF0000},
                          {false, 32, 32, 0xFF0000}, {true, 15, 16, 0x7C00},  {true, 16, 16, 0xF800}};
    for (const Case& c : cases) {
        Screen screen;
        // The full-screen cases get a 32-bit desktop, so a 16-bit result can only come from the
        // depth passed to openFullScreen.
        headless::setDesktopDepth(screen, c.fullScreen ? 32 : c.depth);
        const int opened = c.fullScreen ? screen.openFullScreen(nullptr, 640, 480, c.depth, 0)
                                        : screen.openWindowed(nullptr, 640, 480);
        ASSERT_EQ(opened, 1) << c.depth;
        EXPECT_TRUE(screen.isOpen());
        EXPECT_EQ(screen.isFullScreen(), c.fullScreen);
        EXPECT_EQ(screen.width(), 640);
        EXPECT_EQ(screen.height(), 480);
        EXPECT_EQ(screen.pixelFormat().bitsPerPixel, c.bits);
        EXPECT_EQ(screen.pixelFormat().redMask, c.redMask);
        // The back buffer is asked for its own format, which must agree with the one the screen
        // reports.
        PixelFormat back;
        ASSERT_TRUE(screen.backBuffer().pixelFormat(back));
        EXPECT_EQ(back.bitsPerPixel, c.bits);
        EXPECT_EQ(screen.backBuffer().width(), 640);
    }
}

TEST(Screen, UnsupportedDepthFailsAndLeavesItClosed) {
    Screen screen;
    // Depth 12 is the one for which pixelFormatForDepth gives 0 bits. After the failed open the
    // screen must act as if it had never been opened: present fails and the back buffer has no
    // image.
    EXPECT_EQ(screen.openFullScreen(nullptr, 640, 480, 12, 0), 0);
    EXPECT_FALSE(screen.isOpen());
    EXPECT_EQ(screen.present(1), KitFailed);
    EXPECT_FALSE(screen.backBuffer().hasImage());
}

TEST(Screen, PresentShowsTheBackBufferThroughThePalette) {
    Screen screen;
    headless::setDesktopDepth(screen, 8);
    ASSERT_EQ(screen.openWindowed(nullptr, 2, 1), 1);
    EXPECT_EQ(headless::presentCount(screen), 0);
    EXPECT_TRUE(headless::lastPicture(screen).empty());
    softtest::setPixel(screen.backBuffer(), 0, 0, 0xE0);  // red in 3-3-2
    softtest::setPixel(screen.backBuffer(), 1, 0, 7);
    const PaletteEntry grey{9, 8, 7, 0};
    // The palette changes after the pixel with index 7 was drawn and before the present. The
    // picture must show the new colour 9, 8, 7, because colours are looked up when presenting and
    // not when drawing.
    screen.setPaletteEntries(0, 7, 1, &grey);
    ASSERT_EQ(screen.present(1), KitOk);
    EXPECT_EQ(headless::presentCount(screen), 1);
    EXPECT_EQ(headless::lastPicture(screen), (std::vector<uint8_t>{255, 0, 0, 9, 8, 7}));
}

// The headless present takes the back buffer's memory: what it showed stays when the back buffer is
// drawn again, and a display opened at another size shows that size.
TEST(Screen, APresentedPictureStaysWhileTheNextFrameIsDrawn) {
    for (int depth : {8, 16, 32}) {
        Screen screen;
        headless::setDesktopDepth(screen, depth);
        ASSERT_EQ(screen.openWindowed(nullptr, 5, 3), 1);
        const PixelFormat format = screen.pixelFormat();
        // An 8-bit display has no masks to pack with, so the colours are given as 3-3-2 indices:
        // 0xE0 has all the red bits and 0x03 both blue bits.
        const uint32_t red = depth == 8 ? 0xE0u : kit::packRgb(format, 255, 0, 0);
        const uint32_t blue = depth == 8 ? 0x03u : kit::packRgb(format, 0, 0, 255);
        screen.backBuffer().clear(red);
        ASSERT_EQ(screen.present(1), KitOk);
        // This must be a copy. A reference would follow the picture the screen holds and the
        // comparison below would compare it with itself.
        const std::vector<uint8_t> shown = headless::lastPicture(screen);
        screen.backBuffer().clear(blue);
        // Only the last pixel of the 5 by 3 buffer is red. The first and last three bytes of the
        // next picture then show that it was taken whole and in order.
        softtest::setPixel(screen.backBuffer(), 4, 2, red);
        EXPECT_EQ(headless::lastPicture(screen), shown) << depth;
        ASSERT_EQ(screen.present(1), KitOk);
        const std::vector<uint8_t>& next = headless::lastPicture(screen);
        ASSERT_EQ(next.size(), shown.size()) << depth;
        EXPECT_EQ(std::vector<uint8_t>(next.begin(), next.begin() + 3), (std::vector<uint8_t>{0, 0, 255})) << depth;
        EXPECT_EQ(std::vector<uint8_t>(next.end() - 3, next.end()), (std::vector<uint8_t>{255, 0, 0})) << depth;

        // The same screen is opened again without being closed. The picture must shrink from 5 * 3
        // * 3 = 45 bytes to 7 * 2 * 3 = 42, so a buffer kept from the old size would fail.
        ASSERT_EQ(screen.openWindowed(nullptr, 7, 2), 1);
        screen.backBuffer().clear(red);
        ASSERT_EQ(screen.present(1), KitOk);
        EXPECT_EQ(headless::lastPicture(screen).size(), size_t{7 * 2 * 3}) << depth;
        EXPECT_EQ(std::vector<uint8_t>(headless::lastPicture(screen).end() - 3, headless::lastPicture(screen).end()),
                  (std::vector<uint8_t>{255, 0, 0}))
            << depth;
    }
}

TEST(Screen, PresentRestoresALostBackBuffer) {
    Screen screen;
    ASSERT_EQ(screen.openWindowed(nullptr, 4, 4), 1);
    // The first present finds the loss, restores the back buffer and reports KitSurfaceLost
    // without showing or counting a picture. The caller draws again, and the next present goes
    // through.
    softtest::markAllLost(screen);
    EXPECT_EQ(screen.present(1), KitSurfaceLost);
    EXPECT_EQ(headless::presentCount(screen), 0);
    EXPECT_FALSE(screen.backBuffer().isLost());
    EXPECT_EQ(screen.present(1), KitOk);
    EXPECT_EQ(headless::presentCount(screen), 1);
}

// The palette can be set and read without a display being open.
TEST(Screen, PaletteEntriesAreClampedToTheTable) {
    Screen screen;
    std::vector<PaletteEntry> many(300, PaletteEntry{1, 2, 3, 0});
    // Only entries 250 to 255 fit, so 6 of the 300 are written and the rest must not run past the
    // table.
    screen.setPaletteEntries(0, 250, 300, many.data());
    EXPECT_EQ(screen.paletteEntries()[255].red, 1);
    PaletteEntry defaults[256];
    kit::fillDefaultPalette(defaults);
    EXPECT_EQ(screen.paletteEntries()[249].green, defaults[249].green) << "entries before first are kept";
    // Neither a first entry below 0 nor one at 256 may touch entry 0: it would turn red 1, while
    // the default is 0.
    screen.setPaletteEntries(0, -5, 10, many.data());
    screen.setPaletteEntries(0, 256, 1, many.data());
    EXPECT_EQ(screen.paletteEntries()[0].red, 0);
}

TEST(Screen, PaletteFromABitmapsColourTable) {
    Screen screen;
    const std::vector<PaletteEntry> colors = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    kittest::TempFile file("kit_palette_test.bmp", kittest::makeBmp8(1, 1, colors, {1}));
    // A missing file still returns 1, so the result does not tell a caller whether the file was
    // used.
    EXPECT_EQ(screen.loadPaletteFromBitmap("kit_no_such_palette.bmp"), 1);
    EXPECT_EQ(screen.paletteEntries()[255].red, 255) << "a missing file keeps the default";
    ASSERT_EQ(screen.loadPaletteFromBitmap(file.name.c_str()), 1);
    EXPECT_EQ(screen.paletteEntries()[1].green, 50);
    EXPECT_EQ(screen.paletteEntries()[0].blue, 30);
    // The default has 255 here. The file names only two colours, so loading replaces the whole
    // table and does not merely overwrite the first entries.
    EXPECT_EQ(screen.paletteEntries()[255].red, 0) << "entries past the table are black";
}

TEST(Screen, PicturesOnAnEightBitDisplayKeepMatchingIndices) {
    Screen screen;
    headless::setDesktopDepth(screen, 8);
    ASSERT_EQ(screen.openWindowed(nullptr, 16, 16), 1);
    // Index 0xE0 is red in the default palette and keeps its index; index 1 is near-white here,
    // which the display shows at 0xFF; index 2 names pure red again but is not entry 2's colour.
    std::vector<PaletteEntry> colors(256);
    colors[0xE0] = {255, 0, 0, 0};
    colors[1] = {250, 250, 250, 0};
    colors[2] = {255, 0, 0, 0};
    kittest::TempFile file("kit_index_test.bmp", kittest::makeBmp8(3, 1, colors, {0xE0, 1, 2}));
    Surface picture(screen, file.name.c_str());
    ASSERT_TRUE(picture.hasImage());
    EXPECT_EQ(softtest::pixelAt(picture, 0, 0), 0xE0u);
    EXPECT_EQ(softtest::pixelAt(picture, 1, 0), 0xFFu);
    EXPECT_EQ(softtest::pixelAt(picture, 2, 0), 0xE0u);

    // There is no index to keep in a 24-bit picture, so each pixel goes to the nearest entry.
    // Green 250 is closest to full green at 0x1C, and blue 90 to the lowest blue step above black
    // at 0x01.
    kittest::TempFile rgbFile("kit_rgb_index_test.bmp", kittest::makeBmp24(2, 1, {0, 250, 0, 0, 0, 90}));
    Surface rgbPicture(screen, rgbFile.name.c_str());
    EXPECT_EQ(softtest::pixelAt(rgbPicture, 0, 0), 0x1Cu) << "nearest to green";
    EXPECT_EQ(softtest::pixelAt(rgbPicture, 1, 0), 0x01u) << "nearest to dark blue";
}

TEST(Screen, PicturesOnHiColourDisplaysArePacked) {
    for (int depth : {16, 24, 32}) {
        Screen screen;
        headless::setDesktopDepth(screen, depth);
        ASSERT_EQ(screen.openWindowed(nullptr, 16, 16), 1);
        // The first pixel uses index 1, so an index copied unconverted would read as 1. On 5-6-5
        // the right value is 0x8000 + 0x0200 + 0x0004 = 0x8204.
        kittest::TempFile file("kit_packed_test.bmp", kittest::makeBmp8(2, 1, {{0, 0, 0, 0}, {0x80, 0x40, 0x20, 0}}, {1, 0}));
        Surface picture(screen, file.name.c_str());
        ASSERT_EQ(picture.width(), 2) << depth;
        EXPECT_EQ(softtest::pixelAt(picture, 0, 0), kit::packRgb(screen.pixelFormat(), 0x80, 0x40, 0x20)) << depth;
    }
}

}  // namespace
