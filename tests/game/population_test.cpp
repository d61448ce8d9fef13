// tests/game/population_test.cpp -- placing the hero and the crowd: the exact draws, and the maps where
// no wanderer can stand.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "actors/wanderer.h"
#include "game_fixture.h"

namespace {

using namespace gametest;

std::vector<std::pair<int, int>> wandererCells(CGame& game) {
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < game.actors->count(); ++i) {
        const CActor& actor = *game.actors->get(i);
        if (actor.kind == KindWanderer) cells.push_back({actor.x / 16, actor.y / 16});
    }
    return cells;
}

TEST(Spawn, TheHeroComesFirstAtItsStartFacingSouth) {
    GameOnFixture run({60, 50}, 4);
    ASSERT_TRUE(run.game().isReady());
    ASSERT_EQ(run.game().actors->count(), 5);
    EXPECT_EQ(run.game().actors->get(0), run.game().hero);
    EXPECT_EQ(run.hero().kind, KindHero);
    EXPECT_EQ(run.hero().state, StateIdle);
    EXPECT_EQ(run.hero().direction, DirectionSouth);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(run.game().actors->get(i)->kind, KindWanderer);
        EXPECT_EQ(run.game().actors->get(i)->state, StateIdle);
        EXPECT_EQ(run.game().actors->get(i)->direction, DirectionSouth);
    }
}

// After the seeding (41) the generator gives 172, 22420, 5, 5992, 5768, 8953, 4904, 10571, 32065,
// 7917. On a 40 x 30 map the attempts are the cells (12, 10), (5, 22), (8, 13), (24, 11), (25, 27).
// The walls refuse the first and the third: (13, 12) lies in the box row of (12, 10), (10, 15) in
// that of (8, 13). The wall at (6, 22) is in the upper rows of (5, 22) and does not matter.
TEST(Spawn, EachAttemptDrawsTheColumnThenTheRow) {
    GameOnFixture run({40, 30, {{13, 12}, {10, 15}, {6, 22}}, {}}, 3);
    ASSERT_TRUE(run.game().isReady());
    EXPECT_EQ(wandererCells(run.game()),
              (std::vector<std::pair<int, int>>{{5, 22}, {24, 11}, {25, 27}}));
    // Ten draws were made, no more.
    Random expected;
    expected.seed(41);
    for (int i = 0; i < 10; ++i) expected.next();
    EXPECT_EQ(run.game().random().state(), expected.state());
}

TEST(Spawn, TheFirstAttemptTakesTheFirstTwoDraws) {
    GameOnFixture run({40, 30}, 1);
    ASSERT_TRUE(run.game().isReady());
    EXPECT_EQ(wandererCells(run.game()), (std::vector<std::pair<int, int>>{{172 % 40, 22420 % 30}}));
}

TEST(Spawn, AMapThreeCellsWideTakesWanderersInColumnZeroOnly) {
    GameOnFixture run({3, 30}, 6);
    ASSERT_TRUE(run.game().isReady());
    const auto cells = wandererCells(run.game());
    ASSERT_EQ(cells.size(), 6u);
    for (const auto& cell : cells) {
        EXPECT_EQ(cell.first, 0);
        EXPECT_LE(cell.second, 27);
    }
}

// One place for a wanderer among 1200 cells: each wanderer had its own budget of 64 draws a cell, so
// start-up grew with the crowd (235 s for 20 000 on a 2 MB map). The crowd now shares one budget.
TEST(Spawn, AMapWithOnePlaceBoundsTheWholeCrowdsDraws) {
    // Every cell a wall but the three under the one place, (17, 20) to (19, 20).
    MapLayout onePlace{40, 30};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (y != 20 || x < 17 || x > 19) onePlace.walls.push_back({x, y});
    GameOnFixture run(onePlace, 1000);
    ASSERT_TRUE(run.game().isReady());
    const auto cells = wandererCells(run.game());
    ASSERT_FALSE(cells.empty());
    EXPECT_LT(cells.size(), 1000u) << "the budget runs out before the crowd is placed";
    for (const auto& cell : cells) EXPECT_EQ(cell, (std::pair<int, int>{17, 18}));
    // Two draws an attempt, 64 attempts a cell for all of them together.
    const uint64_t budget = 2 * 64 * 40 * 30;
    Random expected;
    expected.seed(41);
    uint64_t draws = 0;
    while (expected.state() != run.game().random().state() && draws <= budget) {
        expected.next();
        ++draws;
    }
    EXPECT_LE(draws, budget);
}

// Maps where no cell can take a wanderer: the placement gives up, the game starts with the hero
// alone and the hero's start is not tested against the map.
struct NoRoomCase {
    const char* name;
    MapLayout layout;
};

class NoRoom : public ::testing::TestWithParam<NoRoomCase> {};

TEST_P(NoRoom, StopsPlacingAndKeepsTheHero) {
    GameOnFixture run(GetParam().layout, 50);
    ASSERT_TRUE(run.game().isReady());
    EXPECT_TRUE(run.game().hasResources());
    ASSERT_EQ(run.game().actors->count(), 1);
    EXPECT_EQ(run.game().actors->get(0), run.game().hero);
    EXPECT_EQ(run.hero().x, 160);
    EXPECT_EQ(run.hero().y, 160);
    // The game runs on such a map.
    run.game().update();
    run.game().draw();
}

// The map refuses maps below 3 x 3 cells; the lowest it takes has only its bottom row for boxes.
MapLayout threeHighWalledBottom() {
    MapLayout layout{30, 3};
    for (int x = 0; x < 30; ++x) layout.walls.push_back({x, 2});
    return layout;
}

MapLayout walledExceptTopRows() {
    MapLayout layout{20, 20, {}, {}, false};
    for (int y = 2; y < 20; ++y)
        for (int x = 0; x < 20; ++x) layout.walls.push_back({x, y});
    return layout;
}

MapLayout gapsOfTwo() {
    // Every row below the top two has a wall every third cell: never three free cells side by side.
    MapLayout layout{30, 20, {}, {}, false};
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 30; x += 3) layout.walls.push_back({x, y});
    return layout;
}

INSTANTIATE_TEST_SUITE_P(Maps, NoRoom,
                         ::testing::Values(NoRoomCase{"ThreeHighWithAWalledBottomRow", threeHighWalledBottom()},
                                           NoRoomCase{"AllWalls", {20, 20, {}, {}, true}},
                                           NoRoomCase{"OnlyTheTopRowsFree", walledExceptTopRows()},
                                           NoRoomCase{"NoThreeFreeSideBySide", gapsOfTwo()}),
                         [](const ::testing::TestParamInfo<NoRoomCase>& info) { return std::string(info.param.name); });

}  // namespace
