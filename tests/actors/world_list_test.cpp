// tests/actors/world_list_test.cpp -- the registry's sheet slots and the list's ownership and removal.
#include <gtest/gtest.h>

#include "actor_world.h"
#include "actors/bullet.h"
#include "actors/explosion.h"

using namespace actorstest;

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
    world.setRandom(&game);
    EXPECT_EQ(&world.random(), &game);
}

struct ActorList : ::testing::Test {
    std::vector<int> destroyed;  // outlives the list, whose teardown still reports to it
    ActorWorld fixture{openRows(20, 20)};
    CActorList& list = *fixture.list;
};

TEST_F(ActorList, ActorsAppendThemselvesInCreationOrder) {
    CProbe* first = new CProbe(fixture.world, 1);
    CProbe* second = new CProbe(fixture.world, 2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.get(0), first);
    EXPECT_EQ(list.get(1), second);
    EXPECT_EQ(first->world, &fixture.world);
    EXPECT_EQ(first->map, &fixture.map);
    EXPECT_EQ(first->sheet, fixture.heroSheet.get());
}

TEST_F(ActorList, DestroyAllGoesFromLastToFirstAndEmpties) {
    for (int id = 1; id <= 3; ++id) new CProbe(fixture.world, id, &destroyed);
    list.destroyAll();
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ActorList, DestructorDestroysWhatIsLeft) {
    for (int id = 1; id <= 2; ++id) new CProbe(fixture.world, id, &destroyed);
    fixture.list.reset();
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
}

TEST_F(ActorList, RemoveAtDestroysAndClosesTheGap) {
    for (int id = 1; id <= 4; ++id) new CProbe(fixture.world, id, &destroyed);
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

TEST_F(ActorList, RemovingABulletLeavesItsExplosionLastAndCentred) {
    new CProbe(fixture.world, 1);
    CBullet* bullet = new CBullet(fixture.world);
    bullet->x = 96;
    bullet->y = 48;
    bullet->setStateDir(StateMoving, 2);
    CProbe* after = new CProbe(fixture.world, 3);

    list.removeAt(1);

    ASSERT_EQ(list.count(), 3);  // one entry gone, one appended
    EXPECT_EQ(list.get(1), after);
    CActor* explosion = list.get(2);
    EXPECT_EQ(explosion->kind, KindExplosion);
    EXPECT_EQ(explosion->x, 96 - 8);
    EXPECT_EQ(explosion->y, 48 - 8);
    EXPECT_EQ(explosion->state, StateMoving);
    EXPECT_EQ(explosion->direction, 4);
    EXPECT_EQ(explosion->frame, 0u);
    EXPECT_EQ(explosion->sheet, fixture.explosionSheet.get());
}

struct Seen {
    int32_t kind;
    int32_t x;
    int32_t y;
};

// Notes, from its own destruction, what the list holds then: the first entry goes last in a pass.
class CListWatcher : public CProbe {
public:
    CListWatcher(CWorld& world, std::vector<Seen>* seen) : CProbe(world, 0), seen(seen) {}
    ~CListWatcher() override {
        CActorList& list = *world->getActorList();
        for (int i = 0; i < list.count(); ++i)
            if (CActor* actor = list.get(i)) seen->push_back(Seen{actor->kind, actor->x, actor->y});
    }
    std::vector<Seen>* seen;
};

struct Spot {
    int32_t x;
    int32_t y;
};

TEST_F(ActorList, DestroyAllAlsoDestroysTheExplosionsItsBulletsLeave) {
    std::vector<Seen> seen;
    new CListWatcher(fixture.world, &seen);
    const Spot spots[] = {{16, 16}, {100, 40}, {-16, 0}};
    for (const Spot& spot : spots) {
        CBullet* bullet = new CBullet(fixture.world);
        bullet->x = spot.x;
        bullet->y = spot.y;
        bullet->setStateDir(StateMoving, 0);
    }

    list.destroyAll();

    // When the watcher (entry 0) went, the three bullets had gone, last first, each leaving an
    // explosion centred on it; those then went too, and nothing is left (LeakSanitizer checks).
    ASSERT_EQ(seen.size(), 3u);
    const Spot centred[] = {{-16 - 8, 0 - 8}, {100 - 8, 40 - 8}, {16 - 8, 16 - 8}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].kind, KindExplosion);
        EXPECT_EQ(seen[i].x, centred[i].x);
        EXPECT_EQ(seen[i].y, centred[i].y);
    }
    EXPECT_EQ(list.count(), 0);
}
