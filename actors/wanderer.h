// actors/wanderer.h -- CWanderer: roams the map at random, drawn with the hero's sheet.
#pragma once

#include "actors/actor.h"

class CWanderer : public CActor {
public:
    ~CWanderer() override;

    // Draws from world->random() in an exact order: the crowd's trace depends on every draw.
    void update() override;

private:
    friend class CWorld;
    // Idle, facing south; the creator sets the position.
    explicit CWanderer(CWorld& world);
};
