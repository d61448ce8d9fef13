// tools/datagen/level_layout.cpp -- where things are: the river, the lake, the roads, the castle.
#include <algorithm>
#include <cstdlib>

#include "tools/datagen/fixed_math.h"
#include "tools/datagen/level_model.h"
#include "tools/datagen/palette.h"

namespace datagen::stage {

int riverCentre(int y) {
    return 64 + 7 * isin(y * AngleSteps / 64) / TrigOne + 3 * isin(y * AngleSteps / 23 + 700) / TrigOne;
}

void carveWater(Level& level) {
    for (int y = 0; y < MapHeight; ++y) {
        const int c = riverCentre(y);
        for (int x = c - 2; x <= c + 2; ++x) level.set(x, y, Terrain::Water);
    }
    // The lake in the south-east, its shore wobbling.
    for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x) {
            const int dx = (x - 128) * 100 / 20, dy = (y - 96) * 100 / 12;
            const int wobble = (valueNoise(x * 8, y * 8, 48, 3) - 128) * 40 / 128;
            if (dx * dx + dy * dy < (100 + wobble) * (100 + wobble)) level.set(x, y, Terrain::Water);
        }
    // A stream from the lake to the river.
    for (int x = riverCentre(100); x < 112; ++x) {
        const int y = 100 + 2 * isin(x * AngleSteps / 30) / TrigOne;
        level.set(x, y, Terrain::Water);
        level.set(x, y + 1, Terrain::Water);
    }
}

// Shores without one-cell spits or notches: a water cell needs two water neighbours, and a land
// cell with three is flooded.
void smoothWater(Level& level) {
    // The last pass only removes, so no new spit is left behind by a flooding.
    for (int pass = 0; pass < 4; ++pass) {
        const std::vector<Terrain> before = level.terrain;
        auto water = [&](int x, int y) {
            if (!level.inside(x, y)) return true;
            return before[y * MapWidth + x] == Terrain::Water;
        };
        for (int y = 0; y < MapHeight; ++y)
            for (int x = 0; x < MapWidth; ++x) {
                const int n = water(x - 1, y) + water(x + 1, y) + water(x, y - 1) + water(x, y + 1);
                const Terrain t = before[y * MapWidth + x];
                if (t == Terrain::Water && n < 2) level.set(x, y, Terrain::Grass);
                else if (pass < 3 && t == Terrain::Grass && n >= 3) level.set(x, y, Terrain::Water);
            }
    }
}

// A path three cells wide from a to b (straight), over grass only; water becomes a bridge.
void path(Level& level, int ax, int ay, int bx, int by) {
    const int steps = std::max(std::abs(bx - ax), std::abs(by - ay));
    for (int i = 0; i <= steps; ++i) {
        const int x = ax + (bx - ax) * i / (steps ? steps : 1);
        const int y = ay + (by - ay) * i / (steps ? steps : 1);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Terrain t = level.at(x + dx, y + dy);
                if (t == Terrain::Grass) level.set(x + dx, y + dy, Terrain::Dirt);
                else if (t == Terrain::Water) level.set(x + dx, y + dy, Terrain::Bridge);
            }
    }
}

void wallRect(Level& level, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) level.set(x, y, Terrain::Wall);
}

void fill(Level& level, int x0, int y0, int x1, int y1, Terrain t) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) level.set(x, y, t);
}

void buildCastle(Level& level, const Castle& c) {
    // An overgrown courtyard with paved ways from the gate to the keep and across.
    fill(level, c.x0, c.y0, c.x1, c.y1, Terrain::Grass);
    fill(level, c.gateX, c.y0 + 10, c.gateX + c.gateWidth - 1, c.y1, Terrain::Paving);
    fill(level, c.x0, 35, c.x1, 37, Terrain::Paving);
    fill(level, 108, c.y0 + 12, 131, c.y0 + 16, Terrain::Paving);
    // Curtain walls: two cells of walkway and a face two cells tall, towers at the corners.
    wallRect(level, c.x0, c.y0, c.x1, c.y0 + 3);
    wallRect(level, c.x0, c.y1 - 3, c.x1, c.y1);
    wallRect(level, c.x0, c.y0, c.x0 + 1, c.y1);
    wallRect(level, c.x1 - 1, c.y0, c.x1, c.y1);
    for (int tx : {c.x0 - 1, c.x1 - 4})
        for (int ty : {c.y0 - 2, c.y1 - 4}) wallRect(level, tx, ty, tx + 5, ty + 6);
    // The keep against the north wall: a clay roof over two rows of wall.
    fill(level, 110, c.y0 + 2, 129, c.y0 + 11, Terrain::Roof);
    fill(level, 110, c.y0 + 10, 129, c.y0 + 11, Terrain::Wall);
    // The gate passage: the walkway and the arch over it are drawn over the actors, the portcullis
    // closes the outer row.
    for (int x = c.gateX; x < c.gateX + c.gateWidth; ++x) {
        for (int y = c.y1 - 3; y <= c.y1 - 1; ++y) level.set(x, y, Terrain::Passage);
        level.set(x, c.y1, Terrain::Gate);
    }
    // The ruined west wall: a breach with stones scattered around it.
    fill(level, c.x0, 33, c.x0 + 1, 39, Terrain::Rubble);
    Rng rng(1234);
    for (int i = 0; i < 26; ++i) {
        const int x = c.x0 - 6 + rng.below(12), y = 30 + rng.below(13);
        if (level.at(x, y) == Terrain::Grass || level.at(x, y) == Terrain::Paving) level.set(x, y, Terrain::Rubble);
    }
    // Broken columns along the courtyard.
    for (int x = 102; x <= 138; x += 6) {
        if (x >= 110 && x <= 129) continue;
        for (int y : {25, 45}) fill(level, x, y, x, y + 2, Terrain::Wall);
    }
}

}  // namespace datagen::stage
