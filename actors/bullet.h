// actors/bullet.h -- CBullet: flies until its cell boundary is blocked, then leaves an explosion.
#pragma once

#include "actors/actor.h"

class CBullet : public CActor {
public:
    // The creator sets the position and calls setStateDir(StateMoving, direction).
    explicit CBullet(CWorld& world);
    // Creates a CExplosion centred on the bullet, whatever destroys it.
    ~CBullet() override;

    // move, animate, and mark itself dead when cell-aligned and blocked.
    void update() override;
};
