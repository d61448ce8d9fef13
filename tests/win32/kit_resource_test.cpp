// tests/win32/kit_resource_test.cpp -- the built-in RLE8 "SPLASH" comes out of the program's
// resources with the pixels of the data file it was made from.
#include <gtest/gtest.h>

#include "kit/bitmap.h"
#include "test_window.h"

namespace {

TEST(BuiltInResource, SplashSurfaceHoldsThePictureOfItsDataFile) {
    Screen& screen = testwin::screen();
    if (screen.pixelFormat().isPalettised()) GTEST_SKIP() << "needs a display of 16 or 32 bits";
    kit::Bitmap file;
    ASSERT_TRUE(kit::loadBitmap("SPLASH.bmp", file)) << "SPLASH.bmp beside the test program";
    ASSERT_TRUE(file.isPalettised());

    Surface splash(screen, "SPLASH");
    ASSERT_TRUE(splash.hasImage());
    ASSERT_EQ(splash.width(), 640);
    ASSERT_EQ(splash.height(), 480);
    int compared = 0;
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 5) {
            uint8_t r, g, b;
            file.colorAt(x, y, r, g, b);
            ASSERT_EQ(testwin::pixelAt(splash, x, y), testwin::expectedPixel(screen.pixelFormat(), r, g, b))
                << x << "," << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 8000);
}

TEST(BuiltInResource, PaletteComesFromTheResourceColourTable) {
    Screen& screen = testwin::screen();
    kit::Bitmap file;
    ASSERT_TRUE(kit::loadBitmap("SPLASH.bmp", file));
    EXPECT_EQ(screen.loadPaletteFromBitmap("SPLASH"), 1);
    const PaletteEntry* entries = screen.paletteEntries();
    for (size_t i = 0; i < file.colors.size() && i < 256; ++i) {
        EXPECT_EQ(entries[i].red, file.colors[i].red) << i;
        EXPECT_EQ(entries[i].green, file.colors[i].green) << i;
        EXPECT_EQ(entries[i].blue, file.colors[i].blue) << i;
    }
    // A picture that cannot be read leaves the palette as it was and is no failure.
    EXPECT_EQ(screen.loadPaletteFromBitmap("no such palette.bmp"), 1);
    EXPECT_EQ(screen.paletteEntries()[1].red, file.colors.size() > 1 ? file.colors[1].red : entries[1].red);
}

}  // namespace
