// tools/datagen/level_model.h -- the level while it is being made: terrain, flags and the two
// whole-map pictures, shared by the layout, the painting and the cutting into blocks.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/datagen/image.h"
#include "tools/datagen/level.h"

namespace datagen::stage {

enum class Terrain : uint8_t { Grass, Dirt, Paving, Water, Wall, Pillar, Bridge, Rubble, Gate, Roof, Passage };

struct Level {
    std::vector<Terrain> terrain = std::vector<Terrain>(MapWidth * MapHeight, Terrain::Grass);
    std::vector<uint8_t> flags = std::vector<uint8_t>(MapWidth * MapHeight, 0);
    std::vector<bool> reserved = std::vector<bool>(MapWidth * MapHeight, false);  // keep plain grass
    std::vector<bool> crowned = std::vector<bool>(MapWidth * MapHeight, false);   // under a tree's crown
    Image background{MapWidth * Cell, MapHeight * Cell};
    Image foreground{MapWidth * Cell, MapHeight * Cell};

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < MapWidth && y < MapHeight; }
    Terrain at(int x, int y) const { return inside(x, y) ? terrain[y * MapWidth + x] : Terrain::Grass; }
    void set(int x, int y, Terrain t) {
        if (inside(x, y)) terrain[y * MapWidth + x] = t;
    }
    uint8_t& flag(int x, int y) { return flags[y * MapWidth + x]; }
};

// The keep's roof ridge runs along this row.
constexpr int CastleRidge = 19;

struct Castle {
    int x0 = 96, y0 = 14, x1 = 143, y1 = 57;
    int gateX = 118, gateWidth = 5;
};

// The camp fire in the first view, with standing stones round it.
constexpr int CampX = 28, CampY = 17;

enum TreeKind { Oak, Birch, Pine, TreeKinds };

struct TreeSpot {
    int x, y;
    TreeKind kind;
};

// Boulders (stop everyone) and hedges (stop walkers) scattered over the meadows.
struct Props {
    std::vector<std::pair<int, int>> boulders, hedges;
};

// Layout (level_layout.cpp).
int riverCentre(int y);
void carveWater(Level& level);
void smoothWater(Level& level);
void path(Level& level, int ax, int ay, int bx, int by);
void wallRect(Level& level, int x0, int y0, int x1, int y1);
void fill(Level& level, int x0, int y0, int x1, int y1, Terrain t);
void buildCastle(Level& level, const Castle& c);

// Painting (level_paint.cpp).
int joinedSides(const Level& level, int x, int y, bool (*same)(Terrain));
bool isWater(Terrain t);
bool isWall(Terrain t);
int waterNotches(const Level& level, int x, int y, int joined);
void paintTerrain(Level& level);
void shadeWoodsFloor(Level& level);
std::vector<TreeSpot> plantWoods(Level& level);
void paintTree(Level& level, int cx, int cy, TreeKind kind);
void paintArch(Level& level, int x0, int width, int y);
Props scatterProps(Level& level);
void paintProps(Level& level, const Props& props);
void paintStandingStones(Level& level, int campX, int campY);

}  // namespace datagen::stage
