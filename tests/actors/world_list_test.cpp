// tests/actors/world_list_test.cpp -- the registry's sheet slots and the list's ownership and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actor_world.h"
#include "actors/bullet.h"
#include "actors/explosion.h"

using namespace actorstest;

// Storing at index 2 of a new world makes three slots, the two below it null. Filling slot 0 later
// reuses the table, and a store at -1 is dropped without changing its size.
TEST(WorldRegistry, SheetSlotsGrowOneByOneAndStayEmptyUntilStored) {
    CWorld world;
    TileSheet* const sheet = reinterpret_cast<TileSheet*>(0x1000);  // only stored, never used
    world.setSheet(2, sheet);
    ASSERT_EQ(world.sheets.size(), 3u);
    EXPECT_EQ(world.getSheet(0), nullptr);
    EXPECT_EQ(world.getSheet(1), nullptr);
    EXPECT_EQ(world.getSheet(2), sheet);
    world.setSheet(0, sheet);
    EXPECT_EQ(world.sheets.size(), 3u);
    EXPECT_EQ(world.getSheet(0), sheet);
    // Beyond the table (and below it) there is no sheet rather than a stray read.
    EXPECT_EQ(world.getSheet(3), nullptr);
    EXPECT_EQ(world.getSheet(-1), nullptr);
    world.setSheet(-1, sheet);
    EXPECT_EQ(world.sheets.size(), 3u);
}

TEST(WorldRegistry, HandsOutTheLinkedGeneratorElseItsOwn) {
    CWorld world;
    EXPECT_EQ(world.random().next(), 41);  // a fresh generator, state 1
    Random game;
    game.seed(172);
    // The world refers to the generator it is given and makes no copy, which is why the check
    // compares addresses. The generator must therefore live as long as the world may draw from it.
    world.setRandom(&game);
    EXPECT_EQ(&world.random(), &game);
}

struct ActorList : ::testing::Test {
    std::vector<int> destroyed;  // outlives the list, whose teardown still reports to it
    ActorWorld fixture{openRows(20, 20)};
    // Bound once, when the fixture is made, so it must be declared after the fixture. It dangles
    // as soon as a test resets fixture.list.
    CActorList& list = *fixture.list;
};

TEST_F(ActorList, SpawnedActorsAreListedInCreationOrder) {
    CProbe* first = fixture.world.spawn<CProbe>(1);
    CProbe* second = fixture.world.spawn<CProbe>(2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.get(0), first);
    EXPECT_EQ(list.get(1), second);
    EXPECT_EQ(first->id, 1);
    // Spawning also links the actor to its world, map and sheet, so the caller need not set them.
    EXPECT_EQ(first->world, &fixture.world);
    EXPECT_EQ(first->map, &fixture.map);
    EXPECT_EQ(first->sheet, fixture.heroSheet.get());
}

// The list is what owns spawned actors, so a world without one answers null instead of an actor
// nobody would free.
TEST(WorldSpawn, WithoutAListMakesNothing) {
    CWorld world;
    EXPECT_EQ(world.spawn<CBullet>(), nullptr);
}

TEST_F(ActorList, DestroyAllGoesFromLastToFirstAndEmpties) {
    // A probe given the vector reports its id there when it is destroyed, so the vector shows the
    // order of destruction.
    for (int id = 1; id <= 3; ++id) fixture.world.spawn<CProbe>(id, &destroyed);
    list.destroyAll();
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ActorList, DestructorDestroysWhatIsLeft) {
    for (int id = 1; id <= 2; ++id) fixture.world.spawn<CProbe>(id, &destroyed);
    // From here on the list reference is dead, so the test looks only at the vector, which belongs
    // to the test fixture.
    fixture.list.reset();
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
}

TEST_F(ActorList, RemoveAtDestroysAndClosesTheGap) {
    for (int id = 1; id <= 4; ++id) fixture.world.spawn<CProbe>(id, &destroyed);
    // Both pointers are taken before the removal, to show that the actors behind the gap move down
    // one index yet stay the same objects: ids 1, 2, 3, 4 become 1, 3, 4.
    CActor* third = list.get(2);
    CActor* fourth = list.get(3);
    list.removeAt(1);
    EXPECT_EQ(destroyed, (std::vector<int>{2}));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.get(1), third);
    EXPECT_EQ(list.get(2), fourth);
    list.removeAt(3);  // out of range: nothing happens
    list.removeAt(-1);
    EXPECT_EQ(list.count(), 3);
}

// Indices name positions as they were before the call. Removing {0, 3, 5} from ids 0 to 5 must
// leave 1, 2, 4; taking them out one at a time from the front would shift the later ones onto the
// wrong actors. The cases list their indices in ascending order.
TEST_F(ActorList, RemovingSeveralAtOnceKeepsTheRestInOrder) {
    const std::vector<std::vector<int>> cases = {{}, {0}, {5}, {1, 2}, {0, 3, 5}, {0, 1, 2, 3, 4, 5}};
    for (const std::vector<int>& indices : cases) {
        list.destroyAll();
        // Ids start at 0 in an emptied list, so each id equals its index and the expected rest can
        // be worked out from the indices alone.
        for (int id = 0; id < 6; ++id) fixture.world.spawn<CProbe>(id);
        list.removeAt(indices);
        std::vector<int> left;
        for (int i = 0; i < list.count(); ++i) left.push_back(static_cast<CProbe*>(list.get(i))->id);
        std::vector<int> expected;
        for (int id = 0; id < 6; ++id)
            if (std::find(indices.begin(), indices.end(), id) == indices.end()) expected.push_back(id);
        EXPECT_EQ(left, expected) << indices.size() << " removed";
    }
}

// Destroying a bullet, by removal or teardown, makes nothing: its explosion is the sweep's to place.
TEST_F(ActorList, DestroyingBulletsMakesNoExplosion) {
    fixture.world.spawn<CProbe>(1);
    fixture.world.spawn<CBullet>();
    fixture.world.spawn<CProbe>(3);
    fixture.world.spawn<CBullet>();
    // Index 1 is the first bullet. The second stays in the list, so that destroyAll covers the
    // teardown path too.
    list.removeAt(1);
    ASSERT_EQ(list.count(), 3);
    for (int i = 0; i < list.count(); ++i) EXPECT_NE(list.get(i)->kind, KindExplosion) << i;
    list.destroyAll();
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ActorList, AnExplosionIsPlacedLastAndCentredOnItsBullet) {
    fixture.world.spawn<CProbe>(1);
    CBullet* bullet = fixture.world.spawn<CBullet>();
    bullet->x = 96;
    bullet->y = 48;
    bullet->setStateDir(StateMoving, 2);
    // A probe behind the bullet tells an explosion appended at the end (index 3) from one inserted
    // next to its bullet.
    fixture.world.spawn<CProbe>(3);

    CExplosion* explosion = placeExplosion(fixture.world, *bullet);

    // Two probes, the bullet and the explosion: placing the explosion does not remove the bullet.
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.get(3), explosion);
    EXPECT_EQ(explosion->kind, KindExplosion);
    EXPECT_EQ(explosion->x, 96 - 8);
    EXPECT_EQ(explosion->y, 48 - 8);
    EXPECT_EQ(explosion->state, StateMoving);
    // The bullet was heading in direction 2, so the explosion does not take over its direction.
    EXPECT_EQ(explosion->direction, 4);
    EXPECT_EQ(explosion->frame, 0u);
    EXPECT_EQ(explosion->sheet, fixture.explosionSheet.get());
}
