// tests/actors/kinds_test.cpp -- the four kinds: their tables, walks, flights and bursts on small maps.
#include <gtest/gtest.h>

#include "actor_world.h"
#include "actors/bullet.h"
#include "actors/explosion.h"
#include "actors/hero.h"
#include "actors/wanderer.h"

using namespace actorstest;

namespace {

// One row of expectations per actor kind. The box holds left, top, right and bottom in cells
// relative to the actor's own cell, and speed is pixels per update along each axis a direction
// uses, so a diagonal moves by the full speed on both axes.
struct KindCase {
    const char* name;
    // A plain function pointer, which is why the lambdas in the table capture nothing and take the
    // world as an argument.
    CActor* (*make)(CWorld&);
    int32_t kind;
    int sheetIndex;
    int32_t width, height, cellsWide, cellsHigh, animPeriod;
    int32_t speed;
    int32_t box[4];
    uint8_t mode;
    bool burst;  // the explosion's five frames in every row instead of the walking phases
};

// The order of rows matters: the constructor test spawns one actor per row into a single list and
// later fetches the wanderer by index 1.
const KindCase kindCases[] = {
    {"hero", [](CWorld& w) -> CActor* { return w.spawn<CHero>(); }, KindHero, HeroSheet, 48, 48, 3, 3, 4, 4,
     {0, 2, 2, 2}, SingleBit, false},
    {"wanderer", [](CWorld& w) -> CActor* { return w.spawn<CWanderer>(); }, KindWanderer, HeroSheet, 48, 48, 3, 3, 4,
     4, {0, 2, 2, 2}, SingleBit, false},
    {"bullet", [](CWorld& w) -> CActor* { return w.spawn<CBullet>(); }, KindBullet, BulletSheet, 16, 16, 1, 1, 2, 8,
     {0, 1, 0, 1}, DualBit, false},
    {"explosion", [](CWorld& w) -> CActor* { return w.spawn<CExplosion>(); }, KindExplosion, ExplosionSheet, 32, 32,
     2, 2, 4, 0, {0, 0, 0, 0}, DualBit, true},
};

}  // namespace

// Checks what each constructor leaves behind before anyone sets a state or position: sheet, sizes,
// box, frame lists and velocities for all eight directions.
TEST(Kinds, ConstructorsFillTheirOwnTables) {
    ActorWorld fixture(openRows(20, 20));
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(c.name);
        CActor* actor = c.make(fixture.world);
        EXPECT_EQ(actor->kind, c.kind);
        EXPECT_EQ(actor->sheet, fixture.world.getSheet(c.sheetIndex));
        EXPECT_EQ(actor->width, c.width);
        EXPECT_EQ(actor->height, c.height);
        EXPECT_EQ(actor->cellsWide, c.cellsWide);
        EXPECT_EQ(actor->cellsHigh, c.cellsHigh);
        EXPECT_EQ(actor->animPeriod, c.animPeriod);
        EXPECT_EQ(actor->collisionMode, c.mode);
        // Comparing the four sides as vectors makes a failure print the whole box instead of a
        // single side.
        EXPECT_EQ((std::vector<int32_t>{actor->boxLeft, actor->boxTop, actor->boxRight, actor->boxBottom}),
                  (std::vector<int32_t>(c.box, c.box + 4)));
        for (Direction d = 0; d < DirectionCount; ++d) {
            SCOPED_TRACE(d);
            const uint16_t dd = static_cast<uint16_t>(d);
            // Frame numbers run eight to a phase, one per direction, so a frame is 8 * phase + d.
            // The idle pose is phase 1 of the walk: facing east, d = 2, idle shows 10 and walking
            // cycles through 2, 10, 18, 26.
            const std::vector<uint16_t> idle = c.burst ? std::vector<uint16_t>{0, 1, 2, 3, 4}
                                                       : std::vector<uint16_t>{static_cast<uint16_t>(8 + d)};
            const std::vector<uint16_t> moving =
                c.burst ? std::vector<uint16_t>{0, 1, 2, 3, 4}
                        : std::vector<uint16_t>{dd, static_cast<uint16_t>(8 + d), static_cast<uint16_t>(16 + d),
                                                static_cast<uint16_t>(24 + d)};
            EXPECT_EQ(actor->tables().frameLists[StateIdle][d], idle);
            EXPECT_EQ(actor->tables().frameLists[StateMoving][d], moving);
            EXPECT_EQ(actor->tables().velocities[StateIdle][d].dx, 0);
            EXPECT_EQ(actor->tables().velocities[StateIdle][d].dy, 0);
            // The unit offsets scaled by the speed give the step. The explosion's speed of 0 makes
            // its moving row stand still as well.
            EXPECT_EQ(actor->tables().velocities[StateMoving][d].dx, c.speed * directionCellOffsets[d].dx);
            EXPECT_EQ(actor->tables().velocities[StateMoving][d].dy, c.speed * directionCellOffsets[d].dy);
            for (ActorState s = 2; s < StateCount; ++s) EXPECT_TRUE(actor->tables().frameLists[s][d].empty());
        }
    }
    // Only the wanderer picks its own start: idle, facing south, showing the south idle pose.
    CActor* wanderer = fixture.list->get(1);
    // South is direction 4, so its idle frame is 8 + 4 = 12.
    EXPECT_EQ(wanderer->state, StateIdle);
    EXPECT_EQ(wanderer->direction, 4);
    EXPECT_EQ(wanderer->frame, 12u);
}

TEST(Hero, WalksAtFourPixelsAndCountsTheFireCountdownDownToZero) {
    ActorWorld fixture(openRows(20, 20));
    CHero* hero = fixture.world.spawn<CHero>();
    hero->x = 160;
    hero->y = 160;
    hero->setStateDir(StateMoving, 3);
    hero->fireCountdown = hero->firePeriod;
    // The final 0 is repeated on purpose: an update with the countdown already at zero must leave
    // it there and not go negative.
    const int32_t countdowns[] = {3, 2, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        hero->update();
        EXPECT_EQ(hero->fireCountdown, countdowns[i]);
    }
    EXPECT_EQ(hero->x, 160 + 5 * 4);
    EXPECT_EQ(hero->y, 160 + 5 * 4);
    EXPECT_FALSE(hero->isDead());
}

// The expected wanderer after a given number of updates. Rows must be in ascending order of
// update, because the run is advanced and never restarted.
struct Step {
    int update;
    int32_t x, y;
    ActorState state;
    Direction direction;
};

// Follows one walk with all its random decisions. At 4 pixels per update a 16-pixel cell takes
// four moves, and the update that starts the walk does not move, so cell boundaries fall on
// updates 5, 9 and 13. Decisions while walking are drawn there and not between cells.
TEST(Wanderer, FollowsTheDrawsOfAHandComputedRun) {
    ActorWorld fixture(openRows(20, 20));
    ASSERT_TRUE(fixture.loaded);
    fixture.random.seed(172);
    // The draws after seed 172, and what the rules make of them on an open map.
    ReferenceDraws ref(172);
    int32_t draws[9];
    // The draws are checked before the wanderer runs, so a changed generator rule or seed fails on
    // these premises and not as a puzzling wrong position.
    for (int32_t& r : draws) r = ref.next();
    ASSERT_EQ(draws[0] % 100, 0);  // update 1: starts walking...
    ASSERT_EQ(draws[1] % 8, 5);    // ...south-west
    ASSERT_NE(draws[2] % 10, 0);   // update 5, first boundary: walks on
    ASSERT_NE(draws[3] % 10, 0);   // update 9: walks on
    ASSERT_EQ(draws[4] % 10, 0);   // update 13: stops...
    ASSERT_EQ(draws[5] % 8, 2);    // ...facing east
    for (int i = 6; i < 9; ++i) ASSERT_NE(draws[i] % 100, 0);  // updates 14 to 16: stays idle

    CWanderer* wanderer = fixture.world.spawn<CWanderer>();
    wanderer->x = 128;
    wanderer->y = 128;
    const Step trace[] = {
        {1, 128, 128, StateMoving, 5}, {2, 124, 132, StateMoving, 5}, {4, 116, 140, StateMoving, 5},
        {5, 112, 144, StateMoving, 5}, {9, 96, 160, StateMoving, 5},  {12, 84, 172, StateMoving, 5},
        {13, 80, 176, StateIdle, 2},   {16, 80, 176, StateIdle, 2},
    };
    int done = 0;
    for (const Step& step : trace) {
        // Runs on from the previous row, so rows may skip updates: going from 5 to 9 makes four
        // updates, moving x from 112 to 96.
        while (done < step.update) {
            wanderer->update();
            ++done;
        }
        SCOPED_TRACE(step.update);
        EXPECT_EQ(wanderer->x, step.x);
        EXPECT_EQ(wanderer->y, step.y);
        EXPECT_EQ(wanderer->state, step.state);
        EXPECT_EQ(wanderer->direction, step.direction);
    }
    // Each draw advances the generator state, so equal states mean equal numbers of draws: two to
    // start, one each at updates 5 and 9, two to stop, three while idle.
    EXPECT_EQ(fixture.random.state(), ref.state);  // nine draws, no more, no fewer
}

// A corridor for the 3-cell bottom-row box of a wanderer standing at cell (1, 1): its own box at
// columns 1 to 3 of row 3 and the box one cell east are the only free ones.
const FlagRows eastOnly = {
    "1111111", "1111111", "1111111", "1....11", "1111111", "1111111",
};

// From cell (1, 1) the box covers columns 1 to 3 of row 3, and one step east covers 2 to 4, all
// free. Any other direction meets a set bit, so the wanderer has to keep drawing until it gets 2.
TEST(Wanderer, WithOneFreeDirectionRedrawsUntilItFindsIt) {
    ActorWorld fixture(eastOnly);
    ASSERT_TRUE(fixture.loaded);
    fixture.random.seed(19);
    ReferenceDraws ref(19);
    ASSERT_EQ(ref.next() % 100, 0);
    // Starts at 1 to count the successful draw too; more than 2 therefore means at least two
    // blocked directions came first. The loop also leaves the reference exactly where the wanderer
    // should stop drawing.
    int directionDraws = 1;
    while (ref.next() % 8 != 2) ++directionDraws;
    ASSERT_GT(directionDraws, 2);  // the seed makes it try blocked ones first

    CWanderer* wanderer = fixture.world.spawn<CWanderer>();
    wanderer->x = 16;
    wanderer->y = 16;
    wanderer->update();
    EXPECT_EQ(wanderer->state, StateMoving);
    EXPECT_EQ(wanderer->direction, 2);
    EXPECT_EQ(fixture.random.state(), ref.state);
}

// With no direction free, redrawing until one fits would never end. The single draw shows that the
// wanderer gives up before drawing a direction at all.
TEST(Wanderer, BoxedInStaysIdleAfterOneDraw) {
    FlagRows boxed = eastOnly;
    // Closing column 4 leaves the wanderer's own box free but blocks the step east, its last way
    // out.
    boxed[3] = "1...111";
    ActorWorld fixture(boxed);
    ASSERT_TRUE(fixture.loaded);
    fixture.random.seed(19);  // its first draw decides to walk
    ReferenceDraws ref(19);
    ref.next();

    CWanderer* wanderer = fixture.world.spawn<CWanderer>();
    wanderer->x = 16;
    wanderer->y = 16;
    wanderer->update();
    EXPECT_EQ(wanderer->state, StateIdle);
    // Still the direction the constructor chose.
    EXPECT_EQ(wanderer->direction, 4);
    EXPECT_EQ(fixture.random.state(), ref.state);
}

TEST(Wanderer, StopsOnTheBoundaryBeforeABlockedCellFacingADrawnDirection) {
    ActorWorld fixture(eastOnly);
    ASSERT_TRUE(fixture.loaded);
    fixture.random.seed(1234);
    ReferenceDraws ref(1234);
    CWanderer* wanderer = fixture.world.spawn<CWanderer>();
    wanderer->x = 16;
    wanderer->y = 16;
    // Setting the walk directly skips the idle draw, so the generator is untouched when the first
    // boundary is reached.
    wanderer->setStateDir(StateMoving, 2);
    for (int i = 0; i < 3; ++i) wanderer->update();  // between cells: no draw
    EXPECT_EQ(fixture.random.state(), 1234u);
    wanderer->update();  // on cell 2, and cell 3 is blocked
    EXPECT_EQ(wanderer->x, 32);
    EXPECT_EQ(wanderer->y, 16);
    EXPECT_EQ(wanderer->state, StateIdle);
    // Exactly one draw is used here, for the new facing. The one-in-ten chance of stopping is not
    // drawn when the way ahead is blocked.
    EXPECT_EQ(wanderer->direction, ref.next() % 8);
    EXPECT_EQ(fixture.random.state(), ref.state);
    // An idle update draws again and might start a walk, but a starting update does not move, so x
    // holds whichever way the draw falls.
    wanderer->update();
    EXPECT_EQ(wanderer->x, 32);  // idle: no slide
}

// A bullet is stopped by the two bits together, so cells with one bit let it pass. At 8 pixels per
// update it reaches column 5, x = 80, on update 10.
TEST(Bullet, FliesOverCellsWithOneFlagBitAndStopsOnBoth) {
    // The bullet's box is the cell below its own: row 1 holds 1 2 1 2, then 3.
    ActorWorld fixture({"........", ".12123..", "........"});
    ASSERT_TRUE(fixture.loaded);
    CBullet* bullet = fixture.world.spawn<CBullet>();
    bullet->setStateDir(StateMoving, 2);
    int updates = 0;
    // The condition looks at the list and not at the bullet pointer, since the sweep removes the
    // dead bullet and its explosion takes index 0. The cap of 100 ends the loop if the bullet
    // never dies.
    while (fixture.list->get(0)->kind == KindBullet && updates < 100) {
        ++updates;
        // The counter is raised before the sweep, so at this point nine updates have run: 9 * 8 =
        // 72.
        if (updates == 10) {
            EXPECT_EQ(bullet->x, 72);  // still flying, one update short
        }
        sweep(fixture.world, *fixture.list);
    }
    EXPECT_EQ(updates, 10);  // dead on x = 80, over cell 5
    ASSERT_EQ(fixture.list->count(), 1);
    CActor* explosion = fixture.list->get(0);
    EXPECT_EQ(explosion->kind, KindExplosion);
    // The 32-pixel explosion is centred on the 16-pixel bullet, which shifts it by (16 - 32) / 2 =
    // -8 on both axes.
    EXPECT_EQ(explosion->x, 80 - 8);
    EXPECT_EQ(explosion->y, 0 - 8);
}

// The bullet dies when its box, one row below its own cell, leaves the map. That makes north and
// south differ: going north it survives y = -16, where the box is still on row 0, and dies at -32;
// going south it dies at row 5 of 6, where the box is on row 6.
TEST(Bullet, EndsAtTheMapsEdges) {
    // From (64, 32) on an open 10 x 6 map.
    struct Edge {
        const char* name;
        Direction direction;
        int32_t x, y;
        int updates;
    };
    const Edge edges[] = {
        {"west", 6, -16, 32, 10},
        {"north", 0, 64, -32, 8},
        {"east", 2, 16 * 10, 32, 12},
        {"south", 4, 64, 16 * (6 - 1), 6},
    };
    ActorWorld fixture(openRows(10, 6));
    ASSERT_TRUE(fixture.loaded);
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.name);
        CBullet* bullet = fixture.world.spawn<CBullet>();
        bullet->x = 64;
        bullet->y = 32;
        bullet->setStateDir(StateMoving, edge.direction);
        int updates = 0;
        while (!bullet->isDead() && updates < 100) {
            // Updated directly and not swept, so the dead bullet stays in the list and its final
            // position can still be read.
            bullet->update();
            ++updates;
        }
        EXPECT_EQ(updates, edge.updates);
        EXPECT_EQ(bullet->x, edge.x);
        EXPECT_EQ(bullet->y, edge.y);
    }
}

// With a period of 4 the animation steps on updates 1, 5, 9, 13 and 17. Frame 0 shows just until
// the first update, and the fifth step, which wraps the index back to 0, is what ends the
// explosion.
TEST(Explosion, ShowsFiveFramesAndEndsOnItsSeventeenthUpdate) {
    ActorWorld fixture(openRows(10, 6));
    CExplosion* explosion = fixture.world.spawn<CExplosion>();
    explosion->setStateDir(StateMoving, 4);
    EXPECT_EQ(explosion->frame, 0u);
    for (int update = 1; update <= 16; ++update) {
        explosion->update();
        // Integer division groups the updates by four: updates 1 to 4 give frame 1, and update 5
        // gives 1 + 4 / 4 = 2.
        EXPECT_EQ(explosion->frame, static_cast<uint32_t>(1 + (update - 1) / 4)) << update;
        EXPECT_FALSE(explosion->isDead()) << update;
    }
    explosion->update();
    EXPECT_TRUE(explosion->isDead());
    EXPECT_EQ(explosion->frameIndex, 0);
}

// A missing image must not stop the game: actors still update, and drawing them reports failure
// instead of crashing.
TEST(Kinds, ActorsOnSheetsWithoutAnImageUpdateAndDrawHarmlessly) {
    ActorWorld fixture(openRows(20, 20));
    ASSERT_TRUE(fixture.loaded);
    ASSERT_FALSE(fixture.heroSheet->hasImage());
    fixture.world.spawn<CHero>();
    fixture.world.spawn<CWanderer>();
    CBullet* bullet = fixture.world.spawn<CBullet>();
    bullet->setStateDir(StateMoving, 2);
    // Forty sweeps carry the bullet to x = 320, just past the 20 columns, so the last pass also
    // draws the explosion that replaces it.
    for (int frame = 0; frame < 40; ++frame) {
        sweep(fixture.world, *fixture.list);
        for (int i = 0; i < fixture.list->count(); ++i)
            EXPECT_EQ(fixture.list->get(i)->draw(fixture.screen.backBuffer(), 0, 0, BlitTransparent), KitFailed);
    }
}

// A kind's actors share one set of tables; one given a frame or a step of its own takes a copy first
// and leaves the others as they were.
TEST(Kinds, ShareTheirTablesUntilOneIsGivenItsOwn) {
    ActorWorld fixture(openRows(20, 20));
    for (const KindCase& c : kindCases) {
        CActor* first = c.make(fixture.world);
        CActor* second = c.make(fixture.world);
        // Comparing addresses, not contents, shows that the tables are shared and not merely
        // equal.
        EXPECT_EQ(&first->tables(), &second->tables()) << c.name;
        const FrameList& shared = second->tables().frameLists[StateMoving][2];
        // A real copy is needed: had the write below gone into the shared tables, a reference
        // would have changed with them and the comparison would still pass.
        const std::vector<uint16_t> before(shared.begin(), shared.end());
        first->addFrame(StateMoving, 2, 77);
        // A second write, to another state and direction, must land in the same private copy; the
        // checks at the end find both changes there.
        first->setVelocity(StateIdle, 1, 3, -3);
        EXPECT_NE(&first->tables(), &second->tables()) << c.name;
        EXPECT_EQ(second->tables().frameLists[StateMoving][2], before) << c.name;
        EXPECT_EQ(second->tables().velocities[StateIdle][1].dx, 0) << c.name;
        std::vector<uint16_t> grown = before;
        grown.push_back(77);
        EXPECT_EQ(first->tables().frameLists[StateMoving][2], grown) << c.name;
        EXPECT_EQ(first->tables().velocities[StateIdle][1].dy, -3) << c.name;
    }
}
