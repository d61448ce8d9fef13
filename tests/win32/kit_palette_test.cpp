// tests/win32/kit_palette_test.cpp -- on an 8-bit display: the 3-3-2 palette, pictures matched to
// the palette in effect through GDI, and the map's 8-bit graphics kept as indices.
#include <gtest/gtest.h>

#include "kit/pixel_format.h"
#include "map/map_writer.h"
#include "map/tile_map.h"
#include "test_window.h"

using testwin::pixelAt;

namespace {

// Checks colour handling on an 8-bit display, where a pixel is a palette index and not packed
// channels. The tests upload blue-green-red rows or load a map, read the indices back with
// pixelAt, and compare them with the search in nearest or with the indices written. The palette
// belongs to the one Screen shared by the test program, so the tests that replace it put the
// default entries back as their last step.
class PalettisedDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!screen.pixelFormat().isPalettised()) GTEST_SKIP() << "needs an 8-bit display";
    }

    // The nearest entry of the palette in effect, by squared distance, lowest index on a tie.
    int nearest(uint8_t red, uint8_t green, uint8_t blue) const {
        const PaletteEntry* entries = screen.paletteEntries();
        int best = 0;
        // -1 stands for no candidate yet, so entry 0 is taken first; the strict comparison below
        // then keeps the earlier index on a tie.
        long bestDistance = -1;
        for (int i = 0; i < 256; ++i) {
            long dr = entries[i].red - red, dg = entries[i].green - green, db = entries[i].blue - blue;
            long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }

    Screen& screen = testwin::screen();
};

TEST_F(PalettisedDisplay, UploadMatchesEachPixelToThePalette) {
    Surface surface(screen, 4, 1);
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<uint8_t> row(12);
    for (int i = 0; i < 4; ++i) {
        row[i * 3] = colours[i][2];
        row[i * 3 + 1] = colours[i][1];
        row[i * 3 + 2] = colours[i][0];
    }
    ASSERT_TRUE(surface.uploadBgr24(row.data(), 4, 1, 12));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pixelAt(surface, i, 0), static_cast<uint32_t>(nearest(colours[i][0], colours[i][1], colours[i][2])))
            << i;
    }
}

TEST_F(PalettisedDisplay, UploadFollowsThePaletteTheMapHandsOver) {
    // What the map does after its load: its own colours replace the 3-3-2 entries.
    PaletteEntry entries[256];
    // A ramp without green, so entry 200, set next, is the only one with any.
    for (int i = 0; i < 256; ++i) entries[i] = PaletteEntry{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 0};
    entries[200] = PaletteEntry{10, 200, 30, 0};
    screen.setPaletteEntries(0, 0, 256, entries);
    Surface surface(screen, 2, 1);
    const uint8_t row[6] = {33, 198, 12, 128, 0, 128};  // blue, green, red
    ASSERT_TRUE(surface.uploadBgr24(row, 2, 1, 6));
    // The first pixel is red 12, green 198, blue 33, at squared distance 4 + 4 + 9 = 17 from entry
    // 200; the ramp entries are at least 198 * 198 away.
    EXPECT_EQ(pixelAt(surface, 0, 0), 200u);
    // Entries 127 (127, 0, 128) and 128 (128, 0, 127) are both at distance 1, so nearest settles
    // on 127.
    EXPECT_EQ(pixelAt(surface, 1, 0), static_cast<uint32_t>(nearest(128, 0, 128)));
    PaletteEntry defaults[256];
    kit::fillDefaultPalette(defaults);
    screen.setPaletteEntries(0, 0, 256, defaults);
}

TEST_F(PalettisedDisplay, MapGraphicsOfEightBitsKeepTheirIndices) {
    CMapWriter writer;
    writer.header.blockDepth = 8;
    writer.resize(4, 4);
    int floor = writer.addIndexedGraphic([](int, int) { return static_cast<uint8_t>(5); });
    int roof = writer.addIndexedGraphic([](int x, int) { return static_cast<uint8_t>(x < 8 ? 17 : 0); });
    writer.addBlock(MapBlock{floor, roof, 0, 0, 0});
    ASSERT_TRUE(writer.writeFile("kit_test_indexed.fmp"));
    CTileMap map;
    map.setColorKey(0);
    ASSERT_EQ(map.load(screen, "kit_test_indexed.fmp", 0, 0, 640, 480), 0);
    Surface& back = screen.backBuffer();
    // 99 is none of the indices in the map, so a pixel left undrawn would show.
    back.clear(99);
    ASSERT_EQ(map.drawBackground(back), 0);
    EXPECT_EQ(pixelAt(back, 12, 3), 5u);
    ASSERT_EQ(map.drawForeground(back, 0), 0);
    EXPECT_EQ(pixelAt(back, 3, 3), 17u);
    EXPECT_EQ(pixelAt(back, 12, 3), 5u) << "index 0 is the key";
    PaletteEntry defaults[256];
    kit::fillDefaultPalette(defaults);
    screen.setPaletteEntries(0, 0, 256, defaults);
}

}  // namespace
