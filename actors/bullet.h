// actors/bullet.h -- CBullet: flies until its cell boundary is blocked; the sweep then leaves an explosion.
#pragma once

#include "actors/actor.h"

class CBullet : public CActor {
public:
    // move, animate, and mark itself dead when cell-aligned and blocked.
    void update() override;

private:
    friend class CWorld;
    // The creator sets the position and calls setStateDir(StateMoving, direction).
    explicit CBullet(CWorld& world);
};
