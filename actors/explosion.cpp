// actors/explosion.cpp -- CExplosion: five frames, the same in every direction, then gone.
#include "actors/explosion.h"

CExplosion::CExplosion(CWorld& world) : CActor(world, ExplosionSheet) {
    kind = KindExplosion;
    width = 32;
    height = 32;
    cellsWide = 2;
    cellsHigh = 2;
    animPeriod = 4;
    for (uint16_t i = 0; i < 5; ++i) {
        for (Direction d = 0; d < DirectionCount; ++d) addFrame(StateIdle, d, i);
        for (Direction d = 0; d < DirectionCount; ++d) addFrame(StateMoving, d, i);
    }
    setDualCollisionBox(0, 0, 0, 0);
}

CExplosion::~CExplosion() = default;

void CExplosion::update() {
    move();
    animate();
    if (frameIndex == 0) markDead();
}
