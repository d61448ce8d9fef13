// tests/game/camera_draw_test.cpp -- the camera's follow and clamp, and the order the layers and actors
// are painted in, read back from the presented picture.
#include <gtest/gtest.h>

#include <functional>

#include "actors/bullet.h"
#include "actors/explosion.h"
#include "actors/wanderer.h"
#include "actors/world.h"
#include "game_fixture.h"
#include "kit/soft/soft_testing.h"
#include "kit/surface.h"
#include "map/tile_map.h"

namespace {

using namespace gametest;

TEST(Camera, StartsCentredOnTheHeroAndTheFirstDrawBringsItIntoTheMap) {
    GameOnFixture run({60, 50}, 0);
    ASSERT_TRUE(run.game().isReady());
    EXPECT_EQ(run.hero().x, 160);
    EXPECT_EQ(run.hero().y, 160);
    EXPECT_EQ(run.game().cameraX, -136);
    EXPECT_EQ(run.game().cameraY, -56);
    run.game().draw();
    EXPECT_EQ(run.game().cameraX, 0);
    EXPECT_EQ(run.game().cameraY, 0);
    EXPECT_EQ(run.game().map->scrollX(), 0);
    EXPECT_EQ(run.game().map->scrollY(), 0);
}

// One draw from a given camera with the hero at a given place, on maps of several sizes.
struct FollowCase {
    const char* name;
    int mapWidth, mapHeight;  // cells
    int cameraX, cameraY;     // before the draw
    int heroX, heroY;
    int expectX, expectY;
};

class CameraFollow : public ::testing::TestWithParam<FollowCase> {};

TEST_P(CameraFollow, FollowsTheMarginsAndStaysInsideTheMap) {
    const FollowCase& c = GetParam();
    GameOnFixture run({c.mapWidth, c.mapHeight}, 0);
    ASSERT_TRUE(run.game().isReady());
    run.game().cameraX = c.cameraX;
    run.game().cameraY = c.cameraY;
    run.hero().x = c.heroX;
    run.hero().y = c.heroY;
    run.game().draw();
    EXPECT_EQ(run.game().cameraX, c.expectX);
    EXPECT_EQ(run.game().cameraY, c.expectY);
}

// The big map is 200 x 100 cells: 3200 x 1600 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFollow,
    ::testing::Values(
        FollowCase{"InsideTheMarginsStays", 200, 100, 100, 100, 400, 300, 100, 100},
        FollowCase{"RightMarginLastPixelStays", 200, 100, 0, 0, 460, 200, 0, 0},
        FollowCase{"PastRightMarginFollows", 200, 100, 0, 0, 464, 200, 4, 0},
        FollowCase{"LeftMarginLastPixelStays", 200, 100, 400, 0, 550, 200, 400, 0},
        FollowCase{"PastLeftMarginFollows", 200, 100, 400, 0, 546, 200, 396, 0},
        FollowCase{"PastBottomMarginFollows", 200, 100, 0, 0, 200, 354, 0, 4},
        FollowCase{"PastTopMarginFollows", 200, 100, 0, 300, 200, 396, 0, 296},
        FollowCase{"RightEdgeHoldsAtMapWidthLessView", 200, 100, 2500, 0, 3150, 200, 2560, 0},
        FollowCase{"BottomEdgeHoldsAtMapHeightLessView", 200, 100, 0, 1000, 200, 1550, 0, 1120},
        FollowCase{"LeftAndTopEdgesHoldAtZero", 200, 100, 50, 50, 10, 10, 0, 0},
        FollowCase{"MapAsLargeAsTheViewStaysAtZero", 40, 30, 0, 0, 590, 430, 0, 0},
        FollowCase{"NarrowMapKeepsZeroAcross", 20, 100, 0, 0, 280, 800, 0, 450},
        FollowCase{"LowMapKeepsZeroDown", 200, 10, 0, 0, 900, 130, 440, 0}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

TEST(Camera, WalkingRightMovesWithTheHeroOnceItPassesTheMargin) {
    GameOnFixture run({200, 50}, 0);
    ASSERT_TRUE(run.game().isReady());
    run.game().draw();
    int firstMove = -1;
    for (int frame = 1; frame <= 120; ++frame) {
        run.holdKeys({KeyNumpad6});
        run.game().update();
        const int before = run.game().cameraX;
        run.game().draw();
        if (run.game().cameraX != before && firstMove < 0) firstMove = frame;
        if (firstMove > 0 && frame > firstMove) {
            EXPECT_EQ(run.hero().x - run.game().cameraX, 460) << "frame " << frame;
        }
    }
    // From x = 160 at 4 pixels per frame, the hero passes 460 on its 76th step.
    EXPECT_EQ(firstMove, 76);
}

// Pixels of the presented picture: what lies on top where actors and the foreground overlap. The
// foreground covers cells (20..23, 20..23), pixels 320 to 383, and the camera sits at (0, 0).
class DrawOrder : public ::testing::Test {
protected:
    DrawOrder() : run(layout(), 0) {}
    static MapLayout layout() {
        MapLayout l{60, 50, {}, {}};
        for (int y = 20; y < 24; ++y)
            for (int x = 20; x < 24; ++x) l.foreground.push_back({x, y});
        return l;
    }
    GameOnFixture run;
};

TEST_F(DrawOrder, LayersAndPassesStackInTheirFixedOrder) {
    ASSERT_TRUE(run.game().isReady());
    CWorld& world = *run.game().world;
    // A wanderer under the hero, facing north (frame 8); the hero faces south (frame 12).
    CWanderer* under = world.spawn<CWanderer>();
    under->x = 176;
    under->y = 176;
    under->setStateDir(StateIdle, 0);
    // A wanderer and an explosion on the foreground cells.
    CWanderer* hidden = world.spawn<CWanderer>();
    hidden->x = 320;
    hidden->y = 320;
    CExplosion* blast = world.spawn<CExplosion>();
    blast->x = 368;
    blast->y = 368;
    blast->setStateDir(StateMoving, 4);
    run.drawAndPresent();
    ASSERT_EQ(run.game().cameraX, 0);

    EXPECT_EQ(run.pixel(150, 150), FloorColor);
    EXPECT_EQ(run.pixel(190, 190), heroFrameColor(12)) << "the hero covers the wanderer";
    EXPECT_EQ(run.pixel(215, 215), heroFrameColor(8)) << "the wanderer beyond the hero";
    EXPECT_EQ(run.pixel(330, 330), ForegroundColor) << "wanderers pass under the foreground";
    EXPECT_EQ(run.pixel(375, 375), explosionFrameColor(0)) << "explosions lie over the foreground";
    EXPECT_EQ(run.pixel(390, 390), explosionFrameColor(0)) << "and over the floor";
}

TEST_F(DrawOrder, TheHeroPassesUnderTheForegroundToo) {
    ASSERT_TRUE(run.game().isReady());
    // Half on the foreground cells: the hero shows only outside them.
    run.hero().x = 296;
    run.hero().y = 296;
    run.drawAndPresent();
    ASSERT_EQ(run.game().cameraX, 0);
    ASSERT_EQ(run.game().cameraY, 0);
    EXPECT_EQ(run.pixel(300, 300), heroFrameColor(12));
    EXPECT_EQ(run.pixel(330, 330), ForegroundColor);
}

TEST_F(DrawOrder, ABulletEndingThisFrameIsNotDrawnButItsExplosionIs) {
    ASSERT_TRUE(run.game().isReady());
    CBullet* bullet = run.game().world->spawn<CBullet>();
    // Flying west from x = -8: its first step lands on x = -16, outside the map, which ends it.
    bullet->x = -8;
    bullet->y = 192;
    bullet->setStateDir(StateMoving, 6);
    run.game().updateActors();
    ASSERT_EQ(run.game().actors->count(), 2);
    EXPECT_EQ(run.game().actors->get(1)->kind, KindExplosion);
    run.drawAndPresent();
    // The explosion, centred on the bullet at (-24, 184), shows its last eight columns.
    EXPECT_EQ(run.pixel(3, 190), explosionFrameColor(0));
    EXPECT_EQ(run.pixel(8, 190), FloorColor);
}

}  // namespace

// The shell's frame leaves the clear and the background picture out where the map covers the view,
// and the picture is the one the full order (clear, picture, draw) paints, lost block surfaces and a
// map smaller than the view included.
class Backdrop : public ::testing::TestWithParam<bool> {};

TEST_P(Backdrop, PaintsWhatTheFullOrderPaintsAndCopiesThePictureOnlyWhereItShows) {
    const bool smallMap = GetParam();
    GameOnFixture run(smallMap ? MapLayout{30, 20} : MapLayout{60, 50}, 3);
    ASSERT_TRUE(run.game().isReady());
    Surface picture(run.screen(), 640, 480);
    picture.clear(0x00336699u);
    Surface& back = run.screen().backBuffer();
    auto fullOrder = [&] {
        back.clear(0);
        picture.drawOpaque(0, 0, back);
        run.game().draw();
        run.screen().present(1);
        return headless::lastPicture(run.screen());
    };
    auto shellFrame = [&] {
        softtest::startBlitLog(back);
        run.game().drawFrame(&picture);
        softtest::stopBlitLog(back);
        run.screen().present(1);
        return headless::lastPicture(run.screen());
    };
    auto copiedPicture = [&] {
        for (const softtest::BlitRecord& r : softtest::blitLog(back))
            if (r.source == &picture) return true;
        return false;
    };
    const std::vector<uint8_t> expected = fullOrder();
    EXPECT_EQ(shellFrame(), expected);
    EXPECT_EQ(copiedPicture(), smallMap);
    // A lost block surface leaves its cells unwritten: the picture shows there, as in the full order.
    Surface& block = *run.game().map->blockAt(1, 1).background;
    softtest::markLost(block);
    const std::vector<uint8_t> withLoss = fullOrder();
    ASSERT_NE(withLoss, expected);
    softtest::markLost(block);
    EXPECT_EQ(shellFrame(), withLoss);
    EXPECT_TRUE(copiedPicture());
}

INSTANTIATE_TEST_SUITE_P(MapSizes, Backdrop, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SmallerThanTheView" : "LargerThanTheView";
                         });

// The shell's frame sorts out the actors the new view may show during the sweep and draws only those:
// frame by frame the picture of update() and drawFrame(), over a walk that scrolls the view past the
// crowd, and fans that burst on walls and at the map's edge.
TEST(Step, PaintsWhatUpdateAndDrawFramePaint) {
    MapLayout layout{120, 90};
    for (int y = 0; y < 90; ++y) layout.walls.push_back({40, y});
    GameOnFixture updated(layout, 300);
    GameOnFixture stepped(layout, 300);
    ASSERT_TRUE(updated.game().isReady() && stepped.game().isReady());
    // The hero fires only while it is not steered.
    for (GameOnFixture* run : {&updated, &stepped}) {
        headless::setKeySchedule(run->game().input, {{1, 100, {KeyNumpad3}},
                                                     {101, 160, {KeyLeftShift}},
                                                     {161, 200, {KeyNumpad6}},
                                                     {201, 240, {KeyLeftShift}}});
    }
    int explosionFrames = 0;
    for (int frame = 1; frame <= 240; ++frame) {
        updated.game().update();
        updated.game().drawFrame(nullptr);
        updated.screen().present(1);
        stepped.game().step(nullptr);
        stepped.screen().present(1);
        ASSERT_EQ(headless::lastPicture(stepped.screen()), headless::lastPicture(updated.screen()))
            << "frame " << frame;
        const CActorList& actors = *stepped.game().actors;
        for (int i = 0; i < actors.count(); ++i) {
            if (actors.get(i)->kind == KindExplosion) {
                ++explosionFrames;
                break;
            }
        }
    }
    EXPECT_GT(stepped.game().cameraX, 0);
    EXPECT_GT(stepped.game().cameraY, 0);
    EXPECT_GT(explosionFrames, 0);
}

// A crowd whose frames cover the view many times over is sorted front to back, and the wanderers
// that those in front wholly hide are not drawn: the same picture with fewer sprites, at every
// depth, with the view scrolling and fans bursting among them.
TEST(Step, LeavesOutOnlyTheHiddenOfADenseCrowd) {
    MapLayout layout{60, 45};
    layout.shapedHero = true;
    for (int depth : {8, 16, 24, 32}) {
        GameOnFixture updated(layout, 1500, depth);
        GameOnFixture stepped(layout, 1500, depth);
        ASSERT_TRUE(updated.game().isReady() && stepped.game().isReady());
        for (GameOnFixture* run : {&updated, &stepped})
            headless::setKeySchedule(run->game().input,
                                     {{1, 20, {KeyLeftShift}}, {21, 70, {KeyNumpad3}}, {71, 110, {KeyNumpad6}}});
        auto sprites = [](GameOnFixture& run, const std::function<void()>& frame) {
            Surface& back = run.screen().backBuffer();
            softtest::startBlitLog(back);
            frame();
            softtest::stopBlitLog(back);
            int drawn = 0;
            for (const softtest::BlitRecord& record : softtest::blitLog(back))
                drawn += record.result == KitOk && record.source == run.game().heroSheet;
            return drawn;
        };
        for (int frame = 1; frame <= 110; ++frame) {
            const int all = sprites(updated, [&] {
                updated.game().update();
                updated.game().drawFrame(nullptr);
            });
            const int unhidden = sprites(stepped, [&] { stepped.game().step(nullptr); });
            updated.screen().present(1);
            stepped.screen().present(1);
            ASSERT_EQ(headless::lastPicture(stepped.screen()), headless::lastPicture(updated.screen()))
                << depth << "-bit, frame " << frame;
            ASSERT_LT(unhidden, all) << depth << "-bit, frame " << frame;
        }
        EXPECT_GT(stepped.game().cameraX, 0);
        EXPECT_GT(stepped.game().cameraY, 0);
    }
}
