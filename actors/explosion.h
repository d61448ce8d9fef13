// actors/explosion.h -- CExplosion: the five-frame burst a bullet leaves behind.
#pragma once

#include "actors/actor.h"

class CExplosion : public CActor {
public:
    // Created only by CBullet's destructor, which selects its row and centres it.
    explicit CExplosion(CWorld& world);
    ~CExplosion() override;

    // move, animate, and mark itself dead when its frame list wraps (the 17th update).
    void update() override;
};
