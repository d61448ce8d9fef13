// tests/kit/sprite_test.cpp -- an actor's frame drawn from its sheet: the frame's rectangle, clipping
// on every side, the colour key, lost sheets and sheets without a picture.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bmp_writer.h"
#include "kit/pixel_format.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/soft_testing.h"
#include "kit/sprite.h"
#include "kit/tile_sheet.h"

namespace {

// A 384 x 96 sheet of 48 x 48 frames (8 per row, 2 rows). Frame n is filled with red n + 1, and its
// top-left pixel is black, the key every actor sets.
std::vector<uint8_t> sheetBitmap() {
    const int width = 384, height = 96;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Frames run eight to a row: the pixel at (250, 60) lies in cell row 1, column 5, so
            // it belongs to frame 1 * 8 + 5 = 13.
            const int frame = (y / 48) * 8 + x / 48;
            const bool corner = x % 48 == 0 && y % 48 == 0;
            // Sets just the red byte of the triple; green and blue stay 0 from the initial fill.
            // Counting from 1 keeps the body of frame 0 different from the black key.
            rgb[(static_cast<size_t>(y) * width + x) * 3] = corner ? 0 : static_cast<uint8_t>(frame + 1);
        }
    return kittest::makeBmp24(width, height, rgb);
}

// Gives each test a fresh 640 x 480 window at 32 bits. The depth matters: neighbouring reds such
// as 13 and 14 must pack to different pixels, which a format with five bits of red could not give.
class SpriteDraw : public ::testing::Test {
protected:
    // The desktop depth is set before the window opens on it. The log starts last, so it holds
    // nothing but what the test itself draws.
    void SetUp() override {
        headless::setDesktopDepth(screen, 32);
        ASSERT_EQ(screen.openWindowed(nullptr, 640, 480), 1);
        sheet = std::make_unique<TileSheet>(screen, file.name.c_str(), 48, 48, 16);
        ASSERT_TRUE(sheet->hasImage());
        sheet->setSourceColorKey(0);
        sprite = std::make_unique<Sprite>(sheet.get());
        softtest::startBlitLog(screen.backBuffer());
    }

    uint32_t red(int value) { return kit::packRgb(screen.pixelFormat(), static_cast<uint8_t>(value), 0, 0); }
    const std::vector<softtest::BlitRecord>& log() { return softtest::blitLog(screen.backBuffer()); }

    // The order of these members is also their lifetime: they are destroyed from last to first, so
    // the sprite goes before the sheet it points to, the sheet before its screen, and the file
    // last. The file has to outlive the load because a lost sheet reads it again.
    kittest::TempFile file{"kit_sprite_sheet.bmp", sheetBitmap()};
    Screen screen;
    std::unique_ptr<TileSheet> sheet;
    std::unique_ptr<Sprite> sprite;
};

// Frame 13 is column 13 % 8 = 5 and row 13 / 8 = 1, so its rectangle starts at 5 * 48 = 240 and 1
// * 48 = 48.
TEST_F(SpriteDraw, FrameThirteenComesFromItsCell) {
    sprite->frame = 13;
    sprite->x = 100;
    sprite->y = 50;
    ASSERT_EQ(sprite->draw(screen.backBuffer(), 0, 0, BlitTransparent), KitOk);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rect.left, 240);
    EXPECT_EQ(log()[0].rect.top, 48);
    EXPECT_EQ(log()[0].rect.right, 288);
    EXPECT_EQ(log()[0].rect.bottom, 96);
    EXPECT_TRUE(log()[0].keyed);
    // One pixel right of the frame's corner, because the corner itself holds the key and is not
    // drawn.
    EXPECT_EQ(softtest::pixelAt(screen.backBuffer(), 101, 50), red(14));
}

TEST_F(SpriteDraw, ClipsAtTheDestinationEdges) {
    struct Case {
        int32_t x, y;
        int destX, destY;
        Rect rect;
    };
    // x and y relative to a camera at (1000, 2000).
    const Case cases[] = {
        {-20, 0, 0, 0, {20, 0, 48, 48}},      {620, 0, 620, 0, {0, 0, 20, 48}},
        {0, -30, 0, 0, {0, 30, 48, 48}},      {0, 470, 0, 470, {0, 0, 48, 10}},
        {-47, -47, 0, 0, {47, 47, 48, 48}},   {600, 440, 600, 440, {0, 0, 40, 40}},
    };
    for (const Case& c : cases) {
        // Starting the log again empties it, so the single record checked below belongs to this
        // case.
        softtest::startBlitLog(screen.backBuffer());
        sprite->x = 1000 + c.x;
        sprite->y = 2000 + c.y;
        EXPECT_EQ(sprite->draw(screen.backBuffer(), 1000, 2000, BlitTransparent), KitOk) << c.x << "," << c.y;
        ASSERT_EQ(log().size(), 1u);
        const softtest::BlitRecord& r = log()[0];
        EXPECT_EQ(r.x, c.destX);
        EXPECT_EQ(r.y, c.destY);
        EXPECT_EQ(r.rect.left, c.rect.left) << c.x << "," << c.y;
        EXPECT_EQ(r.rect.top, c.rect.top);
        EXPECT_EQ(r.rect.right, c.rect.right);
        EXPECT_EQ(r.rect.bottom, c.rect.bottom);
    }
}

TEST_F(SpriteDraw, NothingLeftDrawsNothing) {
    struct Case {
        int32_t x, y;
        uint32_t frame;
        int blitType;
    };
    // The frames at 640, 480 and -48 touch the window's edge without a pixel inside. Frame 16 is
    // the first past the sheet's sixteen, and 101 and 99 are blit types that draw refuses. In the
    // last case the camera at -5 makes the distance 2147483652, more than an int32_t holds.
    const Case cases[] = {
        {640, 0, 0, BlitTransparent},  {-48, 0, 0, BlitTransparent}, {0, 480, 0, BlitTransparent},
        {0, -48, 0, BlitTransparent},  {0, 0, 16, BlitTransparent},  {0, 0, 65535, BlitTransparent},
        {0, 0, 0, 101},                {0, 0, 0, 99},                {2147483647, 0, 0, BlitTransparent},
    };
    for (const Case& c : cases) {
        sprite->x = c.x;
        sprite->y = c.y;
        sprite->frame = c.frame;
        EXPECT_EQ(sprite->draw(screen.backBuffer(), c.x == 2147483647 ? -5 : 0, 0, c.blitType), KitFailed)
            << c.x << "," << c.y << " frame " << c.frame << " type " << c.blitType;
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(SpriteDraw, KeyPixelsNeverOverwrite) {
    // Red 200 occurs nowhere in the sheet, whose reds stop at 16, so a pixel still holding it was
    // not written.
    screen.backBuffer().clear(red(200));
    sprite->x = 10;
    sprite->y = 10;
    ASSERT_EQ(sprite->draw(screen.backBuffer(), 0, 0, BlitTransparent), KitOk);
    EXPECT_EQ(softtest::pixelAt(screen.backBuffer(), 10, 10), red(200)) << "the key pixel";
    EXPECT_EQ(softtest::pixelAt(screen.backBuffer(), 11, 10), red(1));
}

TEST_F(SpriteDraw, LostSheetReloadsAndDrawsNextTime) {
    screen.backBuffer().clear(red(200));
    softtest::markLost(*sheet);
    // The draw that meets the loss reports it and brings the picture back, but leaves the target
    // alone; the caller gets the frame on its next draw.
    EXPECT_EQ(sprite->draw(screen.backBuffer(), 0, 0, BlitTransparent), KitSurfaceLost);
    EXPECT_FALSE(sheet->isLost());
    EXPECT_EQ(softtest::pixelAt(screen.backBuffer(), 1, 0), red(200)) << "not drawn this time";
    EXPECT_EQ(softtest::pixelAt(*sheet, 1, 0), red(1)) << "the picture is back";
    EXPECT_EQ(sprite->draw(screen.backBuffer(), 0, 0, BlitTransparent), KitOk);
    EXPECT_EQ(softtest::pixelAt(screen.backBuffer(), 1, 0), red(1));
}

TEST_F(SpriteDraw, SheetsThatCannotDrawDoNoHarm) {
    TileSheet missing(screen, "no_such_sheet.bmp", 48, 48, 40);
    TileSheet tooWide(screen, file.name.c_str(), 400, 48, 1);
    TileSheet zeroFrame(screen, file.name.c_str(), 0, 0, 1);
    // The width is the lowest int, written as a subtraction because 2147483648 does not fit an int
    // literal.
    TileSheet negativeFrame(screen, file.name.c_str(), -1 - 0x7FFFFFFF, -5, 1);
    EXPECT_FALSE(missing.hasImage());
    for (TileSheet* s : {&missing, &tooWide, &zeroFrame, &negativeFrame}) {
        Sprite actor(s);
        EXPECT_EQ(actor.draw(screen.backBuffer(), 0, 0, BlitTransparent), KitFailed);
        // An explicit rectangle does not depend on the frame size, so the three sheets that loaded
        // their picture still draw it.
        EXPECT_EQ(s->drawRectTransparent(screen.backBuffer(), 0, 0, {0, 0, 48, 48}),
                  s == &missing ? KitFailed : KitOk);
        // No whole frame to draw: the sheet without a picture fails, the others have no such frame.
        EXPECT_EQ(s->drawFrame(screen.backBuffer(), 0, 0, 0), s == &missing ? KitFailed : KitInvalidRect);
    }
    Sprite none(nullptr);
    EXPECT_EQ(none.draw(screen.backBuffer(), 0, 0, BlitTransparent), KitFailed);
}

TEST_F(SpriteDraw, SourceIsLimitedToTheImageBeforeTheDestination) {
    // A rectangle hanging off the image's right edge keeps its position and loses its overhang.
    ASSERT_EQ(sheet->drawRectTransparent(screen.backBuffer(), 10, 20, {360, 0, 408, 48}), KitOk);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].x, 10);
    EXPECT_EQ(log()[0].rect.right, 384);
    EXPECT_EQ(log()[0].rect.left, 360);
    // Column 384 is the first past the image, so limiting the rectangle leaves no width and the
    // call fails.
    EXPECT_EQ(sheet->drawRectTransparent(screen.backBuffer(), 0, 0, {384, 0, 400, 48}), KitFailed);
}

}  // namespace
