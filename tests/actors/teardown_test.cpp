// tests/actors/teardown_test.cpp -- shots fired, burst and torn down mid-flight leave no memory behind.
#include <gtest/gtest.h>

#include "actor_world.h"
#include "actors/bullet.h"
#include "actors/hero.h"
#include "actors/wanderer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QUAZO_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QUAZO_LEAK_CHECK 1
#endif
#endif

using namespace actorstest;

namespace {

// A fan of three from the hero's middle cell, as the game fires it.
void fire(CWorld& world, CHero& hero) {
    // The fan is aimed from the direction held on entry; the hero's own direction stays as it is,
    // and the caller turns it afterwards.
    const Direction d = hero.direction;
    for (Direction aim : {d, turnLeft(d), turnRight(d)}) {
        CBullet* bullet = world.spawn<CBullet>();
        // The integer division snaps the hero's corner to its cell before stepping one cell in.
        // With 16-pixel cells, x = 160 gives cell 10, then 11, so the bullet starts at 176.
        bullet->x = (hero.x / CellSize + 1) * CellSize;
        bullet->y = (hero.y / CellSize + 1) * CellSize;
        bullet->setStateDir(StateMoving, aim);
    }
    // The frame loop fires again only when it finds this countdown back at zero.
    hero.fireCountdown = hero.firePeriod;
}

int countKind(const CActorList& list, int32_t kind) {
    int n = 0;
    for (int i = 0; i < list.count(); ++i) n += list.get(i)->kind == kind;
    return n;
}

}  // namespace

// The inner block destroys the fixture before the leak check runs, so the check covers the
// teardown as well as the 48 frames.
TEST(Teardown, FiringExplodingAndTearingDownLeaksNothing) {
    {
        // A walled room: bit 0 and bit 1 together stop bullets.
        FlagRows rows = openRows(24, 20);
        for (std::string& row : rows) row[0] = row[23] = '3';
        rows[0] = rows[19] = std::string(24, '3');
        rows[8].replace(14, 3, "333");
        ActorWorld fixture(rows);
        ASSERT_TRUE(fixture.loaded);
        fixture.random.seed(41);
        // Spawned before the wanderers, so the hero takes index 0; the last check of the block
        // relies on that.
        CHero* hero = fixture.world.spawn<CHero>();
        hero->x = 160;
        hero->y = 160;
        hero->setStateDir(StateIdle, 2);
        for (int i = 0; i < 5; ++i) {
            CWanderer* wanderer = fixture.world.spawn<CWanderer>();
            wanderer->x = 32 + 48 * i;
            wanderer->y = 32;
        }

        int explosionsSeen = 0;
        for (int frame = 0; frame < 48; ++frame) {
            if (hero->fireCountdown == 0) {
                fire(fixture.world, *hero);
                hero->direction = (hero->direction + 3) % DirectionCount;
            }
            sweep(fixture.world, *fixture.list);
            // An explosion is counted again in each frame that finds it in the list, so this sum
            // tells only whether there were some, not how many.
            explosionsSeen += countKind(*fixture.list, KindExplosion);
        }
        EXPECT_GT(explosionsSeen, 0);
        // Torn down mid-flight, with bullets and explosions in the list.
        EXPECT_GT(countKind(*fixture.list, KindBullet), 0);
        EXPECT_GT(countKind(*fixture.list, KindExplosion), 0);
        EXPECT_EQ(fixture.list->get(0), hero);
    }
#ifdef QUAZO_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
