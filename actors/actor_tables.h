// actors/actor_tables.h -- an actor's animation and motion tables, made once per kind and shared by
// every actor of that kind: a crowd of wanderers holds one set of tables, not one each.
#pragma once

#include <cstdint>

#include "actors/frame_list.h"
#include "actors/types.h"

// One step in pixels, added to the position once per update.
struct Velocity {
    int32_t dx = 0;
    int32_t dy = 0;
};

// The frame list and the step of each (state, direction), indexed [state][direction].
struct ActorTables {
    Velocity velocities[StateCount][DirectionCount];
    FrameList frameLists[StateCount][DirectionCount];
};

// Empty lists and still steps everywhere: an actor's tables until its kind gives it others.
const ActorTables& noTables();

// A sheet laid out as four walking phases of eight directions (frame 8p + d, phase 1 also the idle
// pose), moving at `speed` pixels per update: the hero, the wanderers, the bullets.
ActorTables makeWalkingTables(int32_t speed);

// Those tables, made once for each speed and shared by every kind that walks at it.
template <int32_t Speed>
const ActorTables& walkingTables() {
    static const ActorTables tables = makeWalkingTables(Speed);
    return tables;
}
