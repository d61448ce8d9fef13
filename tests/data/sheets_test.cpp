// tests/data/sheets_test.cpp -- the three sprite sheets: sizes, frames, the shared palette and its key.
#include <gtest/gtest.h>

#include "data_files.h"
#include "kit/bitmap.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/tile_sheet.h"
#include "map/tile_map.h"

namespace {

struct SheetCase {
    const char* file;
    int frameWidth, frameHeight, frameCount;
    int drawnFrames;  // frames that must hold a picture; the rest may stay empty
    int width, height;
};

const SheetCase sheets[] = {
    {"Hero.BMP", 48, 48, 40, 32, 384, 240},
    {"Bullet.BMP", 16, 16, 40, 32, 128, 80},
    {"Explosio.BMP", 32, 32, 5, 5, 160, 32},
};

class Sheet : public testing::TestWithParam<SheetCase> {};

kit::Bitmap load(const char* file) {
    const std::vector<uint8_t> bytes = datatest::fileBytes(file);
    kit::Bitmap bitmap;
    std::string why;
    EXPECT_TRUE(kit::readBitmap(bytes.data(), bytes.size(), bitmap, &why)) << file << ": " << why;
    return bitmap;
}

TEST_P(Sheet, HasTheGamesSizeAndEveryFrameDrawn) {
    const SheetCase& c = GetParam();
    const kit::Bitmap bitmap = load(c.file);
    ASSERT_EQ(bitmap.width, c.width);
    ASSERT_EQ(bitmap.height, c.height);
    EXPECT_EQ(bitmap.bitsPerPixel, 8);
    ASSERT_EQ(bitmap.colors.size(), 256u);

    const int columns = c.width / c.frameWidth;
    for (int frame = 0; frame < c.drawnFrames; ++frame) {
        const int left = frame % columns * c.frameWidth, top = frame / columns * c.frameHeight;
        int drawn = 0, edge = 0;
        for (int y = 0; y < c.frameHeight; ++y)
            for (int x = 0; x < c.frameWidth; ++x) {
                const bool ink = bitmap.indices[size_t(top + y) * c.width + left + x] != 0;
                drawn += ink;
                if (ink && (x == 0 || y == 0 || x == c.frameWidth - 1 || y == c.frameHeight - 1)) ++edge;
            }
        EXPECT_GT(drawn, c.frameWidth * c.frameHeight / 12) << c.file << " frame " << frame << " is nearly empty";
        // Nothing touches the frame's border, or it would be cut off where frames meet.
        EXPECT_EQ(edge, 0) << c.file << " frame " << frame;
    }

    // The kit cuts it into the frame count the game asks for.
    Screen screen;
    headless::setDesktopDepth(screen, 16);
    ASSERT_NE(screen.openWindowed(nullptr, 640, 480), 0);
    TileSheet sheet(screen, c.file, c.frameWidth, c.frameHeight, c.frameCount);
    EXPECT_TRUE(sheet.hasImage());
    EXPECT_GE(sheet.width() / c.frameWidth * (sheet.height() / c.frameHeight), c.frameCount);
}

TEST_P(Sheet, KeepsTheTransparentIndexForTransparencyAlone) {
    const kit::Bitmap bitmap = load(GetParam().file);
    ASSERT_EQ(bitmap.colors.size(), 256u);
    const PaletteEntry& key = bitmap.colors[0];
    EXPECT_EQ(key.red + key.green + key.blue, 0);
    // No other colour may turn into the key: not exact black on 8-bit displays, and not a colour
    // whose 5-6-5 or 5-5-5 form is 0 on 16-bit ones.
    for (int i = 1; i < 256; ++i) {
        const PaletteEntry& c = bitmap.colors[i];
        EXPECT_FALSE(c.red < 8 && c.green < 8 && c.blue < 8) << "palette entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Data, Sheet, testing::ValuesIn(sheets),
                         [](const testing::TestParamInfo<SheetCase>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// The map's colour table is the sprites' palette, so an 8-bit display shows both right at once.
TEST(SharedPalette, IsTheMapsColourTable) {
    const kit::Bitmap hero = load("Hero.BMP");
    Screen screen;
    headless::setDesktopDepth(screen, 8);
    ASSERT_NE(screen.openWindowed(nullptr, 640, 480), 0);
    CTileMap map;
    map.setColorKey(0);
    ASSERT_EQ(map.load(screen, "Map.fmp", 0, 0, 640, 480), 0);
    const PaletteEntry* shown = screen.paletteEntries();
    for (const char* other : {"Bullet.BMP", "Explosio.BMP"}) {
        const kit::Bitmap sheet = load(other);
        ASSERT_EQ(sheet.colors.size(), 256u);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(sheet.colors[i].red * 65536 + sheet.colors[i].green * 256 + sheet.colors[i].blue,
                      hero.colors[i].red * 65536 + hero.colors[i].green * 256 + hero.colors[i].blue)
                << other << " entry " << i;
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(shown[i].red, hero.colors[i].red) << i;
        EXPECT_EQ(shown[i].green, hero.colors[i].green) << i;
        EXPECT_EQ(shown[i].blue, hero.colors[i].blue) << i;
    }
}

}  // namespace
