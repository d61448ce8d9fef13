// tests/kit/surface_test.cpp -- software surfaces: the fast copies against the reference, bad
// rectangles, fills, uploads, lost surfaces and the test hooks the map relies on.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "bmp_writer.h"
#include "test_screen.h"
#include "kit/pixel_format.h"
#include "kit/screen.h"
#include "kit/soft/blit.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/soft_testing.h"
#include "kit/surface.h"

namespace {

using kittest::openScreen;

// Fills a surface with values drawn from a few, so keyed copies meet the key often.
void scribble(Surface& surface, uint32_t seed, uint32_t key) {
    // The generator is seeded here and the pixels are set row by row, so two surfaces of the same
    // size and format given the same seed and key end up identical. The comparisons below depend
    // on that. About one pixel in three gets the key.
    std::mt19937 random(seed);
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            softtest::setPixel(surface, x, y, random() % 3 == 0 ? key : random());
}

// Reads by coordinate, row after row, so bytes that pad a row beyond its width never enter a
// comparison.
std::vector<uint32_t> pixelsOf(const Surface& surface) {
    std::vector<uint32_t> out;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) out.push_back(softtest::pixelAt(surface, x, y));
    return out;
}

// The parameter is the screen's depth in bits per pixel. At 8 a pixel is a palette index, which is
// why these tests pick plain numbers there and packed colours at the other depths.
class SurfaceAtDepth : public ::testing::TestWithParam<int> {};

// Draws the same rectangle twice, through blitFast and through the reference copy on raw memory,
// and compares the whole targets. A write outside the rectangle shows up as well as a wrong pixel
// inside it.
TEST_P(SurfaceAtDepth, FastCopiesMatchTheReference) {
    auto screen = openScreen(GetParam());
    Surface source(*screen, 37, 29);
    Surface fast(*screen, 40, 30);
    Surface slow(*screen, 40, 30);
    const uint32_t key = GetParam() == 8 ? 0x5Au : kit::packRgb(screen->pixelFormat(), 0x80, 0x40, 0x20);
    source.setSourceColorKey(key);
    struct Case {
        int x, y;
        Rect rect;
        bool keyed;
    };
    // The cases mix 16-pixel-wide copies with other widths, down to a single pixel. The fourth is
    // 17 x 16 at (23, 14) and ends at (40, 30), exactly the target's bottom-right corner.
    const Case cases[] = {
        {0, 0, {0, 0, 37, 29}, false}, {0, 0, {0, 0, 37, 29}, true},  {3, 1, {1, 2, 17, 18}, true},
        {23, 14, {20, 13, 37, 29}, true}, {5, 7, {0, 0, 1, 1}, true}, {2, 2, {4, 4, 35, 5}, false}, {9, 4, {3, 3, 19, 19}, false},
        {0, 14, {21, 0, 37, 16}, true},
    };
    int seed = 1;
    for (const Case& c : cases) {
        scribble(source, seed++, key);
        // The seed moves on only after the second target, so both start with the same pixels while
        // the source has others.
        scribble(fast, seed, key);
        scribble(slow, seed++, key);
        ASSERT_EQ(fast.blitFast(c.x, c.y, source, c.rect, c.keyed), KitOk);
        LockedPixels s, d;
        ASSERT_TRUE(source.lock(s));
        ASSERT_TRUE(slow.lock(d));
        const int bpp = screen->pixelFormat().bytesPerPixel();
        // The reference gets bare addresses and no surface to check against, so the offsets must
        // already lie inside both. The start of a rectangle is its top row times the pitch plus
        // its left column times the bytes per pixel: at 32 bits, column 23 is 92 bytes in.
        soft::referenceCopyPixels({d.pixels + c.y * d.pitch + c.x * bpp, d.pitch},
                                  {s.pixels + c.rect.top * s.pitch + c.rect.left * bpp, s.pitch}, c.rect.width(),
                                  c.rect.height(), bpp, c.keyed, key);
        EXPECT_EQ(pixelsOf(fast), pixelsOf(slow)) << "case at " << c.x << "," << c.y << " keyed " << c.keyed;
    }
}

// The map's row of cells, row by row across them, against the plain copy cell after cell; the
// 16-pixel cells take the fixed-width copies, the others the general one.
TEST_P(SurfaceAtDepth, RowOfCellsMatchesTheReference) {
    auto screen = openScreen(GetParam());
    std::vector<std::unique_ptr<Surface>> cells;
    // Cells of 20 x 18 are larger than the rectangles copied from them, so a copy that ignored the
    // rectangle's left or top would read other pixels.
    for (int i = 0; i < 5; ++i) {
        cells.push_back(std::make_unique<Surface>(*screen, 20, 18));
        scribble(*cells.back(), 40u + i, 0);
    }
    // Out of order and with one cell twice in a row, so that taking sources by position or running
    // on into the next cell's memory gives a different picture.
    Surface* sources[] = {cells[3].get(), cells[0].get(), cells[0].get(), cells[4].get(), cells[1].get()};
    Surface fast(*screen, 100, 40);
    Surface slow(*screen, 100, 40);
    struct Case {
        int x, y, count;
        Rect rect;
    };
    // Each row fits the 100 x 40 target: the third, four cells of 16 from x = 3, ends at 67 and at
    // row 37. The last uses cells of 7 x 7, which is neither a 16-pixel width nor an even one.
    const Case cases[] = {{0, 0, 5, {0, 0, 16, 16}}, {17, 3, 1, {0, 0, 16, 16}}, {3, 21, 4, {4, 2, 20, 18}},
                          {1, 1, 5, {2, 1, 9, 8}}};
    const int bpp = screen->pixelFormat().bytesPerPixel();
    uint32_t seed = 7;
    for (const Case& c : cases) {
        scribble(fast, seed, 0);
        scribble(slow, seed++, 0);
        ASSERT_EQ(fast.blitRow(c.x, c.y, sources, c.count, c.rect), KitOk);
        LockedPixels d;
        ASSERT_TRUE(slow.lock(d));
        std::vector<soft::ConstPixelRows> rows;
        for (int i = 0; i < c.count; ++i) {
            LockedPixels s;
            ASSERT_TRUE(sources[i]->lock(s));
            // The address already points at the rectangle's top-left pixel within the cell, so the
            // reference needs only the width and height.
            rows.push_back({s.pixels + c.rect.top * s.pitch + c.rect.left * bpp, s.pitch});
        }
        soft::referenceCopyCellRow({d.pixels + c.y * d.pitch + c.x * bpp, d.pitch}, rows.data(), c.count, c.rect.width(),
                                   c.rect.height(), bpp);
        EXPECT_EQ(pixelsOf(fast), pixelsOf(slow)) << "case at " << c.x << "," << c.y << ", " << c.count << " cells";
    }
}

// A row the checks refuse draws nothing, so the caller's cell-by-cell blits decide each cell.
TEST_P(SurfaceAtDepth, RefusedRowOfCellsDrawsNothing) {
    auto screen = openScreen(GetParam());
    Surface a(*screen, 16, 16), b(*screen, 16, 16), lost(*screen, 16, 16), dest(*screen, 64, 32);
    scribble(a, 1, 0);
    scribble(b, 2, 0);
    scribble(lost, 3, 0);
    softtest::markLost(lost);
    struct Case {
        const char* what;
        int x;
        std::vector<Surface*> sources;
        KitResult result;
    };
    // In the second case three cells of 16 from x = 32 would end at 80 on a target 64 wide. The
    // first two cases have results of their own; a null source and the target used as its own
    // source give the general KitFailed.
    const Case cases[] = {{"a lost cell", 0, {&a, &lost, &b}, KitSurfaceLost},
                          {"past the right edge", 32, {&a, &b, &a}, KitInvalidRect},
                          {"a missing cell", 0, {&a, nullptr}, KitFailed},
                          {"the target itself", 0, {&a, &dest}, KitFailed}};
    for (const Case& c : cases) {
        scribble(dest, 9, 0);
        // The snapshot covers the whole target. The bad cell may come after good ones, as in the
        // first case, so the checks have to finish before the first cell is copied.
        const std::vector<uint32_t> before = pixelsOf(dest);
        EXPECT_EQ(dest.blitRow(c.x, 0, c.sources.data(), static_cast<int>(c.sources.size()), {0, 0, 16, 16}), c.result)
            << c.what;
        EXPECT_EQ(pixelsOf(dest), before) << c.what;
    }
    // The blit log sees every cell, so a logged target takes no row.
    softtest::startBlitLog(dest);
    // Two sound cells that end at x = 32, well inside the target, so the running log is the one
    // reason left to refuse.
    Surface* both[] = {&a, &b};
    EXPECT_EQ(dest.blitRow(0, 0, both, 2, {0, 0, 16, 16}), KitFailed);
    softtest::stopBlitLog(dest);
}

// The plain copy of a grid's cells, a pixel at a time: each pixel of clip from the cell over it.
void referenceGrid(Surface& dest, int x, int y, const std::vector<Surface*>& members, const std::vector<uint16_t>& cells,
                   int columns, const Rect& rect, const Rect& clip) {
    // The clip must lie inside the grid. Left of x or above y the differences below turn negative,
    // and C++ division rounds those towards zero, which would pick the wrong cell.
    for (int py = clip.top; py < clip.bottom; ++py)
        for (int px = clip.left; px < clip.right; ++px) {
            // With x = -5 and cells 16 wide, target column 0 is 5 pixels into cell column 0, and
            // target column 11 starts cell column 1.
            const int i = (px - x) / rect.width(), j = (py - y) / rect.height();
            // Two lookups: the grid position gives an entry of cells, stored row by row, and that
            // entry is an index into members.
            const Surface& cell = *members[cells[static_cast<size_t>(j * columns + i)]];
            softtest::setPixel(dest, px, py,
                               softtest::pixelAt(cell, rect.left + (px - x) % rect.width(), rect.top + (py - y) % rect.height()));
        }
}

// The map's background as one grid, against the plain copy; 16-pixel cells take the fixed-width
// copies, the others the general one; clipped grids show their edge cells in part, down to a pixel.
TEST_P(SurfaceAtDepth, GridOfCellsMatchesTheReference) {
    auto screen = openScreen(GetParam());
    std::vector<std::unique_ptr<Surface>> owned;
    std::vector<Surface*> members;
    for (int i = 0; i < 5; ++i) {
        owned.push_back(std::make_unique<Surface>(*screen, 20, 18));
        scribble(*owned.back(), 60u + i, 0);
        members.push_back(owned.back().get());
    }
    SurfaceSet set;
    // The members keep this order in the set, and the numbers in cells refer to it.
    set.assign(members.data(), static_cast<int>(members.size()));
    Surface fast(*screen, 100, 60);
    Surface slow(*screen, 100, 60);
    struct Case {
        int x, y, columns;
        std::vector<uint16_t> cells;
        Rect rect, clip;
    };
    // Five columns by three rows: one row in order, one reversed, and one that repeats a single
    // member.
    const std::vector<uint16_t> fifteen{0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 2, 2, 2, 2, 2};
    // The first four clips cover their grids exactly. The grid at (-15, -15) shows one pixel of
    // its first column and, with the clip ending at 50, one pixel of its fifth, which starts at
    // 49. With x = -3 and a clip from 4 to 11, one column is cut on both sides. In the last case
    // the first column of 7 ends at 0, so it is hidden entirely.
    const Case cases[] = {
        {0, 0, 3, {3, 0, 0, 4, 1, 2}, {0, 0, 16, 16}, {0, 0, 48, 32}},
        {17, 3, 1, {2}, {0, 0, 16, 16}, {17, 3, 33, 19}},
        {3, 5, 4, {1, 1, 4, 0, 2, 3, 3, 1}, {4, 2, 20, 18}, {3, 5, 67, 37}},
        {1, 1, 5, fifteen, {2, 1, 9, 8}, {1, 1, 36, 22}},
        // Off the target's top-left, cut inside the first and last cells, as a scrolled map is.
        {-5, -9, 5, fifteen, {0, 0, 16, 16}, {0, 0, 70, 30}},
        {-15, -15, 5, fifteen, {0, 0, 16, 16}, {0, 0, 50, 33}},
        {2, 4, 5, fifteen, {0, 0, 16, 16}, {9, 7, 75, 48}},
        {-3, 0, 5, fifteen, {0, 0, 16, 16}, {4, 2, 11, 20}},
        {-7, -2, 5, fifteen, {2, 1, 9, 8}, {0, 0, 27, 19}},
    };
    uint32_t seed = 11;
    for (const Case& c : cases) {
        scribble(fast, seed, 0);
        scribble(slow, seed++, 0);
        // Works out evenly because each list of cells holds whole rows for its column count.
        const int rows = static_cast<int>(c.cells.size()) / c.columns;
        ASSERT_EQ(set.blitGrid(fast, c.x, c.y, c.cells.data(), c.columns, rows, c.rect, c.clip), KitOk);
        referenceGrid(slow, c.x, c.y, members, c.cells, c.columns, c.rect, c.clip);
        // The comparison takes in the pixels around the clip, which both targets received from the
        // same seed, so a copy that spills over the clip fails here.
        EXPECT_EQ(pixelsOf(fast), pixelsOf(slow)) << "case at " << c.x << "," << c.y << ", " << c.columns << " columns";
    }
}

// A grid the checks refuse draws nothing, so the caller's other draws decide each cell.
TEST_P(SurfaceAtDepth, RefusedGridDrawsNothing) {
    auto screen = openScreen(GetParam());
    Surface a(*screen, 16, 16), b(*screen, 16, 16), small(*screen, 16, 8), lost(*screen, 16, 16);
    Surface narrow(*screen, 8, 16), dest(*screen, 64, 32);
    for (Surface* s : {&a, &b, &small, &lost, &narrow}) scribble(*s, 5, 0);
    softtest::markLost(lost);
    // A case that names no clip gets the first cell's square. The clip comes last so that those
    // cases can leave it out.
    struct Case {
        const char* what;
        std::vector<Surface*> members;
        int x;
        std::vector<uint16_t> cells;
        KitResult result;
        Rect clip{0, 0, 16, 16};
    };
    // The checks go beyond what would be drawn. Member 2 in the second case sits in the cell from
    // 16 to 32, outside the default clip, and the lost, short and narrow members are not named by
    // any cell, yet each grid is refused. Two cells make a grid 32 wide, so a clip to 33 passes
    // it; from x = 56 a clip to 65 passes the target's 64.
    const Case cases[] = {
        {"a lost member, drawn or not", {&a, &b, &lost}, 0, {0, 1}, KitFailed},
        {"an index past the members", {&a, &b}, 0, {0, 2}, KitInvalidRect},
        {"a member shorter than the cell", {&a, &small}, 0, {0, 0}, KitInvalidRect},
        {"members of unlike rows", {&a, &narrow}, 0, {0, 0}, KitFailed},
        {"the target a member", {&a, &dest}, 0, {0, 0}, KitFailed},
        {"no members", {}, 0, {0}, KitFailed},
        {"a clip past the grid", {&a, &b}, 0, {0, 1}, KitInvalidRect, {0, 0, 33, 16}},
        {"a clip past the target", {&a, &b}, 56, {0, 1}, KitInvalidRect, {56, 0, 65, 16}},
        {"an empty clip", {&a, &b}, 0, {0, 1}, KitInvalidRect, {4, 4, 4, 9}},
    };
    for (const Case& c : cases) {
        // A new set for each case, so nothing kept from one list of members can affect the next.
        SurfaceSet set;
        set.assign(c.members.data(), static_cast<int>(c.members.size()));
        scribble(dest, 9, 0);
        const std::vector<uint32_t> before = pixelsOf(dest);
        // The cells form a single row, so their count serves as the number of columns.
        EXPECT_EQ(set.blitGrid(dest, c.x, 0, c.cells.data(), static_cast<int>(c.cells.size()), 1, {0, 0, 16, 16}, c.clip),
                  c.result)
            << c.what;
        EXPECT_EQ(pixelsOf(dest), before) << c.what;
    }
    // The blit log sees every cell, so a logged target takes no grid.
    SurfaceSet set;
    Surface* both[] = {&a, &b};
    // Members, cells and clip would all pass here, the clip being exactly the 32 x 16 grid; the
    // log alone causes the refusal.
    set.assign(both, 2);
    const uint16_t cells[] = {0, 1};
    softtest::startBlitLog(dest);
    EXPECT_EQ(set.blitGrid(dest, 0, 0, cells, 2, 1, {0, 0, 16, 16}, {0, 0, 32, 16}), KitFailed);
    softtest::stopBlitLog(dest);
}

TEST_P(SurfaceAtDepth, KeyedCopyLeavesKeyPixelsAndCopiesTheRest) {
    auto screen = openScreen(GetParam());
    Surface source(*screen, 2, 1);
    Surface dest(*screen, 2, 1);
    // The target's fill, the copied pixel and the key are three different values, so the test can
    // tell a skipped pixel from one overwritten with the key.
    const uint32_t other = GetParam() == 8 ? 7u : kit::packRgb(screen->pixelFormat(), 255, 255, 255);
    source.setSourceColorKey(0);
    softtest::setPixel(source, 0, 0, 0);
    softtest::setPixel(source, 1, 0, other);
    dest.clear(GetParam() == 8 ? 3u : kit::packRgb(screen->pixelFormat(), 0, 0, 255));
    const uint32_t before = softtest::pixelAt(dest, 0, 0);
    ASSERT_EQ(dest.blitFast(0, 0, source, {0, 0, 2, 1}, true), KitOk);
    EXPECT_EQ(softtest::pixelAt(dest, 0, 0), before);
    EXPECT_EQ(softtest::pixelAt(dest, 1, 0), other);
}

TEST_P(SurfaceAtDepth, ClearFillsEveryPixel) {
    auto screen = openScreen(GetParam());
    // Five pixels at 24 bits are 15 bytes, so a fill cannot get by with whole 32-bit words across
    // the row.
    Surface surface(*screen, 5, 3);
    const uint32_t value = GetParam() == 8 ? 0xC3u : kit::packRgb(screen->pixelFormat(), 10, 200, 30);
    ASSERT_EQ(surface.clear(value), KitOk);
    for (uint32_t pixel : pixelsOf(surface)) EXPECT_EQ(pixel, value);
}

TEST_P(SurfaceAtDepth, UploadConvertsToTheSurfaceFormat) {
    auto screen = openScreen(GetParam());
    Surface surface(*screen, 4, 2);
    // Rows of blue, green, red, with a stride wider than the pixels.
    const uint8_t rows[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 9, 9,
                            0, 0, 0,   1, 2, 3, 10, 20, 30, 128, 128, 128, 9, 9};
    // The stride of 14 is 12 bytes of pixels and two of padding. An upload that took rows as
    // packed would start the second one at the 9s.
    ASSERT_TRUE(surface.uploadBgr24(rows, 4, 2, 14));
    const PixelFormat format = screen->pixelFormat();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = rows + y * 14 + x * 3;
            // The bytes lie blue first, so red is p[2]. On a palettised screen the expected pixel
            // is the index of the nearest entry in the screen's palette, elsewhere the packed
            // colour.
            const uint32_t expected =
                format.isPalettised()
                    ? static_cast<uint32_t>(kit::nearestPaletteIndex(screen->paletteEntries(), 256, p[2], p[1], p[0]))
                    : kit::packRgb(format, p[2], p[1], p[0]);
            EXPECT_EQ(softtest::pixelAt(surface, x, y), expected) << x << "," << y;
        }
    // The size has to be refused before the pixels are read: two rows of 15 bytes would need 30,
    // and the array holds 28.
    EXPECT_FALSE(surface.uploadBgr24(rows, 5, 2, 15)) << "a picture wider than the surface";
}

// A frame copy is blitFast of the frame's rectangle with the key: the same pixels and result, from
// the frame's plan or the plain way, and KitInvalidRect with nothing drawn for a frame not wholly on
// the source. The source is 3 x 2 whole frames of 12 x 10 with a part row below and a part column.
TEST_P(SurfaceAtDepth, FrameCopyIsTheFramesRectangleCopied) {
    auto screen = openScreen(GetParam());
    const uint32_t key = GetParam() == 8 ? 5u : kit::packRgb(screen->pixelFormat(), 255, 0, 255);
    struct Case {
        int index, x, y;
        bool keyed;
    } cases[] = {
        {0, 0, 0, true},  {4, 3, 7, true},
        {5, 28, 30, true},                   // at the target's corner
        {5, 29, 30, true}, {2, -1, 0, true},  // a pixel off the target, as blitFast refuses it
        {1, 3, 7, false},                    // no key: an opaque copy
        {6, 0, 0, true},  {9, 0, 0, true},  {-1, 0, 0, true},  // in the part row, past it, before the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "frame " << c.index << " at " << c.x << "," << c.y);
        // The source is made anew for each case because a key set for one would otherwise still
        // apply in the unkeyed case.
        Surface source(*screen, 40, 25);
        scribble(source, 11, key);
        if (c.keyed) source.setSourceColorKey(key);
        // On 40 x 25 pixels this gives three whole columns up to 36 and two whole rows up to 20.
        // The remaining 4 columns and 5 rows belong to no frame.
        source.setFrameGrid(12, 10);
        Surface byFrame(*screen, 40, 40), byRect(*screen, 40, 40);
        scribble(byFrame, 3, key);
        scribble(byRect, 3, key);
        const std::vector<uint32_t> before = pixelsOf(byFrame);
        const KitResult result = byFrame.blitFrame(c.x, c.y, source, c.index);
        // Six whole frames, 0 to 5. Frame 6 would start at row 20 and need rows up to 30, of which
        // the source has 25.
        if (c.index < 0 || c.index >= 6) {
            EXPECT_EQ(result, KitInvalidRect);
            EXPECT_EQ(pixelsOf(byFrame), before);
            continue;
        }
        // Frame 4 is column 4 % 3 = 1 and row 4 / 3 = 1, so its rectangle is 12, 10, 24, 20.
        const Rect rect{c.index % 3 * 12, c.index / 3 * 10, c.index % 3 * 12 + 12, c.index / 3 * 10 + 10};
        // Keyed is passed as true even for the source without a key, since blitFast then copies
        // every pixel. Comparing results also covers the two places off the target: frame 5 at x =
        // 29 would end at 41 on a target 40 wide.
        EXPECT_EQ(result, byRect.blitFast(c.x, c.y, source, rect, true));
        EXPECT_EQ(pixelsOf(byFrame), pixelsOf(byRect));
    }
}

// Runs the whole suite once per depth. The tests treat 8 as the palettised depth, so another
// palettised value added here would need their checks on GetParam() changed too.
INSTANTIATE_TEST_SUITE_P(Depths, SurfaceAtDepth, ::testing::Values(8, 15, 16, 24, 32));

TEST(Surface, InvalidRectanglesCopyNothing) {
    auto screen = openScreen(16);
    Surface source(*screen, 8, 8);
    Surface dest(*screen, 10, 10);
    // Two different fills, so one copied pixel is enough to fail the check after the loop.
    source.clear(0x1234);
    dest.clear(0x0F0F);
    struct Case {
        int x, y;
        Rect rect;
    };
    // The rectangles leave the source on each side, are empty (4 to 4) or run backwards (5 to 3);
    // then the target position is off each side. At x = 7 a width of 4 ends at 11 on a target of
    // 10. The last case adds 4 to the largest int, so a bounds check that simply summed the two
    // would overflow.
    const Case cases[] = {
        {0, 0, {-1, 0, 4, 4}}, {0, 0, {0, -1, 4, 4}}, {0, 0, {0, 0, 9, 4}},  {0, 0, {0, 0, 4, 9}},
        {0, 0, {4, 4, 4, 8}},  {0, 0, {5, 0, 3, 8}},  {-1, 0, {0, 0, 4, 4}}, {0, -1, {0, 0, 4, 4}},
        {7, 0, {0, 0, 4, 4}},  {0, 7, {0, 0, 4, 4}},  {2147483647, 0, {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dest.blitFast(c.x, c.y, source, c.rect, false), KitInvalidRect)
            << c.x << "," << c.y << " " << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    for (uint32_t pixel : pixelsOf(dest)) EXPECT_EQ(pixel, 0x0F0Fu);
    // From 2 a width of 8 ends at 10, the target's size, which shows the limit is not one pixel
    // too strict.
    EXPECT_EQ(dest.blitFast(2, 2, source, {0, 0, 8, 8}, false), KitOk) << "a copy that just fits";
}

TEST(Surface, CopyWithinOneSurfaceHandlesOverlap) {
    auto screen = openScreen(32);
    Surface surface(*screen, 6, 1);
    for (int x = 0; x < 6; ++x) softtest::setPixel(surface, x, 0, static_cast<uint32_t>(x + 1));
    // Moves five pixels one to the right over themselves. Copying from left to right one at a time
    // would read pixels already overwritten and leave 1 in all six places.
    ASSERT_EQ(surface.blitFast(1, 0, surface, {0, 0, 5, 1}, false), KitOk);
    EXPECT_EQ(pixelsOf(surface), (std::vector<uint32_t>{1, 1, 2, 3, 4, 5}));
}

TEST(Surface, KeyedCopyWithoutAKeyCopiesEverything) {
    auto screen = openScreen(16);
    Surface source(*screen, 1, 1);
    Surface dest(*screen, 1, 1);
    source.clear(0);
    dest.clear(0x5555);
    ASSERT_FALSE(source.hasSourceColorKey());
    // Asks for a keyed copy, but the source has no key set, so its zeros must be copied and not
    // taken for a default key.
    ASSERT_EQ(dest.blitFast(0, 0, source, {0, 0, 1, 1}, true), KitOk);
    EXPECT_EQ(softtest::pixelAt(dest, 0, 0), 0u);
}

TEST(Surface, BadSizesGiveASurfaceWithoutMemory) {
    auto screen = openScreen(16);
    // The last size has 268,435,456 pixels, which at 16 bits is 536,870,912 bytes, although
    // neither side is as long as the 20000 refused before it.
    for (auto size : {std::pair<int, int>{0, 5}, {5, 0}, {-3, 4}, {20000, 1}, {16384, 16384}}) {
        Surface surface(*screen, size.first, size.second);
        EXPECT_FALSE(surface.hasImage());
        PixelFormat format;
        EXPECT_FALSE(surface.pixelFormat(format));
        LockedPixels locked;
        EXPECT_FALSE(surface.lock(locked));
        // Without memory the result is KitFailed, not KitSurfaceLost, so a caller can tell that a
        // restore would not help.
        EXPECT_EQ(surface.clear(0), KitFailed);
    }
}

TEST(Surface, LostSurfacesRefuseUntilRestored) {
    auto screen = openScreen(16);
    Surface source(*screen, 4, 4);
    Surface dest(*screen, 4, 4);
    source.clear(1);
    softtest::markLost(source);
    EXPECT_TRUE(source.isLost());
    EXPECT_EQ(dest.blitFast(0, 0, source, {0, 0, 4, 4}, false), KitSurfaceLost);
    // The loss counts in either role, so this call fails although its source is intact.
    EXPECT_EQ(source.blitFast(0, 0, dest, {0, 0, 4, 4}, false), KitSurfaceLost) << "lost as destination";
    EXPECT_EQ(source.clear(0), KitSurfaceLost);
    LockedPixels locked;
    EXPECT_FALSE(source.lock(locked));
    const uint8_t pixel[3] = {0, 0, 0};
    EXPECT_FALSE(source.uploadBgr24(pixel, 1, 1, 3));

    // Arms one refused restore. The first attempt below leaves the surface lost and the second
    // succeeds, so a caller may simply try again later.
    softtest::failRestores(source, 1);
    EXPECT_NE(source.restore(), KitOk);
    EXPECT_TRUE(source.isLost());
    EXPECT_EQ(source.restore(), KitOk);
    EXPECT_FALSE(source.isLost());
    EXPECT_EQ(dest.blitFast(0, 0, source, {0, 0, 4, 4}, false), KitOk);
}

TEST(Surface, ADisplayChangeLosesSurfacesAndRestoreTakesTheNewFormat) {
    auto screen = openScreen(32);
    Surface surface(*screen, 4, 4);
    // Going from 32 to 16 bits makes the old surface's pixels useless in the new mode. The
    // screen's own back buffer is ready at once and needs no restore.
    ASSERT_EQ(screen->openFullScreen(nullptr, 64, 48, 16, 0), 1);
    EXPECT_TRUE(surface.isLost());
    EXPECT_FALSE(screen->backBuffer().isLost());
    // The restore follows the screen as it is now, not the depth the surface was created with;
    // otherwise the copy at the end would mix two pixel sizes.
    ASSERT_EQ(surface.restore(), KitOk);
    PixelFormat format;
    ASSERT_TRUE(surface.pixelFormat(format));
    EXPECT_EQ(format.bitsPerPixel, 16);
    EXPECT_EQ(screen->backBuffer().blitFast(0, 0, surface, {0, 0, 4, 4}, false), KitOk);
}

// The set keeps where its members' pixels lie: a display change loses them and their restore makes
// their memory anew in the new format, which the next grid must read (not the freed memory).
TEST(Surface, GridFollowsItsMembersThroughADisplayChange) {
    auto screen = openScreen(32);
    Surface a(*screen, 16, 16), b(*screen, 16, 16);
    Surface* members[] = {&a, &b};
    SurfaceSet set;
    set.assign(members, 2);
    const uint16_t cells[] = {1, 0, 1};
    // This first draw has to succeed before the change, so that the set has positions to keep and
    // the later draws can show they are renewed.
    ASSERT_EQ(set.blitGrid(screen->backBuffer(), 0, 0, cells, 3, 1, {0, 0, 16, 16}, {0, 0, 48, 16}), KitOk);

    ASSERT_EQ(screen->openFullScreen(nullptr, 64, 48, 16, 0), 1);
    EXPECT_EQ(set.blitGrid(screen->backBuffer(), 0, 0, cells, 3, 1, {0, 0, 16, 16}, {0, 0, 48, 16}), KitFailed) << "members lost";
    // With one of two members back the grid is still refused, because a set is drawn only when all
    // its members can be read.
    ASSERT_EQ(a.restore(), KitOk);
    EXPECT_EQ(set.blitGrid(screen->backBuffer(), 0, 0, cells, 3, 1, {0, 0, 16, 16}, {0, 0, 48, 16}), KitFailed) << "one still lost";
    ASSERT_EQ(b.restore(), KitOk);
    // Filled again after the restore with two different seeds, so swapped members or old pixels
    // would show.
    scribble(a, 21, 0);
    scribble(b, 22, 0);
    Surface slow(*screen, 64, 48);
    // Taken before the grid is drawn, so both pictures agree on the part of the back buffer
    // outside the 48 x 16 grid.
    ASSERT_EQ(slow.blitFast(0, 0, screen->backBuffer(), {0, 0, 64, 48}, false), KitOk);
    ASSERT_EQ(set.blitGrid(screen->backBuffer(), 0, 0, cells, 3, 1, {0, 0, 16, 16}, {0, 0, 48, 16}), KitOk);
    // The cells are written out a second time here and must stay the same as the array above.
    referenceGrid(slow, 0, 0, {&a, &b}, {1, 0, 1}, 3, {0, 0, 16, 16}, {0, 0, 48, 16});
    EXPECT_EQ(pixelsOf(screen->backBuffer()), pixelsOf(slow));
}

TEST(Surface, NamedBitmapReloadsAfterLoss) {
    auto screen = openScreen(32);
    // The picture is one red pixel and one blue pixel, given as red, green, blue; the file lasts
    // through the test because the reload reads it by name.
    kittest::TempFile file("kit_reload_test.bmp", kittest::makeBmp24(2, 1, {255, 0, 0, 0, 0, 255}));
    Surface picture(*screen, file.name.c_str());
    ASSERT_TRUE(picture.hasImage());
    ASSERT_EQ(picture.width(), 2);
    const uint32_t red = kit::packRgb(screen->pixelFormat(), 255, 0, 0);
    EXPECT_EQ(softtest::pixelAt(picture, 0, 0), red);
    EXPECT_FALSE(picture.hasSourceColorKey());

    softtest::markLost(picture);
    // The picture is the source here and the back buffer the target. This call uses up the loss:
    // it returns the error but restores and reloads, so the same call succeeds further down.
    EXPECT_EQ(picture.drawOpaque(0, 0, screen->backBuffer()), KitSurfaceLost);
    EXPECT_FALSE(picture.isLost()) << "drawOpaque restores a lost picture";
    EXPECT_EQ(softtest::pixelAt(picture, 0, 0), red) << "and loads it again";
    EXPECT_EQ(picture.drawOpaque(0, 0, screen->backBuffer()), KitOk);
    EXPECT_EQ(softtest::pixelAt(screen->backBuffer(), 1, 0), kit::packRgb(screen->pixelFormat(), 0, 0, 255));
}

TEST(Surface, MissingBitmapGivesNoImage) {
    auto screen = openScreen(16);
    Surface picture(*screen, "no_such_picture.bmp");
    EXPECT_FALSE(picture.hasImage());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
    EXPECT_EQ(picture.drawOpaque(0, 0, screen->backBuffer()), KitFailed);
    // A reload tries the file again and fails as long as there is none to read.
    EXPECT_FALSE(picture.reload());
}

TEST(Surface, BlitHooksFailAfterNAndLogEveryCall) {
    auto screen = openScreen(16);
    Surface source(*screen, 4, 4);
    Surface& dest = screen->backBuffer();
    softtest::startBlitLog(dest);
    // Lets two copies through and fails those after them until the limit is lifted with -1.
    softtest::failBlitsAfter(dest, 2);
    EXPECT_EQ(dest.blitFast(0, 0, source, {0, 0, 4, 4}, true), KitOk);
    EXPECT_EQ(dest.blitFast(4, 0, source, {0, 0, 2, 2}, false), KitOk);
    EXPECT_EQ(dest.blitFast(8, 0, source, {0, 0, 4, 4}, false), KitFailed);
    softtest::failBlitsAfter(dest, -1);
    EXPECT_EQ(dest.blitFast(12, 0, source, {0, 0, 4, 4}, false), KitOk);
    // Four calls, four records: the copy the hook refused is logged too, with its result, so
    // positions in the log match the order of the calls.
    const auto& log = softtest::blitLog(dest);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].source, &source);
    EXPECT_TRUE(log[0].keyed);
    EXPECT_EQ(log[1].x, 4);
    EXPECT_EQ(log[1].rect.right, 2);
    EXPECT_FALSE(log[1].keyed);
    EXPECT_EQ(log[2].result, KitFailed);
    softtest::stopBlitLog(dest);
    // Stopping ends the recording but keeps what was recorded; this further copy must not appear
    // in it.
    dest.blitFast(0, 0, source, {0, 0, 4, 4}, false);
    EXPECT_EQ(softtest::blitLog(dest).size(), 4u);
}

// A frame copy meets the hooks as blitFast does: logged with the frame's rectangle, counted, and
// refused on a lost surface; the map and the tests rely on seeing every sprite so.
TEST(Surface, FrameCopiesMeetTheHooksAsBlitFastDoes) {
    auto screen = openScreen(16);
    Surface source(*screen, 8, 8);
    source.setSourceColorKey(0);
    // Four frames of 4 x 4 on an 8 x 8 source. Frame 3 is column 1, row 1, so its rectangle runs
    // from 4 to 8 both ways.
    source.setFrameGrid(4, 4);
    Surface& dest = screen->backBuffer();
    softtest::startBlitLog(dest);
    softtest::failBlitsAfter(dest, 1);
    EXPECT_EQ(dest.blitFrame(10, 20, source, 3), KitOk);
    EXPECT_EQ(dest.blitFrame(0, 0, source, 1), KitFailed);
    EXPECT_EQ(dest.blitFrame(0, 0, source, 4), KitInvalidRect);
    // The limit is lifted before the source is lost, so the next result comes from the loss and
    // not from the hook's own KitFailed.
    softtest::failBlitsAfter(dest, -1);
    softtest::markLost(source);
    EXPECT_EQ(dest.blitFrame(0, 0, source, 0), KitSurfaceLost);
    const auto& log = softtest::blitLog(dest);
    ASSERT_EQ(log.size(), 3u) << "the frame past the grid is refused before the hooks";
    EXPECT_EQ(log[0].x, 10);
    EXPECT_EQ(log[0].rect.left, 4);
    EXPECT_EQ(log[0].rect.top, 4);
    EXPECT_EQ(log[0].rect.right, 8);
    // blitFrame takes no keyed argument; the record shows it as keyed, the same as a blitFast call
    // that asks for the key.
    EXPECT_TRUE(log[0].keyed);
    EXPECT_EQ(log[1].result, KitFailed);
    EXPECT_EQ(log[2].result, KitSurfaceLost);
    softtest::stopBlitLog(dest);
}

}  // namespace
