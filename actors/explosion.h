// actors/explosion.h -- CExplosion: the five-frame burst a bullet leaves behind.
#pragma once

#include "actors/actor.h"

class CExplosion : public CActor {
public:
    ~CExplosion() override;

    // move, animate, and mark itself dead when its frame list wraps (the 17th update).
    void update() override;

private:
    friend class CWorld;
    // Made by placeExplosion, which selects its row and centres it.
    explicit CExplosion(CWorld& world);
};

// The explosion a dead bullet leaves where it ends: appended to the world's list, moving south on
// frame 0, centred on the bullet. Called by the sweep that removes the bullet, before the removal;
// null when it cannot be made (the bullet goes all the same).
CExplosion* placeExplosion(CWorld& world, const CActor& bullet);
