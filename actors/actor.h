// actors/actor.h -- CActor: the base of everything that moves, with its animation, motion and collision.
#pragma once

#include <cstdint>
#include <memory>

#include "actors/actor_tables.h"
#include "actors/types.h"
#include "kit/sprite.h"

class CTileMap;
class CWorld;

// Collision modes: SingleBit blocks on any cell with flag bit 0; DualBit blocks only when the box
// holds flag bit 1 and flag bit 0 (one cell with both, for a one-cell box). Leaving the map blocks
// in both modes.
constexpr uint8_t SingleBit = 0;
constexpr uint8_t DualBit = 1;

class CActor : public Sprite {
public:
    // Frees the actor's own memory and nothing else; what an actor leaves behind when it goes is
    // made by the code that removes it.
    ~CActor() override;
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;

    // One frame of the kind's behaviour, called by the sweep in list order.
    virtual void update() = 0;

    // Adds velocities[state][direction] to the position; no collision test.
    void move();
    // Counts animCountdown down; at 0 (or below) steps frameIndex round the current list and
    // reloads the countdown with animPeriod. An empty list leaves frame as it is.
    void animate();
    // Selects the table entry; frameIndex is kept unless it is past the new list's end, which
    // restarts the cycle at 0. animCountdown runs on. An empty list leaves frame as it is.
    void setStateDir(ActorState newState, Direction newDirection);

    // The tables in use: the kind's, shared by all its actors, until the actor is given frames or
    // steps of its own (addFrame, setVelocity), which first copy them into tables of its own.
    const ActorTables& tables() const { return *tables_; }
    // Uses a kind's tables, which outlive every actor (a kind's constructor, with its static tables).
    void shareTables(const ActorTables& kindTables);
    void addFrame(ActorState row, Direction column, uint16_t frameNumber) {
        ownTables().frameLists[row][column].push_back(frameNumber);
    }
    void setVelocity(ActorState row, Direction column, int32_t dx, int32_t dy) {
        ownTables().velocities[row][column] = Velocity{dx, dy};
    }
    void setCollisionBox(int32_t left, int32_t top, int32_t right, int32_t bottom);      // SingleBit
    void setDualCollisionBox(int32_t left, int32_t top, int32_t right, int32_t bottom);  // DualBit
    void setMap(CTileMap* tileMap) { map = tileMap; }

    // True when the cell rectangle (corners included) leaves the map or holds a cell with the bit.
    // Without a map every rectangle counts as outside.
    bool hitsFlag0(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    bool hitsFlag1(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // True when the box placed at the cell is free under collisionMode.
    bool canStandAt(int32_t cellX, int32_t cellY) const;
    // Both coordinates multiples of 16, negative ones included.
    bool isCellAligned() const;
    // The box is not free at the actor's own cell (x / 16, y / 16, truncating toward zero).
    bool isBlockedHere() const;
    // The box is free one cell away in that direction.
    bool canStep(Direction towards) const;

    void markDead() { dead = true; }
    bool isDead() const { return dead; }

    // The kit's Sprite has no spare fields, so these three live here.
    int32_t animCountdown = 0;
    ActorState state = StateIdle;
    int32_t kind = 0;

    bool dead = false;
    Direction direction = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cellsWide = 0;
    int32_t cellsHigh = 0;
    int32_t animPeriod = 1;
    int32_t frameIndex = 0;
    uint8_t collisionMode = DualBit;
    int32_t boxLeft = 0;
    int32_t boxTop = 0;
    int32_t boxRight = 0;
    int32_t boxBottom = 0;
    CWorld* world = nullptr;
    CTileMap* map = nullptr;

protected:
    // Takes the sheet from the world, links the world's map and sets the source colour key 0 on the
    // sheet; a kind's constructor then fills the tables and the box. Kinds are made by
    // CWorld::spawn, which puts them in the list.
    CActor(CWorld& world, int sheetIndex);

private:
    bool hitsFlag(uint8_t mask, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    ActorTables& ownTables();

    // An actor is 128 bytes: what a crowd of 100 000 walks through every frame.
    const ActorTables* tables_ = &noTables();
    std::unique_ptr<ActorTables> ownTables_;
};
