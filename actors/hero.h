// actors/hero.h -- CHero: the player's actor, steered and fired by the game.
#pragma once

#include "actors/actor.h"

class CHero : public CActor {
public:
    ~CHero() override;

    // move, animate, and count fireCountdown down to 0.
    void update() override;

    int32_t firePeriod = 4;    // updates between two shots
    int32_t fireCountdown = 0; // 0: the hero may fire

private:
    friend class CWorld;
    // The creator sets the position and the first setStateDir.
    explicit CHero(CWorld& world);
};
