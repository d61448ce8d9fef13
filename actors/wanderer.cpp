// actors/wanderer.cpp -- CWanderer: its tables and its random walk, drawn in an exact order.
#include "actors/wanderer.h"

#include "actors/world.h"

namespace {
constexpr int32_t WandererSpeed = 4;
constexpr int32_t StartChance = 100;  // an idle wanderer starts walking with a chance of 1 in this
constexpr int32_t StopChance = 10;    // a walking one stops at a free boundary with 1 in this
}

CWanderer::CWanderer(CWorld& world) : CActor(world, HeroSheet) {
    kind = KindWanderer;
    width = 48;
    height = 48;
    cellsWide = 3;
    cellsHigh = 3;
    animPeriod = 4;
    shareTables(walkingTables<WandererSpeed>());
    setCollisionBox(0, 2, 2, 2);
    setStateDir(StateIdle, DirectionSouth);
}

CWanderer::~CWanderer() = default;

// A crowd is walked through every frame: a wanderer stays within two 64-byte cache lines.
static_assert(sizeof(CWanderer) <= 128, "a wanderer is at most 128 bytes");

void CWanderer::update() {
    move();
    animate();
    Random& random = world->random();
    if (state == StateIdle) {
        if (random.next() % StartChance != 0) return;
        // Boxed in on all sides, the draw below would never end: stay idle and draw nothing more.
        // Testing all eight first draws no number, so wherever a way out exists the draws are
        // exactly those of the plain loop.
        bool anyFree = false;
        for (Direction d = 0; d < DirectionCount && !anyFree; ++d) anyFree = canStep(d);
        if (!anyFree) return;
        Direction d = random.next() % DirectionCount;
        while (!canStep(d)) d = random.next() % DirectionCount;
        setStateDir(StateMoving, d);
    } else if (state == StateMoving && isCellAligned()) {
        if (!canStep(direction)) {
            setStateDir(StateIdle, random.next() % DirectionCount);
        } else if (random.next() % StopChance == 0) {
            setStateDir(StateIdle, random.next() % DirectionCount);
        }
    }
}
