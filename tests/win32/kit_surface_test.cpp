// tests/win32/kit_surface_test.cpp -- surfaces, sheets and sprites on DirectDraw give the pixels the
// kit promises, at the X display's depth.
#include <gtest/gtest.h>

#include "kit/sprite.h"
#include "kit/tile_sheet.h"
#include "test_window.h"

using testwin::expectedPixel;
using testwin::pixelAt;
using testwin::setPixel;

namespace {

// Expectations in red, green and blue: these run on the 16- and 32-bit displays.
class DirectDrawSurface : public ::testing::Test {
protected:
    // The expectations are built from channel masks, which say nothing about a palettised pixel. A
    // skip here also keeps the test body from running.
    void SetUp() override {
        if (format.isPalettised()) GTEST_SKIP() << "needs a display of 16 or 32 bits";
    }

    Screen& screen = testwin::screen();
    // Initialised from screen, so it has to stay declared after it.
    PixelFormat format = screen.pixelFormat();

    uint32_t rgb(uint8_t red, uint8_t green, uint8_t blue) const { return expectedPixel(format, red, green, blue); }
};

TEST_F(DirectDrawSurface, BackBufferHasTheDesktopFormat) {
    HDC dc = GetDC(nullptr);
    int desktopBits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    struct Expected {
        int bits;
        uint32_t red, green, blue;
    };
    // The two layouts accepted are 5-6-5 at 16 bits and 8-8-8 in the low 24 bits at 32. Another
    // desktop depth leaves match null and stops the test before it is dereferenced.
    const Expected table[] = {{16, 0xF800, 0x07E0, 0x001F}, {32, 0xFF0000, 0x00FF00, 0x0000FF}};
    const Expected* match = nullptr;
    for (const Expected& row : table) {
        if (row.bits == desktopBits) match = &row;
    }
    ASSERT_NE(match, nullptr) << "desktop depth " << desktopBits;
    PixelFormat back;
    ASSERT_TRUE(screen.backBuffer().pixelFormat(back));
    EXPECT_EQ(back.bitsPerPixel, match->bits);
    EXPECT_EQ(back.redMask, match->red);
    EXPECT_EQ(back.greenMask, match->green);
    EXPECT_EQ(back.blueMask, match->blue);
    EXPECT_EQ(format.bitsPerPixel, back.bitsPerPixel);
    EXPECT_EQ(screen.backBuffer().width(), 640);
    EXPECT_EQ(screen.backBuffer().height(), 480);
}

TEST_F(DirectDrawSurface, ClearFillsEveryPixel) {
    Surface surface(screen, 9, 5);
    ASSERT_TRUE(surface.hasImage());
    const uint32_t value = rgb(0x40, 0x80, 0xC0);
    EXPECT_EQ(surface.clear(value), KitOk);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x) ASSERT_EQ(pixelAt(surface, x, y), value) << x << "," << y;
    }
}

TEST_F(DirectDrawSurface, BlitFastLeavesKeyPixelsOutOnlyWithTheKey) {
    const uint32_t background = rgb(0, 0, 0xFF), key = 0, other = rgb(0xFF, 0xFF, 0);
    Surface source(screen, 2, 1);
    setPixel(source, 0, 0, key);
    setPixel(source, 1, 0, other);
    // The key is set on the source once and stays set for both cases, so only the useKey argument
    // decides whether the first pixel is skipped or copied as it is.
    source.setSourceColorKey(key);
    struct Case {
        bool useKey;
        uint32_t first;
    };
    for (const Case& c : {Case{true, background}, Case{false, key}}) {
        Surface dest(screen, 4, 2);
        dest.clear(background);
        // The 2 x 1 source covers (1, 1) and (2, 1); the pixels to the left and above are read
        // afterwards to show that nothing spilled over.
        EXPECT_EQ(dest.blitFast(1, 1, source, Rect{0, 0, 2, 1}, c.useKey), KitOk);
        EXPECT_EQ(pixelAt(dest, 1, 1), c.first) << "useKey " << c.useKey;
        EXPECT_EQ(pixelAt(dest, 2, 1), other);
        EXPECT_EQ(pixelAt(dest, 0, 1), background);
        EXPECT_EQ(pixelAt(dest, 1, 0), background);
    }
}

TEST_F(DirectDrawSurface, BlitFastRefusesRectanglesOutsideEitherSurface) {
    Surface source(screen, 4, 4);
    source.clear(rgb(0xFF, 0, 0));
    Surface dest(screen, 8, 8);
    struct Case {
        int x, y;
        Rect rect;
    };
    // The first row breaks the source rectangle: left of 0, right and bottom past 4, and an empty
    // one with left equal to right. The second breaks the destination: negative positions, and 5 +
    // 4 = 9 past the size of 8. The blit must refuse these outright and not clip them.
    const Case cases[] = {
        {0, 0, {-1, 0, 3, 4}},  {0, 0, {0, 0, 5, 4}}, {0, 0, {0, 1, 4, 5}}, {0, 0, {2, 2, 2, 3}},
        {-1, 0, {0, 0, 4, 4}},  {0, -1, {0, 0, 4, 4}}, {5, 0, {0, 0, 4, 4}}, {0, 5, {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        dest.clear(0);
        EXPECT_EQ(dest.blitFast(c.x, c.y, source, c.rect, false), KitInvalidRect)
            << c.x << "," << c.y << " " << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
            << c.rect.bottom;
        EXPECT_EQ(pixelAt(dest, 4, 4), 0u);
    }
    // The edges themselves are inside.
    EXPECT_EQ(dest.blitFast(4, 4, source, Rect{0, 0, 4, 4}, false), KitOk);
    // Right and bottom are exclusive, so 4 + 4 = 8 just fits and the last pixel copied lands on
    // (7, 7).
    EXPECT_EQ(pixelAt(dest, 7, 7), rgb(0xFF, 0, 0));
}

TEST_F(DirectDrawSurface, NamedBitmapFileIsConvertedToTheDisplayFormat) {
    // Low bits set everywhere, so a conversion that rounds instead of truncating shows.
    const std::vector<uint8_t> picture = {0xFF, 0x00, 0x00, 0x07, 0xFF, 0x03, 0x1F, 0x3F, 0xFF,
                                          0x00, 0x00, 0x00, 0x84, 0x42, 0x21, 0xFF, 0xFF, 0xFF};
    std::string name = testwin::writeBmp24("kit_test_picture.bmp", 3, 2, picture);
    Surface surface(screen, name.c_str());
    ASSERT_TRUE(surface.hasImage());
    EXPECT_EQ(surface.width(), 3);
    EXPECT_EQ(surface.height(), 2);
    EXPECT_FALSE(surface.hasSourceColorKey());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = &picture[(y * 3 + x) * 3];
            // Pixel (1, 0) has red 0x07: cut to five bits it is 0, while rounding would give 1.
            EXPECT_EQ(pixelAt(surface, x, y), rgb(p[0], p[1], p[2])) << x << "," << y;
        }
    }

    screen.backBuffer().clear(0);
    // Three columns from 637 and two rows from 478 end exactly in the corner (639, 479), which
    // receives the picture's last, white pixel.
    EXPECT_EQ(surface.drawOpaque(637, 478, screen.backBuffer()), KitOk);
    EXPECT_EQ(pixelAt(screen.backBuffer(), 639, 479), rgb(0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(surface.reload());
    EXPECT_EQ(pixelAt(surface, 2, 0), rgb(0x1F, 0x3F, 0xFF));
}

TEST_F(DirectDrawSurface, MissingOrDamagedBitmapGivesNoImage) {
    // The file opens with the BM signature but no valid header follows, so a loader that checks
    // only the signature would accept it.
    std::string damaged = "kit_test_damaged.bmp";
    FILE* out = std::fopen(damaged.c_str(), "wb");
    std::fputs("BM this is not a bitmap", out);
    std::fclose(out);
    for (const char* name : {"no such picture.bmp", damaged.c_str()}) {
        Surface surface(screen, name);
        // A failed load still leaves an object that can be asked: it reports width 0, and drawing
        // it returns KitFailed.
        EXPECT_FALSE(surface.hasImage()) << name;
        EXPECT_EQ(surface.width(), 0);
        EXPECT_EQ(surface.drawOpaque(0, 0, screen.backBuffer()), KitFailed);
    }
}

TEST_F(DirectDrawSurface, UploadBgr24WritesThePictureWithAnyStride) {
    Surface surface(screen, 4, 3);
    surface.clear(0);
    // 3 x 2 pixels of blue, green, red, rows 11 bytes apart.
    std::vector<uint8_t> rows(22, 0);
    const uint8_t colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {33, 66, 99}, {255, 255, 255}, {8, 4, 8}};
    for (int i = 0; i < 6; ++i) {
        // The rows are 9 bytes of pixels and 2 of padding, so pixel 4 (row 1, column 1) starts at
        // 11 + 3 = 14.
        uint8_t* at = &rows[(i / 3) * 11 + (i % 3) * 3];
        at[0] = colours[i][2];
        at[1] = colours[i][1];
        at[2] = colours[i][0];
    }
    ASSERT_TRUE(surface.uploadBgr24(rows.data(), 3, 2, 11));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pixelAt(surface, i % 3, i / 3), rgb(colours[i][0], colours[i][1], colours[i][2])) << i;
    }
    // Column 3 lies beyond the 3-pixel picture and must keep its cleared value.
    EXPECT_EQ(pixelAt(surface, 3, 0), 0u);
    // Five pixels do not fit a surface 4 wide. The refusal has to come before the rows are read,
    // as two rows of 15 bytes would run past the 22-byte buffer.
    EXPECT_FALSE(surface.uploadBgr24(rows.data(), 5, 2, 15));
    // A stride of 8 is shorter than one row of 3 * 3 = 9 bytes.
    EXPECT_FALSE(surface.uploadBgr24(rows.data(), 3, 2, 8));
}

TEST_F(DirectDrawSurface, LockGivesTheRowsForWriting) {
    Surface surface(screen, 5, 3);
    surface.clear(0);
    LockedPixels locked;
    ASSERT_TRUE(surface.lock(locked));
    // The refused call gets the same struct, and the lines below go on using its pitch and pixels,
    // so a failed lock must leave them as the first one set them.
    EXPECT_FALSE(surface.lock(locked)) << "a second lock before unlock";
    const int bytes = format.bytesPerPixel();
    EXPECT_GE(locked.pitch, 5 * bytes);
    // Rows are pitch bytes apart, which may be more than the width needs; this is the last pixel,
    // (4, 2).
    uint8_t* at = locked.pixels + locked.pitch * 2 + bytes * 4;
    const uint32_t value = rgb(0x80, 0x80, 0x80);
    // Low byte first: on a 5-6-5 display the value is 0x8410, stored as 0x10, 0x84.
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    // Has to come before pixelAt, which takes a lock of its own.
    surface.unlock();
    EXPECT_EQ(pixelAt(surface, 4, 2), value);
}

// A sheet of two 4 x 4 frames side by side; frame 1 has a black (key 0) pixel at its (1, 1).
class DirectDrawSprite : public DirectDrawSurface {
protected:
    void SetUp() override {
        DirectDrawSurface::SetUp();
        // GTEST_SKIP in the base class returns only from that function, so without this check the
        // sheet would be built on a palettised display too.
        if (IsSkipped()) return;
        std::vector<uint8_t> picture(8 * 4 * 3);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                uint8_t* p = &picture[(y * 8 + x) * 3];
                // Frame 0 has full red; in frame 1 red varies by column as 0xA0, 0xC0, 0xE0 and
                // then 0x100, which the cast wraps to 0. Blue stays at 0x80, so only the pixel
                // blackened below matches the key.
                p[0] = static_cast<uint8_t>(x < 4 ? 0xFF : 0x20 + 0x20 * x);
                p[1] = static_cast<uint8_t>(0x40 * y);
                p[2] = 0x80;
                if (x == 5 && y == 1) p[0] = p[1] = p[2] = 0;
            }
        }
        colours = picture;
        testwin::writeBmp24("kit_test_sheet.bmp", 8, 4, picture);
        sheet = std::make_unique<TileSheet>(screen, "kit_test_sheet.bmp", 4, 4, 2);
        sheet->setSourceColorKey(0);
        // The back buffer is shared by the tests, so what an earlier one drew is wiped here.
        screen.backBuffer().clear(background());
    }

    uint32_t background() const { return rgb(0, 0, 0x40); }
    // Takes coordinates of the whole sheet, not of a frame: frame 1 starts at x = 4.
    uint32_t sheetPixel(int x, int y) const {
        const uint8_t* p = &colours[(y * 8 + x) * 3];
        return rgb(p[0], p[1], p[2]);
    }

    std::vector<uint8_t> colours;
    std::unique_ptr<TileSheet> sheet;
};

TEST_F(DirectDrawSprite, FrameIsDrawnWithItsKeyLeftOut) {
    Sprite sprite(sheet.get());
    sprite.frame = 1;
    sprite.x = 110;
    sprite.y = 50;
    // The two offsets are subtracted from the sprite's position: 110 - 10 = 100 and 50 - 20 = 30.
    EXPECT_EQ(sprite.draw(screen.backBuffer(), 10, 20, BlitTransparent), KitOk);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint32_t want = (x == 1 && y == 1) ? background() : sheetPixel(4 + x, y);
            EXPECT_EQ(pixelAt(screen.backBuffer(), 100 + x, 30 + y), want) << x << "," << y;
        }
    }
}

TEST_F(DirectDrawSprite, FrameIsClippedAtEachEdgeOfTheBackBuffer) {
    struct Case {
        int x, y;           // frame position on the back buffer
        int visibleX, visibleY;  // a frame pixel expected at the buffer's corner of that side
        int destX, destY;
    };
    const Case cases[] = {
        {-2, 10, 2, 0, 0, 10},    // left: columns 2 and 3 at 0 and 1
        {638, 10, 1, 0, 639, 10},  // right: columns 0 and 1 at 638 and 639
        {10, -3, 0, 3, 10, 0},    // top: row 3 at row 0
        {10, 477, 0, 2, 10, 479},  // bottom: rows 0 to 2 at 477 to 479
    };
    for (const Case& c : cases) {
        // Without a fresh clear, pixels of the previous case could stand in for missing ones.
        screen.backBuffer().clear(background());
        Sprite sprite(sheet.get());
        sprite.x = c.x;
        sprite.y = c.y;
        EXPECT_EQ(sprite.draw(screen.backBuffer(), 0, 0, BlitTransparent), KitOk) << c.x << "," << c.y;
        // The frame is left at its default and the sheet x gets no offset, so this also expects
        // that default to be frame 0.
        EXPECT_EQ(pixelAt(screen.backBuffer(), c.destX, c.destY), sheetPixel(c.visibleX, c.visibleY))
            << c.x << "," << c.y;
    }
}

TEST_F(DirectDrawSprite, FrameWhollyOutsideDrawsNothing) {
    // 640 is the first column past the right edge, and a 4-pixel frame at -4 ends just before
    // column 0. Having nothing to draw counts as KitFailed, not KitOk.
    for (int x : {640, -4}) {
        Sprite sprite(sheet.get());
        sprite.x = x;
        EXPECT_EQ(sprite.draw(screen.backBuffer(), 0, 0, BlitTransparent), KitFailed) << x;
    }
    TileSheet missing(screen, "no such sheet.bmp", 4, 4, 2);
    Sprite fromMissing(&missing);
    EXPECT_EQ(fromMissing.draw(screen.backBuffer(), 0, 0, BlitTransparent), KitFailed);
    EXPECT_EQ(pixelAt(screen.backBuffer(), 0, 0), background());
}

}  // namespace
