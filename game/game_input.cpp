// game/game_input.cpp -- the keypad steers the hero one cell at a time; Left Shift fires a fan.
#include "game/game.h"

#include "actors/bullet.h"
#include "actors/hero.h"
#include "actors/types.h"
#include "actors/world.h"
#include "kit/input.h"
#include "kit/sound.h"
#include "map/tile_map.h"

namespace {

// The steering keys in the order they are tried: the first one held wins.
struct SteerKey {
    uint16_t scanCode;
    Direction direction;
};
constexpr SteerKey steerKeys[] = {
    {KeyNumpad8, DirectionNorth}, {KeyNumpad9, DirectionNorthEast}, {KeyNumpad6, DirectionEast},
    {KeyNumpad3, DirectionSouthEast}, {KeyNumpad2, DirectionSouth}, {KeyNumpad1, DirectionSouthWest},
    {KeyNumpad4, DirectionWest}, {KeyNumpad7, DirectionNorthWest},
};

bool isHeld(const InputDevice& input, uint16_t scanCode) {
    return (input.keyState(scanCode) & KeyHeld) != 0;
}

// Each diagonal shares the edge test of the direction before it (NE that of N, NW that of W), so
// keypad 7 has no top-edge test: the hero's box is its bottom row and may walk above the map.
bool edgeAllows(Direction d, int32_t cx, int32_t cy, int32_t mapCellsWide, int32_t mapCellsHigh,
                const CHero& hero) {
    switch (d) {
    case DirectionNorth:
    case DirectionNorthEast:
        return cy > 0;
    case DirectionEast:
    case DirectionSouthEast:
        return cx < mapCellsWide - hero.cellsWide;
    case DirectionSouth:
    case DirectionSouthWest:
        return cy < mapCellsHigh - hero.cellsHigh;
    default:
        return cx > 0;
    }
}

}  // namespace

bool CGame::heroOnCellBoundary() const {
    return onCellBoundary(hero->x, hero->y);
}

void CGame::heroCell(int32_t& cellX, int32_t& cellY) const {
    pixelToCell(hero->x, hero->y, cellX, cellY);
}

void CGame::handleInput() {
    input.refresh();
    // A move, once started, runs to the next cell; only there is the keyboard consulted.
    if (!heroOnCellBoundary()) return;

    int32_t cx = 0;
    int32_t cy = 0;
    heroCell(cx, cy);
    const int32_t mapCellsWide = map->widthInPixels() / CellSize;
    const int32_t mapCellsHigh = map->heightInPixels() / CellSize;

    for (const SteerKey& key : steerKeys) {
        if (!isHeld(input, key.scanCode)) continue;
        const Direction d = key.direction;
        const CellOffset step = directionCellOffsets[d];
        // canStandAt is asked only when the edge test holds.
        const bool allowed = edgeAllows(d, cx, cy, mapCellsWide, mapCellsHigh, *hero) &&
                             hero->canStandAt(cx + step.dx, cy + step.dy);
        // Blocked: the hero turns to face d and stays on its cell.
        hero->setStateDir(allowed ? StateMoving : StateIdle, d);
        return;
    }

    if (isHeld(input, KeyLeftShift) && hero->fireCountdown == 0) {
        // The sound first, then the fan: d, d - 1, d + 1, all from the middle of the footprint.
        if (fireSound) fireSound->play(0, 0);
        const int32_t bulletX = (cx + 1) * CellSize;
        const int32_t bulletY = (cy + 1) * CellSize;
        const Direction d = hero->direction;
        const Direction fan[] = {d, turnLeft(d), turnRight(d)};
        hero->fireCountdown = hero->firePeriod;
        // A bullet that cannot be made (out of memory) is not fired; the others fly.
        for (Direction aim : fan) {
            CBullet* bullet = world->spawn<CBullet>();
            if (!bullet) continue;
            bullet->x = bulletX;
            bullet->y = bulletY;
            bullet->setStateDir(StateMoving, aim);
        }
    }

    // Nothing steered: the hero stops on the cell it has just reached.
    if (hero->state == StateMoving) hero->setStateDir(StateIdle, hero->direction);
}
