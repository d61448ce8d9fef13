// actors/types.h -- the small types and helpers the actors and the game share.
#pragma once

#include <cstdint>

// Clockwise from north; the tables indexed by direction follow this order.
using Direction = int32_t;
constexpr Direction DirectionNorth = 0;
constexpr Direction DirectionNorthEast = 1;
constexpr Direction DirectionEast = 2;
constexpr Direction DirectionSouthEast = 3;
constexpr Direction DirectionSouth = 4;
constexpr Direction DirectionSouthWest = 5;
constexpr Direction DirectionWest = 6;
constexpr Direction DirectionNorthWest = 7;
constexpr Direction DirectionCount = 8;

// The row of an actor's animation and motion tables. Rows 2 to 4 exist but nothing fills them.
using ActorState = int32_t;
constexpr ActorState StateIdle = 0;
constexpr ActorState StateMoving = 1;
constexpr ActorState StateCount = 5;

// Actor kind ids, held in CActor::kind.
constexpr int32_t KindHero = 1;
constexpr int32_t KindBullet = 2;
constexpr int32_t KindWanderer = 3;
constexpr int32_t KindExplosion = 4;

// Sheet indices of the world registry.
constexpr int HeroSheet = 0;       // "Hero.BMP": the hero and the wanderers
constexpr int BulletSheet = 1;     // "Bullet.BMP"
constexpr int ExplosionSheet = 2;  // "Explosio.BMP"

// A map cell is 16 x 16 pixels.
constexpr int32_t CellSize = 16;

// The cell offset of each direction.
struct CellOffset {
    int32_t dx;
    int32_t dy;
};
constexpr CellOffset directionCellOffsets[DirectionCount] = {
    {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1},
};

// The neighbours of a direction in the firing fan: d - 1 below 0 is 7, d + 1 above 7 is 0.
constexpr Direction turnLeft(Direction d) { return (d + DirectionCount - 1) % DirectionCount; }
constexpr Direction turnRight(Direction d) { return (d + 1) % DirectionCount; }

// The cell of a pixel position, each division truncating toward zero (-8 / 16 is 0).
inline void pixelToCell(int32_t x, int32_t y, int32_t& cellX, int32_t& cellY) {
    cellX = x / CellSize;
    cellY = y / CellSize;
}

// True when both coordinates are multiples of 16, negative values included (-16 is, -8 is not).
constexpr bool onCellBoundary(int32_t x, int32_t y) { return x % CellSize == 0 && y % CellSize == 0; }
