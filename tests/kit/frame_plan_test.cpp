// tests/kit/frame_plan_test.cpp -- the planned sprite copy against the plain reference: every depth,
// frame size, key and clip position, and plans that follow every change of the sheet's pixels or key;
// the frames' opaque masks against what a draw writes.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bmp_writer.h"
#include "test_screen.h"
#include "kit/screen.h"
#include "kit/soft/blit.h"
#include "kit/soft/chunk_copy.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/soft_testing.h"
#include "kit/sprite.h"
#include "kit/tile_sheet.h"

namespace soft {
// Test names and failures show the path by its name.
static void PrintTo(ChunkPath path, std::ostream* out) { *out << chunkPathName(path); }
}  // namespace soft

namespace {

constexpr int ScreenWidth = 160;
constexpr int ScreenHeight = 120;


// Frame rows of the kinds a plan treats apart: empty, solid, a lone pixel at either edge, pieces
// farther apart than a chunk, a dithered shadow, and noise that meets the key often.
void paintFrames(Surface& sheet, uint32_t key, uint32_t seed) {
    std::mt19937 random(seed);
    const int w = sheet.width();
    for (int y = 0; y < sheet.height(); ++y) {
        const int kind = static_cast<int>(random() % 7);
        for (int x = 0; x < w; ++x) {
            bool opaque = false;
            switch (kind) {
                case 0: opaque = false; break;
                case 1: opaque = true; break;
                case 2: opaque = x % 16 == 0 || x % 16 == 15; break;
                case 3: opaque = x % 48 < 3 || (x % 48 > 40 && x % 48 < 44); break;
                case 4: opaque = (x + y) % 2 == 0; break;
                default: opaque = random() % 3 != 0; break;
            }
            // Some opaque pixels differ from the key in one byte only.
            const uint32_t colour = random() % 4 == 0 ? key ^ (0xFFu << (8 * (random() % 3))) : random();
            softtest::setPixel(sheet, x, y, opaque ? (colour == key ? key ^ 1u : colour) : key);
        }
    }
}

std::vector<uint8_t> blankSheet(int width, int height) {
    return kittest::makeBmp24(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0));
}

// A sheet, a sprite on it and a screen at one depth; every draw is checked against the reference
// copy of the same clipped rectangle (taken from the blit log) onto a twin of the back buffer.
class PlannedDraw {
public:
    PlannedDraw(int depth, int frameSize, uint32_t keyValue)
        : screen(kittest::openScreen(depth, ScreenWidth, ScreenHeight)),
          file("plan_sheet.bmp", blankSheet(frameSize * 3, frameSize * 2)),
          twin(*screen, ScreenWidth, ScreenHeight),
          key(depth == 8 ? keyValue & 0xFF : depth == 15 ? keyValue & 0x7FFF : depth == 16 ? keyValue & 0xFFFF
                          : depth == 24 ? keyValue & 0xFFFFFF : keyValue) {
        sheet = std::make_unique<TileSheet>(*screen, file.name.c_str(), frameSize, frameSize, 6);
        paintFrames(*sheet, key, static_cast<uint32_t>(depth * 31 + frameSize));
        sheet->setSourceColorKey(key);
        sprite = std::make_unique<Sprite>(sheet.get());
        bytesPerPixel = (depth + 7) / 8;
    }

    bool ok() const { return screen->backBuffer().hasImage() && sheet->hasImage() && twin.hasImage(); }

    // Draws frame at (x, y) and compares the whole back buffer with the reference's twin.
    ::testing::AssertionResult drawMatches(int frame, int x, int y) {
        Surface& back = screen->backBuffer();
        paintFrames(back, key ^ 0x55u, static_cast<uint32_t>(x * 7 + y));
        twin.blitFast(0, 0, back, {0, 0, ScreenWidth, ScreenHeight}, false);
        sprite->frame = static_cast<uint32_t>(frame);
        sprite->x = x;
        sprite->y = y;
        softtest::startBlitLog(back);
        sprite->draw(back, 0, 0, BlitTransparent);
        softtest::stopBlitLog(back);
        for (const softtest::BlitRecord& r : softtest::blitLog(back)) {
            if (r.result != KitOk) continue;
            LockedPixels from, to;
            if (!sheet->lock(from) || !twin.lock(to)) return ::testing::AssertionFailure() << "cannot lock";
            soft::referenceCopyPixels({to.pixels + r.y * to.pitch + r.x * bytesPerPixel, to.pitch},
                                      {from.pixels + r.rect.top * from.pitch + r.rect.left * bytesPerPixel, from.pitch},
                                      r.rect.width(), r.rect.height(), bytesPerPixel, true, key);
            sheet->unlock();
            twin.unlock();
        }
        for (int py = 0; py < ScreenHeight; ++py)
            for (int px = 0; px < ScreenWidth; ++px)
                if (softtest::pixelAt(back, px, py) != softtest::pixelAt(twin, px, py))
                    return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") differs";
        return ::testing::AssertionSuccess();
    }

    // The sheet's masks of frame against the pixels a keyed draw of it writes: drawn over two fills,
    // a pixel is written where both pictures agree.
    ::testing::AssertionResult masksMatch(int frame) {
        const uint64_t* rows = sheet->frameOpaqueRows(frame);
        if (rows == nullptr) return ::testing::AssertionFailure() << "no masks";
        Surface& back = screen->backBuffer();
        std::vector<uint32_t> over[2];
        for (int fill = 0; fill < 2; ++fill) {
            back.clear(fill == 0 ? 0x01u : 0x02u);
            if (back.blitFrame(0, 0, *sheet, frame) != KitOk) return ::testing::AssertionFailure() << "no draw";
            for (int y = 0; y < sheet->frameHeight(); ++y)
                for (int x = 0; x < sheet->frameWidth(); ++x) over[fill].push_back(softtest::pixelAt(back, x, y));
        }
        for (int y = 0; y < sheet->frameHeight(); ++y) {
            for (int x = 0; x < sheet->frameWidth(); ++x) {
                const size_t at = static_cast<size_t>(y * sheet->frameWidth() + x);
                if (((rows[y] >> x) & 1) != (over[0][at] == over[1][at]))
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") of frame " << frame;
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<Screen> screen;
    kittest::TempFile file;
    Surface twin;
    uint32_t key;
    std::unique_ptr<TileSheet> sheet;
    std::unique_ptr<Sprite> sprite;
    int bytesPerPixel = 0;
};

struct PlanCase {
    int depth;
    int frameSize;
    uint32_t key;
};
void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.depth << " bits, " << c.frameSize << " px, key " << c.key;
}

// Every case on every copy path; the paths this processor lacks are skipped.
class PlannedDrawAt : public ::testing::TestWithParam<std::tuple<PlanCase, soft::ChunkPath>> {
protected:
    void TearDown() override { soft::useChunkPath(soft::bestChunkPath()); }
};

TEST_P(PlannedDrawAt, MatchesTheReferenceAtEveryClipPosition) {
    const PlanCase& c = std::get<0>(GetParam());
    const soft::ChunkPath path = std::get<1>(GetParam());
    if (!soft::useChunkPath(path)) GTEST_SKIP() << "no " << soft::chunkPathName(path) << " path here";
    PlannedDraw draw(c.depth, c.frameSize, c.key);
    ASSERT_TRUE(draw.ok());
    const int f = c.frameSize;
    // Inside, cut by each edge and corner, and cut down to a sliver narrower than a chunk.
    const int positions[][2] = {
        {20, 10},  {0, 0},   {-5, 20}, {-(f - 3), 20}, {ScreenWidth - f + 7, 30}, {ScreenWidth - 2, 30},
        {30, -9},  {30, -(f - 1)}, {30, ScreenHeight - f + 5}, {30, ScreenHeight - 1}, {-7, -7},
        {ScreenWidth - f / 2, ScreenHeight - f / 2}, {-(f - 1), ScreenHeight - 1},
    };
    for (int frame = 0; frame < 6; ++frame)
        for (const auto& at : positions)
            EXPECT_TRUE(draw.drawMatches(frame, at[0], at[1])) << "frame " << frame << " at " << at[0] << ", " << at[1];
    for (int frame = 0; frame < 6; ++frame) EXPECT_TRUE(draw.masksMatch(frame));
}

// A crowd sorted front to back gets masks only where they are exact: none for frames off the sheet,
// without a key, or lost.
TEST(PlannedDraw, GivesNoMasksWhereItHasNone) {
    PlannedDraw draw(16, 48, 0);
    ASSERT_TRUE(draw.ok());
    EXPECT_NE(draw.sheet->frameOpaqueRows(5), nullptr);
    EXPECT_EQ(draw.sheet->frameOpaqueRows(6), nullptr) << "past the sheet";
    EXPECT_EQ(draw.sheet->frameOpaqueRows(-1), nullptr);
    softtest::markLost(*draw.sheet);
    EXPECT_EQ(draw.sheet->frameOpaqueRows(0), nullptr) << "lost";
    const kittest::TempFile file("plan_unkeyed.bmp", blankSheet(96, 48));
    TileSheet unkeyed(*draw.screen, file.name.c_str(), 48, 48, 2);
    ASSERT_TRUE(unkeyed.hasImage());
    EXPECT_EQ(unkeyed.frameOpaqueRows(0), nullptr) << "no key";
    const kittest::TempFile wide("plan_wide.bmp", blankSheet(160, 40));
    TileSheet wideFrames(*draw.screen, wide.name.c_str(), 80, 40, 2);
    wideFrames.setSourceColorKey(0);
    EXPECT_EQ(wideFrames.frameOpaqueRows(0), nullptr) << "frames wider than 64 pixels";
}

INSTANTIATE_TEST_SUITE_P(DepthsSizesKeys, PlannedDrawAt,
                         ::testing::Combine(::testing::Values(PlanCase{8, 48, 0}, PlanCase{8, 16, 0x5A}, PlanCase{8, 32, 0},
                                                              PlanCase{15, 48, 0}, PlanCase{15, 16, 0x7C1F},
                                                              PlanCase{16, 48, 0}, PlanCase{16, 16, 0xF81F},
                                                              PlanCase{16, 32, 0}, PlanCase{24, 48, 0},
                                                              PlanCase{24, 16, 0x203040}, PlanCase{32, 48, 0},
                                                              PlanCase{32, 16, 0}, PlanCase{32, 32, 0x00FF00FF}),
                                            ::testing::ValuesIn(soft::AllChunkPaths)),
                         [](const ::testing::TestParamInfo<std::tuple<PlanCase, soft::ChunkPath>>& info) {
                             const PlanCase& c = std::get<0>(info.param);
                             std::string path = soft::chunkPathName(std::get<1>(info.param));
                             for (char& ch : path)
                                 if (ch == '-') ch = '_';
                             return std::to_string(c.depth) + "bit_" + std::to_string(c.frameSize) + "px_key" +
                                    std::to_string(c.key) + "_" + path;
                         });

// Each way a sheet's pixels or key can change, followed by a draw that must show the change.
TEST(PlannedDraw, FollowsEveryChangeOfTheSheet) {
    struct Change {
        const char* name;
        std::function<void(PlannedDraw&)> apply;
    };
    const Change changes[] = {
        {"a pixel written", [](PlannedDraw& d) { softtest::setPixel(*d.sheet, 5, 5, 0x1234u); }},
        {"written under lock",
         [](PlannedDraw& d) {
             LockedPixels locked;
             ASSERT_TRUE(d.sheet->lock(locked));
             std::memset(locked.pixels, 0x3C, static_cast<size_t>(locked.pitch) * 10);
             d.sheet->unlock();
         }},
        {"written under a lock never released",
         [](PlannedDraw& d) {
             LockedPixels locked;
             ASSERT_TRUE(d.sheet->lock(locked));
             std::memset(locked.pixels + locked.pitch * 20, 0, static_cast<size_t>(locked.pitch) * 10);
         }},
        {"cleared", [](PlannedDraw& d) { d.sheet->clear(0x2222u); }},
        {"blitted onto",
         [](PlannedDraw& d) {
             d.twin.clear(0x4444u);
             d.sheet->blitFast(3, 3, d.twin, {0, 0, 30, 30}, false);
         }},
        {"uploaded",
         [](PlannedDraw& d) {
             const std::vector<uint8_t> rows(40 * 3 * 30, 0x77);
             ASSERT_TRUE(d.sheet->uploadBgr24(rows.data(), 40, 30, 40 * 3));
         }},
        {"lost and reloaded",
         [](PlannedDraw& d) {
             softtest::markLost(*d.sheet);
             d.sprite->draw(d.screen->backBuffer(), 0, 0, BlitTransparent);
         }},
        {"a new key", [](PlannedDraw& d) { d.sheet->setSourceColorKey(softtest::pixelAt(*d.sheet, 1, 1)); }},
    };
    for (int depth : {16, 32}) {
        for (const Change& change : changes) {
            PlannedDraw draw(depth, 48, 0);
            ASSERT_TRUE(draw.ok());
            ASSERT_TRUE(draw.drawMatches(0, 10, 10));
            change.apply(draw);
            draw.key = draw.sheet->sourceColorKey();
            for (int frame : {0, 1, 4}) {
                EXPECT_TRUE(draw.drawMatches(frame, 10 + frame, 10)) << depth << "-bit, " << change.name;
                EXPECT_TRUE(draw.masksMatch(frame)) << depth << "-bit, " << change.name;
            }
        }
    }
}

}  // namespace
