// actors/hero.cpp -- CHero: its tables, and the fire countdown its update runs down.
#include "actors/hero.h"

namespace {
constexpr int32_t HeroSpeed = 4;
}

CHero::CHero(CWorld& world) : CActor(world, HeroSheet) {
    kind = KindHero;
    width = 48;
    height = 48;
    cellsWide = 3;
    cellsHigh = 3;
    animPeriod = 4;
    shareTables(walkingTables<HeroSpeed>());
    // The bottom row of the 3 x 3 footprint: the hero's feet.
    setCollisionBox(0, 2, 2, 2);
    firePeriod = 4;
    fireCountdown = 0;
}

CHero::~CHero() = default;

void CHero::update() {
    move();
    animate();
    if (fireCountdown > 0) fireCountdown -= 1;
}
