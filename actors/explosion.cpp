// actors/explosion.cpp -- CExplosion: five frames, the same in every direction, then gone.
#include "actors/explosion.h"

#include "actors/world.h"

namespace {

// Five frames, the same in every direction, for every explosion.
const ActorTables& explosionTables() {
    // shareTables keeps only a pointer, so the tables are static to outlive the explosions using
    // them.
    static const ActorTables tables = [] {
        ActorTables made;
        for (uint16_t i = 0; i < 5; ++i) {
            for (Direction d = 0; d < DirectionCount; ++d) made.frameLists[StateIdle][d].push_back(i);
            for (Direction d = 0; d < DirectionCount; ++d) made.frameLists[StateMoving][d].push_back(i);
        }
        return made;
    }();
    return tables;
}

}  // namespace

CExplosion::CExplosion(CWorld& world) : CActor(world, ExplosionSheet) {
    kind = KindExplosion;
    width = 32;
    height = 32;
    cellsWide = 2;
    cellsHigh = 2;
    animPeriod = 4;
    shareTables(explosionTables());
    setDualCollisionBox(0, 0, 0, 0);
}

CExplosion::~CExplosion() = default;

void CExplosion::update() {
    // The tables set no velocity, so this adds zero and the burst stays put.
    move();
    animate();
    // The countdown starts at 0, so the first update already steps to index 1; updates 5, 9 and 13
    // reach 2, 3 and 4, and the 17th wraps to 0.
    if (frameIndex == 0) markDead();
}

CExplosion* placeExplosion(CWorld& world, const CActor& bullet) {
    CExplosion* explosion = world.spawn<CExplosion>();
    if (!explosion) return nullptr;
    // Selects frame 0 at once; the first animate moves straight on to index 1.
    explosion->setStateDir(StateMoving, DirectionSouth);
    // A 16-pixel bullet at x = 100 puts the 32-pixel burst at 100 + 8 - 16 = 92.
    explosion->x = bullet.x + bullet.width / 2 - explosion->width / 2;
    explosion->y = bullet.y + bullet.height / 2 - explosion->height / 2;
    return explosion;
}
