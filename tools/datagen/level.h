// tools/datagen/level.h -- the game's level: terrain, buildings, trees and animated cells, as a map file.
#pragma once

#include "map/map_format.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/image.h"

namespace datagen {

constexpr int MapWidth = 160;   // cells
constexpr int MapHeight = 120;
constexpr int Cell = 16;        // pixels

// The flags of a block that stops everyone: walkers are stopped by bit 0, bullets only where both
// bits are set (map/map_format.h).
constexpr uint8_t Solid = BlockStopsWalkers | BlockStopsBullets;

// The finished map file.
Bytes makeMap();

}  // namespace datagen
