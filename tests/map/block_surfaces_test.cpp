// tests/map/block_surfaces_test.cpp -- block graphics in the display's format, colour keys, palette, view, restore.
#include <gtest/gtest.h>

#include "kit/pixel_format.h"
#include "kit/soft/soft_testing.h"
#include "map_fixtures.h"

using namespace maptest;

namespace {

// A 3 x 3 map of one block whose graphic's pixel (1, 0) holds the given raw bytes.
CMapWriter onePixelMap(int depth, std::vector<uint8_t> pixel) {
    CMapWriter w;
    w.header.blockDepth = depth;
    w.resize(3, 3);
    // Entry i starts as grey i, so an index nobody changes shows its own number. Entry 2 then gets
    // three unequal components, so that swapped channels would show: 10, 20, 30 must read 0x0A141E
    // on a 32-bit display. Entry 5 stays below 8 in red and blue and below 4 in green, which is
    // less than one step of a 5-6-5 pixel.
    for (int i = 0; i < 256; ++i) w.colors[i] = MapRgb{uint8_t(i), uint8_t(i), uint8_t(i)};
    w.colors[2] = MapRgb{10, 20, 30};
    w.colors[5] = MapRgb{7, 3, 7};
    w.hasColorTable = depth == 8;
    std::vector<uint8_t> bytes(size_t(w.graphicSize()), 0);
    // Skipping one pixel's worth of bytes lands on (1, 0) at any depth. The caller must pass
    // exactly as many bytes as a pixel of that depth takes, because a longer list would run into
    // pixel (2, 0).
    std::copy(pixel.begin(), pixel.end(), bytes.begin() + w.bytesPerPixel());
    w.addRawGraphic(bytes);
    w.addBlock(MapBlock{});
    return w;
}

}  // namespace

TEST(BlockSurfaces, ConvertEachDepthToTheDisplaysFormat) {
    struct Row {
        int graphicDepth;
        std::vector<uint8_t> pixel;
        int displayDepth;
        uint32_t expected;
    } rows[] = {
        {16, {0xF8, 0x00}, 32, 0xF80000},  // red 31 becomes 248
        {16, {0x07, 0xE0}, 32, 0x00FC00},  // green 63 becomes 252
        {16, {0x12, 0x34}, 16, 0x1234},
        {15, {0x7C, 0x00}, 16, 0xF800},
        {15, {0x03, 0xE0}, 16, 0x07C0},  // 5 bits of green widened to 6
        {15, {0x00, 0x1F}, 32, 0x0000F8},
        {24, {0xFF, 0x80, 0x40}, 16, 0xFC08},  // top bits of each component
        {24, {0xFF, 0x80, 0x40}, 24, 0xFF8040},
        {32, {0x11, 0xAA, 0xBB, 0xCC}, 32, 0xAABBCC},  // the first byte is not read
        {32, {0x00, 0xFF, 0xFF, 0xFF}, 16, 0xFFFF},
        {8, {2}, 32, 0x0A141E},
        {8, {5}, 16, 0x0000},  // so dark it converts to 0, the key
        {8, {77}, 8, 77},     // indices copied unchanged
        {16, {0xF8, 0x00}, 8, 0xE0},  // nearest of the 3-3-2 palette: full red
        {24, {0x00, 0x00, 0xFF}, 8, 0x03},
        {32, {0x00, 0x00, 0xFF, 0x00}, 8, 0x1C},
        {15, {0x00, 0x1F}, 8, 0x03},
    };
    for (const Row& row : rows) {
        TestScreen s(row.displayDepth);
        CTileMap map;
        ASSERT_EQ(loadBytes(map, s.screen, onePixelMap(row.graphicDepth, row.pixel).bytes()), 0) << map.failureReason();
        const Surface& surface = *map.blockAt(0, 0).background;
        // The value read is the raw display pixel, not a colour. Bytes 12 34 must give 0x1234, so
        // two-byte pixels are stored high byte first. In the 15-bit pixel 03 E0 green is 31;
        // widened to 62 and shifted left by 5 it gives 0x07C0. The 24-bit FF 80 40 is cut to 31,
        // 32 and 8, which pack to 0xFC08.
        EXPECT_EQ(softtest::pixelAt(surface, 1, 0), row.expected)
            << row.graphicDepth << " on " << row.displayDepth;
        // Pixel (0, 0) kept its zero bytes, and index 0 of the ramp is black, so it must come out
        // as 0 whatever its neighbour holds.
        EXPECT_EQ(softtest::pixelAt(surface, 0, 0), 0u) << row.graphicDepth << " on " << row.displayDepth;
    }
}

TEST(BlockSurfaces, ColourKeyInTheDisplaysFormat) {
    struct Row {
        int displayDepth;
        bool set;
        uint32_t color;
        uint32_t expected;
    } rows[] = {
        {16, true, 0, 0},
        {16, true, 0xFF8040, 0xFC08},
        {32, true, 0xFF8040, 0xFF8040},
        {8, true, 0xFF8040, 0x40},  // the blue byte is the key index
        {24, false, 0, 0xFF00FF},   // magenta until set
        {8, false, 0, 0},
    };
    for (const Row& row : rows) {
        TestScreen s(row.displayDepth);
        CTileMap map;
        // The key is given before the load, while the map has no surfaces yet, so the load has to
        // convert it and put it on the surfaces it creates. Rows with set false skip the call and
        // so test the default key of a fresh map.
        if (row.set) map.setColorKey(row.color);
        ASSERT_EQ(loadBytes(map, s.screen, gradientMap(3, 3, 2).bytes()), 0);
        for (int x = 0; x < 2; ++x) {
            const Surface& surface = *map.blockAt(x, 0).background;
            EXPECT_TRUE(surface.hasSourceColorKey());
            EXPECT_EQ(surface.sourceColorKey(), row.expected) << row.displayDepth << " " << std::hex << row.color;
        }
    }
}

// Every graphic depth on every display depth: the view shows the converted graphics pixel for pixel.
TEST(BlockSurfaces, EveryDepthRendersOnEveryDisplay) {
    for (int graphicDepth : {8, 15, 16, 24, 32}) {
        for (int displayDepth : {8, 16, 24, 32}) {
            CMapWriter w = gradientMap(12, 9, 6, graphicDepth);
            if (graphicDepth == 8) {
                // With these colours an index can be told from its neighbours: red holds the high
                // four bits, green the low four bits moved up, and blue the whole index. The
                // graphics made by the writer are then cleared and replaced by ones that use the
                // indices, each shifted by its block number k and wrapped at 256.
                for (int i = 0; i < 256; ++i) w.colors[i] = MapRgb{uint8_t(i & 0xF0), uint8_t(i << 4), uint8_t(i)};
                w.graphics.clear();
                for (int k = 0; k < 6; ++k) w.addIndexedGraphic([k](int x, int y) { return uint8_t(x + 16 * y + k); });
            }
            TestScreen s(displayDepth);
            CTileMap map;
            // The map is 192 x 144 pixels and the view 100 x 80, so scroll may reach (92, 64) and
            // the (21, 13) asked for below is not clamped. That lets the loop use the two numbers
            // directly instead of reading the scroll back.
            ASSERT_EQ(loadBytes(map, s.screen, w.bytes(), 3, 2, 100, 80), 0) << map.failureReason();
            map.setScroll(21, 13);
            Surface& target = s.screen.backBuffer();
            ASSERT_EQ(map.drawBackground(target), 0);
            int bad = 0;
            for (int y = 0; y < 80 && bad < 3; ++y) {
                for (int x = 0; x < 100 && bad < 3; ++x) {
                    // View pixel (0, 0) shows map pixel (21, 13), which is pixel (5, 13) of cell
                    // (1, 0). On the target it lies at (3, 2), the view's own position, hence the
                    // offsets in the comparison. The loops stop after three bad pixels to keep a
                    // failing run readable.
                    int mx = x + 21, my = y + 13;
                    const Surface& block = *map.blockAt(mx / 16, my / 16).background;
                    uint32_t want = softtest::pixelAt(block, mx % 16, my % 16);
                    if (softtest::pixelAt(target, x + 3, y + 2) != want) {
                        ++bad;
                        ADD_FAILURE() << graphicDepth << " on " << displayDepth << " at " << x << "," << y;
                    }
                }
            }
            // And the block surfaces hold the colours the file gave.
            const Surface& first = *map.blockAt(0, 0).background;
            uint32_t v = softtest::pixelAt(first, 15, 15);
            if (displayDepth > 8) {
                uint8_t r, g, b;
                kit::unpackRgb(s.screen.pixelFormat(), v, r, g, b);
                MapRgb c = graphicDepth == 8 ? w.colors[15 + 16 * 15] : gradientColor(0, 15, 15);
                // A 16-bit display keeps 5 or 6 bits of a component, so up to 7 can be lost on the
                // way there and back, and 8 covers it. For an indexed graphic, pixel (15, 15) of
                // block 0 is index 255, whose colour is 240, 240, 255.
                EXPECT_NEAR(r, c.red, 8) << graphicDepth << " on " << displayDepth;
                EXPECT_NEAR(g, c.green, 8) << graphicDepth << " on " << displayDepth;
                EXPECT_NEAR(b, c.blue, 8) << graphicDepth << " on " << displayDepth;
            } else if (graphicDepth == 8) {
                // Only indexed graphics have an exact value to expect on an 8-bit display, as
                // their indices are copied. The deeper ones are matched to the nearest palette
                // entry, so nothing is asserted for them here.
                EXPECT_EQ(v, 15u + 16 * 15);
            }
        }
    }
}

TEST(BlockSurfaces, PaletteGoesToTheScreenOnlyFromAColourTable) {
    TestScreen s(8);
    PaletteEntry before[256];
    // The entries are copied out because a load may change the screen's palette, and a kept
    // pointer could then show the new values on both sides of the comparison.
    std::copy(s.screen.paletteEntries(), s.screen.paletteEntries() + 256, before);
    CTileMap map;
    ASSERT_EQ(loadBytes(map, s.screen, gradientMap(3, 3, 2, 16).bytes()), 0);
    EXPECT_EQ(s.screen.paletteEntries()[77].red, before[77].red);
    EXPECT_EQ(s.screen.paletteEntries()[77].blue, before[77].blue);

    CMapWriter w = onePixelMap(8, {2});
    ASSERT_EQ(loadBytes(map, s.screen, w.bytes()), 0);
    const PaletteEntry* p = s.screen.paletteEntries();
    EXPECT_EQ(p[2].red, 10);
    EXPECT_EQ(p[2].green, 20);
    EXPECT_EQ(p[2].blue, 30);
    EXPECT_EQ(p[200].red, 200);
}

TEST(BlockSurfaces, LoadClampsTheView) {
    struct Row {
        int mapW, mapH, w, h, wantW, wantH;
    } rows[] = {
        {10, 8, 640, 480, 160, 128},  // larger than the map
        {3, 3, 20, 20, 48, 48},       // at least three blocks
        {40, 30, 320, 240, 320, 240},
        {3, 40, 10, 1000, 48, 640},
    };
    // The limits come from the map and not from the screen: the 3 x 40 map gets a view 640 high on
    // a screen of 480. Its width of 10 is raised to 48, which is also the whole map. The position
    // (4, 6) must come through unchanged.
    for (const Row& r : rows) {
        TestScreen s(16, 640, 480);
        CTileMap map;
        ASSERT_EQ(loadBytes(map, s.screen, gradientMap(r.mapW, r.mapH).bytes(), 4, 6, r.w, r.h), 0);
        EXPECT_EQ(map.viewWidth(), r.wantW) << r.mapW;
        EXPECT_EQ(map.viewHeight(), r.wantH) << r.mapH;
        EXPECT_EQ(map.viewX(), 4);
        EXPECT_EQ(map.viewY(), 6);
    }
}

TEST(BlockSurfaces, RestoreRefillsLostSurfaces) {
    TestScreen s(16);
    CTileMap map;
    ASSERT_EQ(loadBytes(map, s.screen, gradientMap(25, 20).bytes()), 0);
    Surface& target = s.screen.backBuffer();
    ASSERT_EQ(map.drawBackground(target), 0);
    uint32_t shown = softtest::pixelAt(target, 100, 100);
    softtest::markAllLost(s.screen);
    EXPECT_EQ(map.drawBackground(target), -1);
    // The back buffer was lost with the rest and does not belong to the map, so it is restored by
    // itself. Clearing it afterwards makes sure that the pixel compared below comes from the new
    // draw and not from what the buffer held before.
    EXPECT_EQ(target.restore(), KitOk);
    EXPECT_EQ(map.restoreSurfaces(), 0);
    target.clear(0);
    ASSERT_EQ(map.drawBackground(target), 0);
    EXPECT_EQ(softtest::pixelAt(target, 100, 100), shown);

    // One refused restore must make the whole call report -1, and the next call must succeed
    // without the map being loaded again.
    softtest::failRestores(*map.blockAt(1, 0).background, 1);
    EXPECT_EQ(map.restoreSurfaces(), -1);
    EXPECT_EQ(map.restoreSurfaces(), 0);
}

TEST(BlockSurfaces, FreeMapDataKeepsTheHeader) {
    TestScreen s(16);
    CTileMap map;
    ASSERT_EQ(loadBytes(map, s.screen, gradientMap(5, 4).bytes()), 0);
    map.freeMapData();
    EXPECT_FALSE(map.hasLayer(0));
    EXPECT_EQ(map.widthInCells(), 5);
    // With the map data freed the restore reports failure, although the size is still known.
    EXPECT_EQ(map.restoreSurfaces(), -1);
}
