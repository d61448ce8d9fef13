// tests/map/map_draw_test.cpp -- the layer draws: tiling, clipping, skip rules, failures, scrolling.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

// Every pixel of the view shows the map pixel under it and nothing outside the view is touched, at
// scrolls on and off the block grid. A view at (0, 0) of 64 x 48 at scroll (5, 7) has columns of 11,
// 16, 16, 16 and 5 pixels and rows of 9, 16, 16 and 7. Each view's map is drawn at its scrolls in turn
// and then back again: what a draw kept of one scroll's cells must not show at another.
TEST(MapDraw, BothLayersShowTheMapUnderTheView) {
    struct View {
        int x, y, width, height;
        std::vector<std::pair<int, int>> scrolls;
    } views[] = {{8, 4, 100, 70, {{0, 0}, {5, 7}, {16, 32}, {31, 1}, {10000, 10000}}},
                 {0, 0, 64, 48, {{5, 7}, {32, 16}}}};
    for (const View& view : views) {
        DrawnMap m(layeredMap(20, 15), view.x, view.y, view.width, view.height);
        ASSERT_TRUE(m.loaded);
        std::vector<std::pair<int, int>> scrolls = view.scrolls;
        scrolls.insert(scrolls.end(), view.scrolls.rbegin() + 1, view.scrolls.rend());
        for (const auto& [scrollAskedX, scrollAskedY] : scrolls) {
            SCOPED_TRACE(::testing::Message() << "view " << view.x << "," << view.y << " " << view.width << "x"
                                              << view.height << " scroll " << scrollAskedX << "," << scrollAskedY);
            m.target().clear(0x123456);
            m.map.setScroll(scrollAskedX, scrollAskedY);
            ASSERT_EQ(m.map.drawBackground(m.target()), 0);
            ASSERT_EQ(m.map.drawForeground(m.target(), 0), 0);
            int scrollX = m.map.scrollX(), scrollY = m.map.scrollY();
            int bad = 0;
            for (int y = 0; y < 240 && bad < 5; ++y) {
                for (int x = 0; x < 320 && bad < 5; ++x) {
                    uint32_t expected = 0x123456;
                    if (x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height) {
                        int mx = x - view.x + scrollX, my = y - view.y + scrollY;
                        int block = (mx / 16 + 3 * (my / 16)) % 8;
                        MapRgb color = gradientColor(block, mx % 16, my % 16);
                        MapRgb f = foregroundColor(mx % 16, my % 16);
                        if (block % 2 == 1 && (f.red | f.green | f.blue) != 0) color = f;
                        expected = m.packed(color);
                    }
                    if (m.pixel(x, y) != expected) {
                        ++bad;
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << m.pixel(x, y)
                                      << " instead of " << expected;
                    }
                }
            }
        }
    }
}

// Only a failing interior blit ends a draw, at once, with -1 and counted among the misses; a failing
// blit of a border cell (one the view's edge cuts) is passed over. Whatever order the draw takes, for
// each point at which blits start to fail, in the background and in a foreground (which goes its own
// way through the interior).
TEST(MapDraw, InteriorFailureEndsTheDraw) {
    DrawnMap m(layeredMap(10, 10), 0, 0, 64, 48);
    ASSERT_TRUE(m.loaded);
    m.map.setScroll(5, 7);
    const auto onBorder = [](const softtest::BlitRecord& r) {
        return r.x == 0 || r.y == 0 || r.x + r.rect.width() == 64 || r.y + r.rect.height() == 48;
    };
    for (const int layer : {-1, 0}) {
        SCOPED_TRACE(layer < 0 ? "background" : "foreground");
        auto draw = [&] { return layer < 0 ? m.map.drawBackground(m.target()) : m.map.drawForeground(m.target(), layer); };
        softtest::startBlitLog(m.target());
        ASSERT_EQ(draw(), 0);
        const size_t blits = softtest::blitLog(m.target()).size();
        ASSERT_GT(blits, 0u);
        int ended = 0;
        for (int successes = 0; successes <= static_cast<int>(blits); ++successes) {
            SCOPED_TRACE(successes);
            softtest::startBlitLog(m.target());
            softtest::failBlitsAfter(m.target(), successes);
            const int result = draw();
            const std::vector<softtest::BlitRecord>& log = softtest::blitLog(m.target());
            size_t firstInteriorFailure = log.size();
            int failures = 0;
            for (size_t i = 0; i < log.size(); ++i) {
                if (log[i].result == KitOk) continue;
                ++failures;
                if (!onBorder(log[i]) && firstInteriorFailure == log.size()) firstInteriorFailure = i;
            }
            EXPECT_EQ(m.map.lastDrawMisses(), failures);
            if (firstInteriorFailure < log.size()) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(firstInteriorFailure + 1, log.size()) << "no blit after the failed one";
                ++ended;
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(log.size(), blits);
            }
        }
        EXPECT_GT(ended, 0);
        EXPECT_LT(ended, static_cast<int>(blits) + 1) << "some runs fail only on border cells, or not at all";
        softtest::failBlitsAfter(m.target(), -1);
        EXPECT_EQ(draw(), 0);
    }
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

// In both layers; only the second frame's block has a foreground graphic, so the foreground shows
// on the animated cells, one inside the view and one on its border, only while the animation stands
// there.
TEST(MapDraw, AnimatedCellsDrawTheirCurrentFrame) {
    CMapWriter w = gradientMap(5, 5, 4);
    const int fg = w.addSolidGraphic(MapRgb{255, 255, 255});
    w.blocks[3].foreground1 = fg;
    w.addAnimation(MapAnimation{1, 0, {2, 3}, 0});
    w.setAnimation(2, 2, 0);
    w.setAnimation(0, 2, 0);
    DrawnMap m(std::move(w), 0, 0, 80, 80);
    ASSERT_TRUE(m.loaded);
    m.map.resetAnimations();
    for (int k : {2, 3, 2, 3}) {
        m.map.drawBackground(m.target());
        EXPECT_EQ(m.pixel(32 + 3, 32 + 4), m.packed(gradientColor(k, 3, 4)));
        m.map.drawForeground(m.target(), 0);
        const MapRgb shown = k == 3 ? MapRgb{255, 255, 255} : gradientColor(k, 3, 4);
        EXPECT_EQ(m.pixel(32 + 3, 32 + 4), m.packed(shown)) << k;
        EXPECT_EQ(m.pixel(3, 32 + 4), m.packed(shown)) << "on the border, " << k;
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
