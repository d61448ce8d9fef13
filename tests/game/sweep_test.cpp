// tests/game/sweep_test.cpp -- the game's sweep (dead noted as the updates go, removed in one pass)
// against the one it replaced: every dead actor removed one by one from the last to the first, each
// dead bullet leaving its explosion as it goes.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "actors/bullet.h"
#include "actors/explosion.h"
#include "actors/world.h"
#include "actors/actor_world.h"
#include "game_fixture.h"

namespace {

using gametest::GameOnFixture;
using gametest::MapLayout;

using Snapshot = std::vector<std::tuple<int32_t, int32_t, int32_t, ActorState, Direction, uint32_t, int32_t, int32_t>>;

Snapshot snapshot(const CActorList& list) {
    Snapshot out;
    for (int i = 0; i < list.count(); ++i) {
        const CActor& a = *list.get(i);
        out.emplace_back(a.kind, a.x, a.y, a.state, a.direction, a.frame, a.frameIndex, a.animCountdown);
    }
    return out;
}

// Bullets that end on their first update (flying west from x = -8) between the wanderers' survivors,
// an explosion that ends in the same frame, fresh ones that end together 17 frames on, and a bullet
// that flies on until it meets the map's edge, 45 frames on.
void placeDeaths(CWorld& world) {
    auto bullet = [&world](int32_t x, int32_t y, Direction towards) {
        CBullet* b = world.spawn<CBullet>();
        b->x = x;
        b->y = y;
        b->setStateDir(StateMoving, towards);
    };
    auto explosion = [&world](int32_t x, int32_t y, int aged) {
        CExplosion* e = world.spawn<CExplosion>();
        e->x = x;
        e->y = y;
        e->setStateDir(StateMoving, DirectionSouth);
        for (int i = 0; i < aged; ++i) e->update();
    };
    bullet(-8, 64, 6);
    explosion(200, 200, 0);
    bullet(-8, 128, 6);
    explosion(240, 200, 16);
    bullet(600, 96, 2);
    bullet(-8, 192, 6);
    bullet(-8, 256, 6);
}

TEST(Sweep, RemovesAndLeavesExplosionsAsTheOneByOneSweepDid) {
    GameOnFixture game(MapLayout{60, 50}, 12);
    GameOnFixture reference(MapLayout{60, 50}, 12);
    ASSERT_TRUE(game.game().isReady());
    ASSERT_TRUE(reference.game().isReady());
    placeDeaths(*game.game().world);
    placeDeaths(*reference.game().world);
    CActorList& list = *game.game().actors;
    ASSERT_EQ(snapshot(list), snapshot(*reference.game().actors));
    const int before = list.count();
    for (int frame = 1; frame <= 60; ++frame) {
        game.game().updateActors();
        actorstest::sweep(*reference.game().world, *reference.game().actors);
        ASSERT_EQ(snapshot(list), snapshot(*reference.game().actors)) << "frame " << frame;
        // Five die in the first frame and four bullets leave explosions in their place.
        if (frame == 1) {
            EXPECT_EQ(list.count(), before - 5 + 4);
        }
    }
}

}  // namespace
