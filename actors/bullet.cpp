// actors/bullet.cpp -- CBullet: its tables, its flight, and the explosion its destruction leaves.
#include "actors/bullet.h"

#include "actors/explosion.h"
#include "actors/world.h"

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
    addWalkingTables(BulletSpeed);
    // The one cell below the bullet's own; it flies over cells with one flag bit.
    setDualCollisionBox(0, 1, 0, 1);
}

CBullet::~CBullet() {
    // The explosion is owned by the list it appends itself to; with no list linked there would be
    // no owner, so none is made.
    if (!world || !world->getActorList()) return;
    CExplosion* explosion = new CExplosion(*world);
    explosion->setStateDir(StateMoving, DirectionSouth);
    explosion->x = x + width / 2 - explosion->width / 2;
    explosion->y = y + height / 2 - explosion->height / 2;
}

void CBullet::update() {
    move();
    animate();
    if (isCellAligned() && isBlockedHere()) markDead();
}
