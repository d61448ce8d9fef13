// actors/bullet.cpp -- CBullet: its tables and its flight.
#include "actors/bullet.h"

namespace {
constexpr int32_t BulletSpeed = 8;
}

CBullet::CBullet(CWorld& world) : CActor(world, BulletSheet) {
    kind = KindBullet;
    width = 16;
    height = 16;
    cellsWide = 1;
    cellsHigh = 1;
    animPeriod = 2;
    shareTables(walkingTables<BulletSpeed>());
    // The one cell below the bullet's own; it flies over cells with one flag bit.
    setDualCollisionBox(0, 1, 0, 1);
}

void CBullet::update() {
    move();
    animate();
    if (isCellAligned() && isBlockedHere()) markDead();
}
