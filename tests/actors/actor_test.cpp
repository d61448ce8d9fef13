// tests/actors/actor_test.cpp -- the actor base: construction, animation, motion and collision.
#include <gtest/gtest.h>

#include "actor_world.h"

using namespace actorstest;

namespace {

// A probe whose moving rows hold four frames (10 + 10 * d + i) and whose idle rows hold one (d).
CProbe* makeAnimated(CWorld& world) {
    CProbe* actor = world.spawn<CProbe>(0);
    for (Direction d = 0; d < DirectionCount; ++d) {
        actor->addFrame(StateIdle, d, static_cast<uint16_t>(d));
        for (int i = 0; i < 4; ++i) actor->addFrame(StateMoving, d, static_cast<uint16_t>(10 + 10 * d + i));
    }
    return actor;
}

}  // namespace

struct Actor : ::testing::Test {
    ActorWorld fixture{openRows(20, 20)};
};

TEST_F(Actor, ConstructionLeavesTheDefaultsAndKeysTheSheet) {
    CProbe* actor = fixture.world.spawn<CProbe>(0);
    EXPECT_EQ(actor->kind, 0);
    EXPECT_EQ(actor->collisionMode, DualBit);
    EXPECT_EQ(actor->animPeriod, 1);
    EXPECT_EQ(actor->frameIndex, 0);
    EXPECT_EQ(actor->animCountdown, 0);
    EXPECT_FALSE(actor->isDead());
    EXPECT_EQ(actor->x, 0);
    EXPECT_EQ(actor->y, 0);
    for (ActorState s = 0; s < StateCount; ++s)
        for (Direction d = 0; d < DirectionCount; ++d) {
            EXPECT_EQ(actor->tables().velocities[s][d].dx, 0);
            EXPECT_EQ(actor->tables().velocities[s][d].dy, 0);
            EXPECT_TRUE(actor->tables().frameLists[s][d].empty());
        }
    // The sheet's bitmap is missing, yet the key is set and nothing breaks.
    EXPECT_TRUE(fixture.heroSheet->hasSourceColorKey());
    EXPECT_EQ(fixture.heroSheet->sourceColorKey(), 0u);
    actor->markDead();
    EXPECT_TRUE(actor->isDead());
}

TEST_F(Actor, AnimateStepsOnTheFirstCallThenEveryPeriod) {
    CProbe* actor = makeAnimated(fixture.world);
    actor->animPeriod = 4;
    actor->setStateDir(StateMoving, 0);
    // Call number -> frame shown after it: steps on calls 1, 5 and 9, wrapping after the fourth.
    const uint32_t expected[] = {11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 10, 10};
    for (size_t call = 0; call < std::size(expected); ++call) {
        actor->animate();
        EXPECT_EQ(actor->frame, expected[call]) << "call " << call + 1;
    }
}

TEST_F(Actor, SetStateDirKeepsThePhaseUnlessTheListIsShorter) {
    CProbe* actor = makeAnimated(fixture.world);
    actor->setStateDir(StateMoving, 2);
    actor->animate();
    actor->animate();  // frameIndex 2
    ASSERT_EQ(actor->frame, 32u);
    actor->animCountdown = 3;

    actor->setStateDir(StateMoving, 5);  // another direction: the same phase
    EXPECT_EQ(actor->frameIndex, 2);
    EXPECT_EQ(actor->frame, 62u);
    actor->setStateDir(StateIdle, 5);  // the one-frame idle row: back to 0
    EXPECT_EQ(actor->frameIndex, 0);
    EXPECT_EQ(actor->frame, 5u);
    EXPECT_EQ(actor->animCountdown, 3);  // runs on across both
}

TEST_F(Actor, AnEmptyFrameListLeavesTheFrameAlone) {
    CProbe* actor = makeAnimated(fixture.world);
    actor->setStateDir(StateMoving, 1);
    actor->animate();
    ASSERT_EQ(actor->frame, 21u);
    actor->setStateDir(3, 1);  // rows 2 to 4 are never filled
    EXPECT_EQ(actor->frame, 21u);
    for (int i = 0; i < 3; ++i) actor->animate();
    EXPECT_EQ(actor->frame, 21u);
    actor->setStateDir(StateMoving, 1);  // and the list in use is read within its length again
    EXPECT_EQ(actor->frame, 10u + 10u + static_cast<uint32_t>(actor->frameIndex));
}

TEST_F(Actor, MoveAddsTheVelocityOfTheEntryInUse) {
    CProbe* actor = fixture.world.spawn<CProbe>(0);
    actor->x = 40;
    actor->y = 40;
    actor->setVelocity(StateMoving, 3, 5, -7);
    actor->setStateDir(StateIdle, 3);
    actor->move();
    EXPECT_EQ(actor->x, 40);
    EXPECT_EQ(actor->y, 40);
    actor->setStateDir(StateMoving, 3);
    actor->move();
    actor->move();
    EXPECT_EQ(actor->x, 50);
    EXPECT_EQ(actor->y, 26);
}

TEST_F(Actor, CellAlignmentCountsNegativeMultiples) {
    struct Case {
        int32_t x, y;
        bool aligned;
    };
    const Case cases[] = {{-16, 32, true}, {0, 0, true}, {8, 0, false}, {-8, 0, false}, {16, -4, false}, {-32, -48, true}};
    CProbe* actor = fixture.world.spawn<CProbe>(0);
    for (const Case& c : cases) {
        actor->x = c.x;
        actor->y = c.y;
        EXPECT_EQ(actor->isCellAligned(), c.aligned) << c.x << "," << c.y;
    }
}

// A 40 x 4 map. Row 0: 1 at column 2, 2 at column 3, 3 at columns 4 and 5, and 1 . 2 over columns
// 7 to 9; row 2: bit 0 from column 10 to the end.
const FlagRows collisionRows = {
    "..1233.1.2..............................",
    "........................................",
    "..........111111111111111111111111111111",
    "........................................",
};

struct BoxCase {
    const char* what;
    uint8_t mode;
    int32_t left, top, right, bottom;
    int32_t cellX, cellY;
    bool free;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }

class Collision : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Collision, CanStandAt) {
    const BoxCase& c = GetParam();
    ActorWorld fixture(collisionRows);
    ASSERT_TRUE(fixture.loaded);
    CProbe* actor = fixture.world.spawn<CProbe>(0);
    if (c.mode == SingleBit)
        actor->setCollisionBox(c.left, c.top, c.right, c.bottom);
    else
        actor->setDualCollisionBox(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(actor->collisionMode, c.mode);
    EXPECT_EQ(actor->canStandAt(c.cellX, c.cellY), c.free);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Collision,
    ::testing::Values(
        BoxCase{"single, last column 39, free cells", SingleBit, 0, 0, 2, 0, 37, 1, true},
        BoxCase{"single, last column 40", SingleBit, 0, 0, 2, 0, 38, 1, false},
        BoxCase{"single, first column -1", SingleBit, 0, 0, 2, 0, -1, 1, false},
        BoxCase{"single, first row -1", SingleBit, 0, 0, 0, 0, 1, -1, false},
        BoxCase{"single, last row 4 on a 4-row map", SingleBit, 0, 2, 0, 2, 0, 2, false},
        BoxCase{"single, bit 0 in the box", SingleBit, 0, 0, 2, 0, 0, 0, false},
        BoxCase{"single, bit 1 only does not block", SingleBit, 0, 0, 0, 0, 3, 0, true},
        BoxCase{"single, bit 0 far along a row", SingleBit, 0, 0, 2, 0, 35, 2, false},
        BoxCase{"dual, bit 0 only", DualBit, 0, 0, 0, 0, 2, 0, true},
        BoxCase{"dual, bit 1 only", DualBit, 0, 0, 0, 0, 3, 0, true},
        BoxCase{"dual, both bits", DualBit, 0, 0, 0, 0, 4, 0, false},
        BoxCase{"dual, outside on the left", DualBit, 0, 0, 0, 0, -1, 0, false},
        BoxCase{"dual, outside at the bottom", DualBit, 0, 1, 0, 1, 5, 3, false},
        BoxCase{"dual, bits from two cells 1 . 2", DualBit, 0, 0, 2, 0, 7, 0, false},
        BoxCase{"dual, bits 1 and 1", DualBit, 0, 0, 2, 0, 10, 2, true},
        BoxCase{"dual, empty box inside", DualBit, 1, 0, 0, 0, 4, 0, true}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return "case" + std::to_string(info.index); });

TEST(CollisionRectangle, HitsFlagScansOnlyTheRectangleAndTheMapBounds) {
    ActorWorld fixture(collisionRows);
    ASSERT_TRUE(fixture.loaded);
    CProbe* actor = fixture.world.spawn<CProbe>(0);
    EXPECT_FALSE(actor->hitsFlag0(0, 0, 1, 1));
    EXPECT_TRUE(actor->hitsFlag0(0, 0, 2, 0));
    EXPECT_FALSE(actor->hitsFlag1(0, 0, 2, 1));
    EXPECT_TRUE(actor->hitsFlag1(3, 0, 3, 0));
    EXPECT_TRUE(actor->hitsFlag0(39, 3, 40, 3));  // the high side is tested on the far corner
    EXPECT_FALSE(actor->hitsFlag0(39, 3, 39, 3));
    EXPECT_FALSE(actor->hitsFlag0(30, 3, 20, 3));  // empty rectangle inside: nothing held
}

TEST(CollisionStep, CanStepTruncatesTheCellTowardZero) {
    // Only cell (0, 0) is free, and a box one column right of the actor's cell: stepping north-west
    // from (-8, 16) reaches cell (-1, 0), whose box is (0, 0). Cell -1 from flooring would fail.
    ActorWorld fixture({".11", "111", "111"});
    ASSERT_TRUE(fixture.loaded);
    CProbe* actor = fixture.world.spawn<CProbe>(0);
    actor->setCollisionBox(1, 0, 1, 0);
    actor->x = -8;
    actor->y = 16;
    EXPECT_TRUE(actor->canStep(7));
    EXPECT_FALSE(actor->canStep(0));
    actor->x = 32;
    actor->y = 32;
    EXPECT_EQ(actor->canStep(7), actor->canStandAt(1, 1));
    EXPECT_FALSE(actor->canStep(7));
    actor->setCollisionBox(-1, -1, -1, -1);
    EXPECT_TRUE(actor->canStep(7));  // (1, 1) with the box at (0, 0)
    actor->x = 16;
    actor->y = 16;
    EXPECT_TRUE(actor->isBlockedHere() == !actor->canStandAt(1, 1));
    EXPECT_FALSE(actor->isBlockedHere());
}
