// tests/game/input_test.cpp -- steering the hero from the keypad and firing fans with Left Shift.
#include <gtest/gtest.h>

#include <vector>

#include "actors/bullet.h"
#include "game_fixture.h"
#include "kit/sound.h"

namespace {

using namespace gametest;

// The hero starts at (160, 160), cell (10, 10), on a 60 x 50 map. Walls block only the box row
// (cell y + 2) of a footprint.
MapLayout openMap() { return {60, 50, {}, {}}; }

// The expected direction for a set of keys held together. Directions count clockwise in eighths,
// from 0 for keypad 8 to 7 for keypad 7. The order inside keys carries no priority: {7, 4} expects
// 6, the direction of keypad 4, although 7 is listed first.
struct PrecedenceCase {
    const char* name;
    std::vector<uint16_t> keys;
    Direction direction;
};

class Steering : public ::testing::TestWithParam<PrecedenceCase> {};

// Runs handleInput without update, so the checks see the choice made from the keys before a whole
// frame is played. The keys must be scheduled first, because holdKeys counts from the next
// keyboard read.
TEST_P(Steering, TheFirstHeldKeyInTheTableWins) {
    const PrecedenceCase& c = GetParam();
    GameOnFixture run(openMap(), 0);
    ASSERT_TRUE(run.game().isReady());
    run.holdKeys(c.keys);
    run.game().handleInput();
    EXPECT_EQ(run.hero().state, StateMoving);
    EXPECT_EQ(run.hero().direction, c.direction);
}

// Where steering keys compete, the lowest direction number wins: 6 with 8 gives 0, 7 with 4 gives
// 6, and 7, 4 and 1 together give 5. The name becomes the test's suffix, so it must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, Steering,
    ::testing::Values(PrecedenceCase{"Kp8", {KeyNumpad8}, 0}, PrecedenceCase{"Kp9", {KeyNumpad9}, 1},
                      PrecedenceCase{"Kp6", {KeyNumpad6}, 2}, PrecedenceCase{"Kp3", {KeyNumpad3}, 3},
                      PrecedenceCase{"Kp2", {KeyNumpad2}, 4}, PrecedenceCase{"Kp1", {KeyNumpad1}, 5},
                      PrecedenceCase{"Kp4", {KeyNumpad4}, 6}, PrecedenceCase{"Kp7", {KeyNumpad7}, 7},
                      PrecedenceCase{"Kp6BeatsKp8", {KeyNumpad6, KeyNumpad8}, 0},
                      PrecedenceCase{"Kp7LosesToKp4", {KeyNumpad7, KeyNumpad4}, 6},
                      PrecedenceCase{"Kp1BeatsKp4AndKp7", {KeyNumpad7, KeyNumpad4, KeyNumpad1}, 5},
                      PrecedenceCase{"SteeringBeatsShift", {KeyLeftShift, KeyNumpad3}, 3}),
    [](const ::testing::TestParamInfo<PrecedenceCase>& info) { return std::string(info.param.name); });

// Where the move is refused the hero turns to face the key's direction and stays.
struct BlockedCase {
    const char* name;
    // In pixels, 16 to a cell, while walls are given in cells. The cases use multiples of 16, so
    // the hero stands exactly on a cell, where a key can start a move.
    int heroX, heroY;
    uint16_t key;
    // Column and row of each wall. From cell (10, 10) a step north leads to (10, 9), whose box row
    // is 9 + 2 = 11, so a wall at (11, 11) bars it and one at (11, 9) does not. A step east covers
    // columns 11 to 13 with box row 12, so (13, 12) bars it.
    std::vector<std::pair<int, int>> walls;
    bool moves;
    Direction direction;
};

class Blocking : public ::testing::TestWithParam<BlockedCase> {};

// Both outcomes must turn the hero; they differ in state and position. The edge cases follow from
// a footprint three cells wide and high: 57 + 3 = 60 and 47 + 3 = 50 already touch the map's
// limits, while column 56 leaves room for one more step.
TEST_P(Blocking, TurnsWithoutMovingWhereTheMoveIsRefused) {
    const BlockedCase& c = GetParam();
    MapLayout layout = openMap();
    layout.walls = c.walls;
    GameOnFixture run(layout, 0);
    ASSERT_TRUE(run.game().isReady());
    // Set after the start, because the game puts the hero at its own starting place.
    run.hero().x = c.heroX;
    run.hero().y = c.heroY;
    run.holdKeys({c.key});
    run.game().update();
    EXPECT_EQ(run.hero().direction, c.direction);
    EXPECT_EQ(run.hero().state, c.moves ? StateMoving : StateIdle);
    const CellOffset step = directionCellOffsets[c.direction];
    // One update covers 4 pixels along each axis of the step, so a diagonal move changes both x
    // and y by 4. A refused move must leave both exactly as they were.
    EXPECT_EQ(run.hero().x, c.heroX + (c.moves ? 4 * step.dx : 0));
    EXPECT_EQ(run.hero().y, c.heroY + (c.moves ? 4 * step.dy : 0));
}

// The map is 60 x 50 cells: the right edge for the hero is cx = 57, the bottom cy = 47.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blocking,
    ::testing::Values(BlockedCase{"WallAheadNorth", 160, 160, KeyNumpad8, {{11, 11}}, false, 0},
                      BlockedCase{"WallOnlyInUpperRowsIsNoBar", 160, 160, KeyNumpad8, {{11, 9}}, true, 0},
                      BlockedCase{"WallAheadEast", 160, 160, KeyNumpad6, {{13, 12}}, false, 2},
                      BlockedCase{"LeftEdgeWest", 0, 160, KeyNumpad4, {}, false, 6},
                      BlockedCase{"LeftEdgeNorthWest", 0, 160, KeyNumpad7, {}, false, 7},
                      BlockedCase{"LeftEdgeSouthWest", 0, 160, KeyNumpad1, {}, false, 5},
                      BlockedCase{"TopRowNorth", 160, 0, KeyNumpad8, {}, false, 0},
                      BlockedCase{"TopRowNorthEast", 160, 0, KeyNumpad9, {}, false, 1},
                      BlockedCase{"RightEdgeEast", 57 * 16, 160, KeyNumpad6, {}, false, 2},
                      BlockedCase{"RightEdgeSouthEast", 57 * 16, 160, KeyNumpad3, {}, false, 3},
                      BlockedCase{"OneShortOfRightEdgeMoves", 56 * 16, 160, KeyNumpad6, {}, true, 2},
                      BlockedCase{"BottomSouth", 160, 47 * 16, KeyNumpad2, {}, false, 4},
                      BlockedCase{"BottomSouthWest", 160, 47 * 16, KeyNumpad1, {}, false, 5}),
    [](const ::testing::TestParamInfo<BlockedCase>& info) { return std::string(info.param.name); });

TEST(Steering, AMoveRunsToTheNextCellAndStopsThereOnRelease) {
    GameOnFixture run(openMap(), 0);
    ASSERT_TRUE(run.game().isReady());
    run.holdKeys({KeyNumpad6});
    run.game().update();
    EXPECT_EQ(run.hero().x, 164);
    // Between cells the keyboard is not consulted: another key changes nothing.
    for (int frame = 2; frame <= 4; ++frame) {
        // Scheduled anew on each pass, since holdKeys covers one read unless told otherwise.
        // Keypad 2 would turn the hero to direction 4 if it were obeyed before the cell is
        // reached.
        run.holdKeys({KeyNumpad2});
        run.game().update();
        EXPECT_EQ(run.hero().direction, 2);
        EXPECT_EQ(run.hero().state, StateMoving);
    }
    // Four updates of 4 pixels make one cell: 160 + 4 * 4 = 176.
    EXPECT_EQ(run.hero().x, 176);
    EXPECT_EQ(run.hero().y, 160);
    // On the cell with nothing held, the hero stops, facing where it went.
    run.holdKeys({});
    run.game().update();
    EXPECT_EQ(run.hero().state, StateIdle);
    EXPECT_EQ(run.hero().direction, 2);
    EXPECT_EQ(run.hero().x, 176);
}

// Eight updates of 4 pixels are two cells, so y gains 32 only if no frame is lost at the cell
// between them. The state is still moving at the end, because the key is looked at again in the
// next update.
TEST(Steering, AHeldKeyWalksOnWithoutAPause) {
    GameOnFixture run(openMap(), 0);
    ASSERT_TRUE(run.game().isReady());
    run.holdKeys({KeyNumpad2}, 8);
    for (int frame = 0; frame < 8; ++frame) run.game().update();
    EXPECT_EQ(run.hero().y, 160 + 32);
    EXPECT_EQ(run.hero().state, StateMoving);
}

// At y = -32 the hero's cell row is -2 and its box row is -2 + 2 = 0, the first row of the map. A
// third diagonal step would put the box row at -1.
TEST(Steering, KeypadSevenWalksTwoRowsAboveTheTopEdgeAndNoFurther) {
    GameOnFixture run(openMap(), 0);
    ASSERT_TRUE(run.game().isReady());
    run.hero().x = 160;
    run.hero().y = 0;
    run.holdKeys({KeyNumpad7}, 12);
    for (int frame = 0; frame < 12; ++frame) run.game().update();
    // The two cells take 8 of the 12 updates; in the other four the move is refused, which leaves
    // the hero idle but still facing 7.
    EXPECT_EQ(run.hero().x, 128);
    EXPECT_EQ(run.hero().y, -32);
    EXPECT_EQ(run.hero().state, StateIdle);
    EXPECT_EQ(run.hero().direction, 7);
    // Up there keypad 8 only turns the hero; keypad 4 walks on along the row.
    run.holdKeys({KeyNumpad8});
    run.game().update();
    EXPECT_EQ(run.hero().y, -32);
    EXPECT_EQ(run.hero().direction, 0);
    run.holdKeys({KeyNumpad4});
    run.game().update();
    EXPECT_EQ(run.hero().x, 124);
    EXPECT_EQ(run.hero().y, -32);
}

// The bullets appended by one handleInput, after the hero.
std::vector<CActor*> bulletsOf(CGame& game) {
    // Takes every bullet in the list, whichever shot made it, and keeps list order, so index 0 is
    // the one appended first. The pointers are borrowed from the game's list.
    std::vector<CActor*> bullets;
    for (int i = 0; i < game.actors->count(); ++i) {
        if (game.actors->get(i)->kind == KindBullet) bullets.push_back(game.actors->get(i));
    }
    return bullets;
}

// After the facing direction comes its anticlockwise neighbour, then the clockwise one. The order
// wraps around north: facing north gives northwest (7) before northeast (1).
struct FanCase {
    Direction facing;
    Direction first, second, third;
};

class Fan : public ::testing::TestWithParam<FanCase> {};

TEST_P(Fan, FiresTheFacingDirectionThenItsTwoNeighbours) {
    const FanCase& c = GetParam();
    GameOnFixture run(openMap(), 0);
    ASSERT_TRUE(run.game().isReady());
    run.hero().setStateDir(StateIdle, c.facing);
    run.holdKeys({KeyLeftShift});
    // Without update the bullets are still where they were fired, which the position checks below
    // depend on.
    run.game().handleInput();
    // One sound for the whole fan, not one per bullet.
    EXPECT_EQ(run.soundsStarted(), 1);
    EXPECT_EQ(run.hero().fireCountdown, run.hero().firePeriod);
    const std::vector<CActor*> bullets = bulletsOf(run.game());
    ASSERT_EQ(bullets.size(), 3u);
    // With no wanderers the hero is alone at index 0, so the first bullet lands at index 1.
    EXPECT_EQ(run.game().actors->get(1), bullets[0]);
    const Direction expected[] = {c.first, c.second, c.third};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bullets[i]->direction, expected[i]) << "bullet " << i;
        EXPECT_EQ(bullets[i]->state, StateMoving);
        // The middle cell of the hero's footprint, (11, 11).
        EXPECT_EQ(bullets[i]->x, 176);
        EXPECT_EQ(bullets[i]->y, 176);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, Fan,
                         ::testing::Values(FanCase{DirectionNorth, DirectionNorth, DirectionNorthWest, DirectionNorthEast},
                                           FanCase{DirectionNorthWest, DirectionNorthWest, DirectionWest, DirectionNorth},
                                           FanCase{DirectionSouth, DirectionSouth, DirectionSouthEast, DirectionSouthWest},
                                           FanCase{DirectionEast, DirectionEast, DirectionNorthEast, DirectionSouthEast}));

// A new sound stands for a new fan. Thirteen frames let the fourth shot fall on the last one: 1,
// 5, 9, 13.
TEST(Fan, HeldShiftFiresOnceEveryFourFrames) {
    GameOnFixture run(openMap(), 0);
    ASSERT_TRUE(run.game().isReady());
    run.holdKeys({KeyLeftShift}, 13);
    std::vector<int> fanFrames;
    for (int frame = 1; frame <= 13; ++frame) {
        const int before = run.soundsStarted();
        run.game().update();
        if (run.soundsStarted() != before) fanFrames.push_back(frame);
        // Cap the audio clock's effect: every buffer has finished by the next frame.
        headless::advanceAudio(*run.game().soundSystem, 1000);
    }
    EXPECT_EQ(fanFrames, (std::vector<int>{1, 5, 9, 13}));
}

TEST(Fan, NoneWhileSteeringAndNoneBetweenCells) {
    GameOnFixture run(openMap(), 0);
    ASSERT_TRUE(run.game().isReady());
    // Keypad 6 wins over Shift, so this frame starts a walk and fires nothing.
    run.holdKeys({KeyNumpad6, KeyLeftShift});
    run.game().update();
    EXPECT_EQ(run.soundsStarted(), 0);
    EXPECT_TRUE(bulletsOf(run.game()).empty());
    // Walking with Shift alone held: nothing until the next cell, where the hero stops and fires.
    for (int frame = 2; frame <= 4; ++frame) {
        run.holdKeys({KeyLeftShift});
        run.game().update();
        EXPECT_EQ(run.soundsStarted(), 0) << "frame " << frame;
    }
    run.holdKeys({KeyLeftShift});
    // The hero has now covered 4 * 4 = 16 pixels and stands on a cell, so Shift is obeyed.
    run.game().handleInput();
    EXPECT_EQ(run.soundsStarted(), 1);
    EXPECT_EQ(run.hero().state, StateIdle);
    EXPECT_EQ(bulletsOf(run.game()).size(), 3u);
}

TEST(Fan, FiresSilentlyWithoutTheSound) {
    GameOnFixture run(openMap(), 0);
    ASSERT_TRUE(run.game().isReady());
    // A sample that lost its file: firing goes on without a sound.
    delete run.game().fireSound;
    // The old sample is deleted before its pointer is overwritten, or it would leak. The sound
    // system itself stays, so the zero below comes from the empty sample.
    run.game().fireSound = new SoundSample;
    run.holdKeys({KeyLeftShift});
    run.game().handleInput();
    EXPECT_EQ(run.soundsStarted(), 0);
    EXPECT_EQ(bulletsOf(run.game()).size(), 3u);
}

}  // namespace
