// tests/data/level_test.cpp -- the level loads at every depth and plays as designed: a free start,
// walls that stop everything, water that only stops walkers, animated cells that move.
#include <gtest/gtest.h>

#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "map/tile_map.h"

namespace {

struct LoadedLevel {
    explicit LoadedLevel(int depth) {
        headless::setDesktopDepth(screen, depth);
        screen.openWindowed(nullptr, 640, 480);
        map.setColorKey(0);
        result = map.load(screen, "Map.fmp", 0, 0, 640, 480);
        map.resetAnimations();
    }
    int flagsAt(int x, int y) const { return map.blockAt(x, y).flags & 3; }
    Screen screen;
    CTileMap map;
    int result = -1;
};

class LevelAtDepth : public testing::TestWithParam<int> {};

TEST_P(LevelAtDepth, LoadsWithItsSize) {
    LoadedLevel level(GetParam());
    ASSERT_EQ(level.result, 0);
    EXPECT_EQ(level.map.status(), MapOk);
    EXPECT_EQ(level.map.widthInCells(), 160);
    EXPECT_EQ(level.map.heightInCells(), 120);
    EXPECT_EQ(level.map.widthInPixels(), 160 * 16);
    EXPECT_EQ(level.map.heightInPixels(), 120 * 16);
    EXPECT_EQ(level.map.drawBackground(level.screen.backBuffer()), 0);
    EXPECT_EQ(level.map.drawForeground(level.screen.backBuffer(), 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Data, LevelAtDepth, testing::Values(8, 16, 32));

TEST(Level, StartAreaIsFree) {
    LoadedLevel level(16);
    ASSERT_EQ(level.result, 0);
    // The hero's footprint (10..12, 10..12) and a margin round it.
    for (int y = 7; y <= 15; ++y)
        for (int x = 7; x <= 15; ++x) EXPECT_EQ(level.flagsAt(x, y), 0) << "cell " << x << ", " << y;
}

// Every cell's flags are one of the designed kinds, and each kind is there in quantity.
TEST(Level, HasWallsWaterAndRoomForTheCrowd) {
    LoadedLevel level(16);
    ASSERT_EQ(level.result, 0);
    int count[4] = {};
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) ++count[level.flagsAt(x, y)];
    EXPECT_EQ(count[2], 0) << "bit 1 alone means nothing to walkers or bullets";
    EXPECT_GT(count[3], 500) << "walls, trunks and rocks";
    EXPECT_GT(count[1], 500) << "water";
    EXPECT_GT(count[0], 160 * 120 * 2 / 3) << "open ground for a thousand wanderers";
}

TEST(Level, AnimatedCellsMoveAndTheGateOpens) {
    LoadedLevel level(16);
    ASSERT_EQ(level.result, 0);
    // Cells whose block changes within a few seconds of ticks; the gate's cells end open for good.
    std::vector<const BlockRecord*> before;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) before.push_back(&level.map.blockAt(x, y));
    int blockedBefore = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) blockedBefore += level.flagsAt(x, y) == 3;
    for (int tick = 0; tick < 300; ++tick) level.map.updateAnimations();
    int changed = 0, blockedAfter = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            changed += &level.map.blockAt(x, y) != before[size_t(y) * 160 + x];
            blockedAfter += level.flagsAt(x, y) == 3;
        }
    EXPECT_GT(changed, 100);
    EXPECT_LT(blockedAfter, blockedBefore) << "the portcullis has risen";
    for (int tick = 0; tick < 300; ++tick) level.map.updateAnimations();
    int blockedLater = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) blockedLater += level.flagsAt(x, y) == 3;
    EXPECT_EQ(blockedLater, blockedAfter) << "and stays up";
}

}  // namespace
