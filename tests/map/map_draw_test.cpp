// tests/map/map_draw_test.cpp -- the layer draws: tiling, clipping, blit order, skip rules, failures, scrolling.
#include <gtest/gtest.h>

#include <utility>

#include "kit/pixel_format.h"
#include "kit/soft/soft_testing.h"
#include "map_fixtures.h"

using namespace maptest;

namespace {

// Key 0: black is transparent in the foreground graphics.
MapRgb foregroundColor(int x, int y) {
    return (x + y) % 3 == 0 ? MapRgb{0, 0, 0} : MapRgb{255, uint8_t(x * 16), uint8_t(y * 16)};
}

struct DrawnMap {
    DrawnMap(CMapWriter writer, int viewX, int viewY, int viewW, int viewH, int screenW = 320, int screenH = 240)
        : screen(32, screenW, screenH), w(std::move(writer)) {
        map.setColorKey(0);
        loaded = loadBytes(map, screen.screen, w.bytes(), viewX, viewY, viewW, viewH) == 0;
        format = screen.screen.pixelFormat();
    }
    Surface& target() { return screen.screen.backBuffer(); }
    uint32_t pixel(int x, int y) { return softtest::pixelAt(target(), x, y); }
    uint32_t packed(MapRgb c) const { return kit::packRgb(format, c.red, c.green, c.blue); }

    TestScreen screen;
    CMapWriter w;
    CTileMap map;
    PixelFormat format;
    bool loaded = false;
};

// Block b of the gradient map with a foreground: graphic 8 is the foreground of odd blocks.
CMapWriter layeredMap(int width, int height) {
    CMapWriter w = gradientMap(width, height);
    int fg = w.addGraphic(foregroundColor);
    for (size_t b = 1; b < w.blocks.size(); b += 2) w.blocks[b].foreground1 = fg;
    return w;
}

}  // namespace

// Every pixel of the view shows the map pixel under it, at scrolls on and off the block grid.
TEST(MapDraw, BothLayersShowTheMapUnderTheView) {
    const std::pair<int, int> scrolls[] = {{0, 0}, {5, 7}, {16, 32}, {31, 1}, {10000, 10000}};
    for (auto [sx, sy] : scrolls) {
        DrawnMap m(layeredMap(20, 15), 8, 4, 100, 70);
        ASSERT_TRUE(m.loaded);
        m.target().clear(0x123456);
        m.map.setScroll(sx, sy);
        ASSERT_EQ(m.map.drawBackground(m.target()), 0);
        ASSERT_EQ(m.map.drawForeground(m.target(), 0), 0);
        int scrollX = m.map.scrollX(), scrollY = m.map.scrollY();
        int bad = 0;
        for (int y = 0; y < 240 && bad < 5; ++y) {
            for (int x = 0; x < 320 && bad < 5; ++x) {
                uint32_t expected = 0x123456;
                if (x >= 8 && x < 108 && y >= 4 && y < 74) {
                    int mx = x - 8 + scrollX, my = y - 4 + scrollY;
                    int block = (mx / 16 + 3 * (my / 16)) % 8;
                    MapRgb c = gradientColor(block, mx % 16, my % 16);
                    MapRgb f = foregroundColor(mx % 16, my % 16);
                    if (block % 2 == 1 && (f.red | f.green | f.blue) != 0) c = f;
                    expected = m.packed(c);
                }
                if (m.pixel(x, y) != expected) {
                    ++bad;
                    ADD_FAILURE() << "scroll " << sx << "," << sy << " pixel " << x << "," << y << ": " << std::hex
                                  << m.pixel(x, y) << " instead of " << expected;
                }
            }
        }
    }
}

// The geometry and order of one layer at scroll (5, 7) over a 64 x 48 view at (0, 0): columns at
// x 0, 11, 27, 43, 59 (the last 5 pixels wide), rows at y 0, 9, 25, 41 (the last 7 high).
TEST(MapDraw, BlitsTheBorderClockwiseThenTheInterior) {
    DrawnMap m(gradientMap(10, 10), 0, 0, 64, 48);
    ASSERT_TRUE(m.loaded);
    m.map.setScroll(5, 7);
    softtest::startBlitLog(m.target());
    ASSERT_EQ(m.map.drawBackground(m.target()), 0);
    const int xs[] = {0, 11, 27, 43, 59}, ys[] = {0, 9, 25, 41};
    std::vector<std::pair<int, int>> order = {{0, 0}};
    for (int j = 1; j <= 3; ++j) order.push_back({0, j});
    for (int k = 1; k <= 4; ++k) order.push_back({k, 3});
    for (int j = 2; j >= 0; --j) order.push_back({4, j});
    for (int k = 3; k >= 1; --k) order.push_back({k, 0});
    for (int j = 1; j <= 2; ++j)
        for (int k = 1; k <= 3; ++k) order.push_back({k, j});
    const std::vector<softtest::BlitRecord>& log = softtest::blitLog(m.target());
    ASSERT_EQ(log.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        auto [k, j] = order[i];
        const softtest::BlitRecord& r = log[i];
        EXPECT_EQ(r.x, xs[k]) << i;
        EXPECT_EQ(r.y, ys[j]) << i;
        EXPECT_EQ(r.rect.left, k == 0 ? 5 : 0) << i;
        EXPECT_EQ(r.rect.right, k == 4 ? 5 : 16) << i;
        EXPECT_EQ(r.rect.top, j == 0 ? 7 : 0) << i;
        EXPECT_EQ(r.rect.bottom, j == 3 ? 7 : 16) << i;
        EXPECT_FALSE(r.keyed);
        EXPECT_EQ(r.source, m.map.blockAt(k, j).background) << i;
    }
}

TEST(MapDraw, OnTheGridTheViewShowsWholeBlocks) {
    DrawnMap m(gradientMap(10, 10), 0, 0, 64, 48);
    ASSERT_TRUE(m.loaded);
    m.map.setScroll(32, 16);
    softtest::startBlitLog(m.target());
    ASSERT_EQ(m.map.drawBackground(m.target()), 0);
    const std::vector<softtest::BlitRecord>& log = softtest::blitLog(m.target());
    EXPECT_EQ(log.size(), 4u * 3u);
    for (const softtest::BlitRecord& r : log) {
        EXPECT_EQ(r.rect.width(), 16);
        EXPECT_EQ(r.rect.height(), 16);
    }
}

// Only a failing interior blit ends a draw, at once, with -1.
TEST(MapDraw, InteriorFailureEndsTheDraw) {
    DrawnMap m(gradientMap(10, 10), 0, 0, 64, 48);
    ASSERT_TRUE(m.loaded);
    m.map.setScroll(5, 7);
    const int border = 14;
    struct Row {
        int successes;
        size_t blits;
    } rows[] = {{border + 2, border + 3}, {0, border + 1}};
    for (const Row& row : rows) {
        softtest::startBlitLog(m.target());
        softtest::failBlitsAfter(m.target(), row.successes);
        EXPECT_EQ(m.map.drawBackground(m.target()), -1) << row.successes;
        EXPECT_EQ(softtest::blitLog(m.target()).size(), row.blits) << row.successes;
        EXPECT_NE(softtest::blitLog(m.target()).back().result, KitOk);
    }
    softtest::failBlitsAfter(m.target(), -1);
    EXPECT_EQ(m.map.drawBackground(m.target()), 0);
}

TEST(MapDraw, BorderFailuresAreIgnored) {
    // The border cells show block 1, whose surface is lost; the interior shows block 0.
    CMapWriter w = gradientMap(4, 3, 2);
    w.fillLayer(0, CMapWriter::blockCell(1));
    w.setBlock(1, 1, 0);
    w.setBlock(2, 1, 0);
    DrawnMap m(std::move(w), 0, 0, 64, 48);
    ASSERT_TRUE(m.loaded);
    softtest::markLost(*m.map.blockAt(0, 0).background);
    EXPECT_EQ(m.map.drawBackground(m.target()), 0);
    softtest::markLost(*m.map.blockAt(1, 1).background);
    EXPECT_EQ(m.map.drawBackground(m.target()), -1);
    EXPECT_EQ(m.map.restoreSurfaces(), 0);
    EXPECT_EQ(m.map.drawBackground(m.target()), 0);
}

// Cell value 0 is passed over in the interior only; blocks without the graphic are never blitted.
TEST(MapDraw, ForegroundSkipsEmptyCellsAndMissingGraphics) {
    CMapWriter w = gradientMap(3, 3, 3);
    int fg = w.addSolidGraphic(MapRgb{255, 255, 255});
    w.blocks[0].foreground1 = fg;
    w.blocks[2].foreground2 = fg;
    w.blocks[2].foreground3 = fg;
    w.fillLayer(0, 0);
    w.setBlock(2, 2, 2);
    w.setBlock(1, 0, 1);
    DrawnMap m(std::move(w), 0, 0, 48, 48);
    ASSERT_TRUE(m.loaded);
    struct Row {
        int layer;
        size_t blits;
    } rows[] = {{0, 6}, {1, 1}, {2, 1}, {3, 0}, {-1, 0}};
    for (const Row& row : rows) {
        softtest::startBlitLog(m.target());
        EXPECT_EQ(m.map.drawForeground(m.target(), row.layer), 0) << row.layer;
        const std::vector<softtest::BlitRecord>& log = softtest::blitLog(m.target());
        EXPECT_EQ(log.size(), row.blits) << row.layer;
        for (const softtest::BlitRecord& r : log) EXPECT_TRUE(r.keyed);
    }
    // The interior cell (1, 1) has value 0: block 0's foreground shows on the border only.
    m.target().clear(0);
    m.map.drawForeground(m.target(), 0);
    EXPECT_EQ(m.pixel(24, 24), 0u);
    EXPECT_EQ(m.pixel(8, 24), m.packed(MapRgb{255, 255, 255}));
}

TEST(MapDraw, AnimatedCellsDrawTheirCurrentFrame) {
    CMapWriter w = gradientMap(5, 5, 4);
    w.addAnimation(MapAnimation{1, 0, {2, 3}, 0});
    w.setAnimation(2, 2, 0);
    DrawnMap m(std::move(w), 0, 0, 80, 80);
    ASSERT_TRUE(m.loaded);
    m.map.resetAnimations();
    for (int k : {2, 3}) {
        m.map.drawBackground(m.target());
        EXPECT_EQ(m.pixel(32 + 3, 32 + 4), m.packed(gradientColor(k, 3, 4)));
        m.map.updateAnimations();
    }
}

TEST(MapScroll, HeldWithinTheMap) {
    struct Row {
        int mapW, mapH, viewW, viewH, x, y, wantX, wantY;
    } rows[] = {
        {40, 30, 320, 240, -20, -20, 0, 0},
        {40, 30, 320, 240, 5, 7, 5, 7},
        {40, 30, 320, 240, 1 << 30, 1 << 30, 640 - 320, 480 - 240},  // the last column and row show
        {40, 30, 320, 240, 320, 240, 320, 240},
        {20, 15, 320, 240, 50, 50, 0, 0},  // as large as the view
    };
    for (const Row& r : rows) {
        DrawnMap m(gradientMap(r.mapW, r.mapH), 0, 0, r.viewW, r.viewH);
        ASSERT_TRUE(m.loaded);
        m.map.setScroll(r.x, r.y);
        EXPECT_EQ(m.map.scrollX(), r.wantX) << r.x;
        EXPECT_EQ(m.map.scrollY(), r.wantY) << r.y;
    }
}

TEST(MapScroll, LargestScrollDrawsTheLastPixelColumn) {
    DrawnMap m(gradientMap(25, 20), 0, 0, 320, 240);
    ASSERT_TRUE(m.loaded);
    m.map.setScroll(400 - 320, 320 - 240);
    ASSERT_EQ(m.map.drawBackground(m.target()), 0);
    // Map pixel (399, 319) is cell (24, 19), pixel (15, 15) of block (24 + 57) % 8.
    EXPECT_EQ(m.pixel(319, 239), m.packed(gradientColor((24 + 57) % 8, 15, 15)));
}
