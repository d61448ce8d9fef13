// tools/datagen/level.cpp -- the level: a river valley with a ruined castle, woods, a lake and paths.
//
// The level is painted as two whole-map pictures (the background under the actors and the
// foreground over them), then cut into 16 x 16 cells; equal cells share one graphic and one block.
// Textures repeat every cell and every tree of a kind is the same model, so the cut stays small.
#include "tools/datagen/level.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "map/map_writer.h"
#include "tools/datagen/fixed_math.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/sculpt.h"
#include "tools/datagen/tiles.h"

namespace datagen {

namespace {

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

// ---- Layout -------------------------------------------------------------------------------------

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
    for (int pass = 0; pass < 2; ++pass) {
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
                else if (t == Terrain::Grass && n >= 3) level.set(x, y, Terrain::Water);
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

// The keep's roof ridge runs along this row.
constexpr int castleRidge = 19;

struct Castle {
    int x0 = 96, y0 = 14, x1 = 143, y1 = 57;
    int gateX = 118, gateWidth = 5;
};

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

// ---- Painting -----------------------------------------------------------------------------------

int joinedSides(const Level& level, int x, int y, bool (*same)(Terrain)) {
    int j = 0;
    if (same(level.at(x, y - 1)) || y == 0) j |= North;
    if (same(level.at(x + 1, y)) || x == MapWidth - 1) j |= East;
    if (same(level.at(x, y + 1)) || y == MapHeight - 1) j |= South;
    if (same(level.at(x - 1, y)) || x == 0) j |= West;
    return j;
}
bool isWater(Terrain t) { return t == Terrain::Water || t == Terrain::Bridge; }
bool isRoad(Terrain t) { return t == Terrain::Dirt || t == Terrain::Bridge || t == Terrain::Paving || t == Terrain::Gate; }
bool isPaved(Terrain t) {
    return t == Terrain::Paving || t == Terrain::Gate || t == Terrain::Wall || t == Terrain::Pillar ||
           t == Terrain::Passage || t == Terrain::Roof;
}
bool isWall(Terrain t) { return t == Terrain::Wall || t == Terrain::Roof || t == Terrain::Passage; }
bool isRoof(Terrain t) { return t == Terrain::Roof; }
bool isBridge(Terrain t) { return t == Terrain::Bridge; }

void paintCell(Level& level, int x, int y, const Image& tile, bool foreground = false) {
    (foreground ? level.foreground : level.background).paste(tile, x * Cell, y * Cell, foreground);
}

void paintTerrain(Level& level) {
    for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x) {
            const uint32_t h = hash2(x, y, 9);
            switch (level.at(x, y)) {
                case Terrain::Grass: {
                    // Flowers in the open; the woods' floor is darkened afterwards.
                    const bool woods = valueNoise(x * 4, y * 4, 112, 77) > 140;
                    int variant = static_cast<int>(h % 4);
                    if (!woods && h % 23 == 0) variant = 4 + static_cast<int>((h >> 8) % 2);
                    if (level.reserved[y * MapWidth + x]) variant = 0;
                    paintCell(level, x, y, grassTile(variant));
                    break;
                }
                case Terrain::Dirt:
                    paintCell(level, x, y, dirtTile(joinedSides(level, x, y, isRoad), static_cast<int>(h % 2)));
                    break;
                case Terrain::Paving:
                    paintCell(level, x, y, pavingTile(joinedSides(level, x, y, isPaved)));
                    break;
                case Terrain::Water:
                    paintCell(level, x, y, waterTile(joinedSides(level, x, y, isWater), 0));
                    level.flag(x, y) = StopsWalkers;
                    break;
                case Terrain::Bridge:
                    paintCell(level, x, y, bridgeTile(joinedSides(level, x, y, isBridge) | East | West));
                    break;
                case Terrain::Wall:
                case Terrain::Roof: {
                    // A wall shows its top, then two rows of face where the ground in front of it begins.
                    auto solid = [&](int yy) { return level.at(x, yy) == Terrain::Wall || level.at(x, yy) == Terrain::Roof; };
                    const bool lower = !solid(y + 1);
                    const bool upper = !lower && !solid(y + 2);
                    const int joined = joinedSides(level, x, y, isWall);
                    if (lower || upper)
                        paintCell(level, x, y, wallFaceTile(joined, static_cast<int>(h % 2), lower));
                    else if (level.at(x, y) == Terrain::Roof) {
                        const int ridge = castleRidge;
                        paintCell(level, x, y, roofTile(joinedSides(level, x, y, isRoof), y < ridge ? 0 : (y == ridge ? 1 : 2)));
                    }
                    else
                        paintCell(level, x, y, wallTopTile(joined));
                    level.flag(x, y) = Solid;
                    break;
                }
                case Terrain::Pillar:
                    paintCell(level, x, y, wallFaceTile(0, 1, true));
                    level.flag(x, y) = Solid;
                    break;
                case Terrain::Passage: {
                    // Dark under the arch; what stands over it is painted on the foreground.
                    Image dark = pavingTile(North | East | South | West);
                    for (uint8_t& p : dark.pixels) p = shade(Stone, p % 16 / 3);
                    paintCell(level, x, y, dark);
                    const int joined = joinedSides(level, x, y, isWall);
                    const bool face = level.at(x, y + 1) != Terrain::Passage;
                    if (!face) {
                        paintCell(level, x, y, wallTopTile(joined), true);
                        break;
                    }
                    // The face over the gate is cut by one round arch across the whole passage, so
                    // whoever walks through shows in the opening.
                    int first = x, last = x;
                    while (level.at(first - 1, y) == Terrain::Passage) --first;
                    while (level.at(last + 1, y) == Terrain::Passage) ++last;
                    Image arch = wallFaceTile(joined | East | West, 0, false);
                    const int span = (last - first + 1) * Cell, half = span / 2 - 3;
                    for (int py = 0; py < Cell; ++py)
                        for (int px = 0; px < Cell; ++px) {
                            const int gx = (x - first) * Cell + px - span / 2;
                            const int rise = Cell + 10 - py;  // the arch's crown sits above this cell
                            const int64_t r2 = int64_t(gx) * gx * 100 / (half * half) + int64_t(rise) * rise * 100 / 400;
                            if (r2 < 100) arch.set(px, py, Transparent);
                            else if (r2 < 125) arch.set(px, py, shade(Stone, 11));
                        }
                    paintCell(level, x, y, arch, true);
                    break;
                }
                case Terrain::Rubble:
                    paintCell(level, x, y, rubbleTile(static_cast<int>(h % 3)));
                    break;
                case Terrain::Gate:
                    paintCell(level, x, y, gateTile(x, 0));
                    level.flag(x, y) = Solid;
                    break;
            }
        }
}

// The woods' floor: grass darkened where the woods are dense. Each cell corner is in or out of the
// woods, and the cell blends between its corners with a dither that repeats every cell, so the
// woods fade into the meadows in a few cell patterns instead of ending on cell edges.
bool woodsCorner(int x, int y) { return valueNoise(x * 4, y * 4, 112, 77) > 148; }

void shadeWoodsFloor(Level& level) {
    Image& bg = level.background;
    for (int cy = 0; cy < MapHeight; ++cy)
        for (int cx = 0; cx < MapWidth; ++cx) {
            if (level.at(cx, cy) != Terrain::Grass) continue;
            const int c00 = woodsCorner(cx, cy), c10 = woodsCorner(cx + 1, cy), c01 = woodsCorner(cx, cy + 1),
                      c11 = woodsCorner(cx + 1, cy + 1);
            if (!(c00 | c10 | c01 | c11)) continue;
            for (int y = 0; y < Cell; ++y)
                for (int x = 0; x < Cell; ++x) {
                    const int wx = x * 256 / (Cell - 1), wy = y * 256 / (Cell - 1);
                    const int w = ((c00 * (256 - wx) + c10 * wx) * (256 - wy) + (c01 * (256 - wx) + c11 * wx) * wy) >> 8;
                    const int dither = static_cast<int>(hash2(x, y, 4242) % 128) - 64;
                    if (w + dither < 128) continue;
                    const int px = cx * Cell + x, py = cy * Cell + y;
                    const uint8_t v = bg.at(px, py);
                    if (v / 16 != datagen::Grass) continue;
                    const bool moss = (hash2(x, y, 4243) & 7) == 0;
                    bg.set(px, py, moss ? shade(Leaf, 5) : shade(datagen::Grass, v % 16 - 1));
                }
        }
}

// ---- Trees and other models ---------------------------------------------------------------------

enum TreeKind { Oak, Birch, Pine, TreeKinds };

// Trunk into the background, crown into the foreground, anchored at the trunk cell's bottom middle.
void paintTree(Level& level, int cx, int cy, TreeKind kind) {
    const int ox = cx * Cell + 8, oy = cy * Cell + 13;
    Image crown(160, 160), trunk(160, 160);
    const int ax = 80, ay = 144;
    Sculpture bark, leaves;
    Rng rng(static_cast<uint32_t>(kind) * 77 + 5);
    if (kind == Pine) {
        bark.capsule(Vec3{0, 0, 0}, Vec3{0, 0, 20 * Sub}, 3 * Sub, 2 * Sub, Wood, -2);
        for (int tier = 0; tier < 5; ++tier) {
            const int z = (16 + tier * 9) * Sub, r = (15 - tier * 3) * Sub;
            for (int i = 0; i < 10; ++i) {
                const int a = i * AngleSteps / 10 + tier * 200;
                leaves.ball(Vec3{r * icos(a) / TrigOne * 7 / 10, r * isin(a) / TrigOne * 7 / 10, z}, r * 5 / 10,
                            Leaf, -1);
            }
            leaves.ball(Vec3{0, 0, z + 2 * Sub}, r * 7 / 10, Leaf, -1);
        }
    } else {
        const Ramp bark_ = kind == Birch ? Grey : Wood;
        bark.capsule(Vec3{0, 0, 0}, Vec3{0, 0, 26 * Sub}, 3 * Sub + 8, 2 * Sub + 8, bark_, kind == Birch ? 4 : -1);
        bark.capsule(Vec3{0, 0, 18 * Sub}, Vec3{8 * Sub, 2 * Sub, 30 * Sub}, 2 * Sub, Sub + 8, bark_, kind == Birch ? 4 : -1);
        const Ramp leaf = kind == Birch ? datagen::Grass : Leaf;
        const int spread = kind == Birch ? 15 : 19;
        for (int i = 0; i < 26; ++i) {
            const int a = rng.below(AngleSteps), r = rng.below(spread) * Sub;
            const int z = (34 + rng.range(-8, 12)) * Sub;
            leaves.ball(Vec3{r * icos(a) / TrigOne, r * isin(a) / TrigOne, z}, (7 + rng.below(5)) * Sub, leaf,
                        rng.below(2) - 1);
        }
    }
    bark.scale = leaves.scale = kind == Pine ? 330 : 390;
    bark.render(trunk, ax, ay);
    leaves.render(crown, ax, ay);
    crown.outline(shade(Leaf, 0));
    // The crown's shadow on the ground: a dithered oval to the lower right of the trunk.
    const uint8_t shadowColor = shade(Leaf, 2);
    const int rx = kind == Pine ? 17 : 30, ry = kind == Pine ? 7 : 11;
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x) {
            if (x * x * ry * ry + y * y * rx * rx > rx * rx * ry * ry) continue;
            const int px = ox + x + 4, py = oy + y + 2;
            if (((px + py) & 1) == 0) level.background.set(px, py, shadowColor);
        }
    // Everything above the trunk cell's top goes to the foreground, so walkers pass behind the
    // tree; the trunk's foot stays under them.
    for (int y = 0; y < trunk.height; ++y)
        for (int x = 0; x < trunk.width; ++x) {
            const int px = ox - ax + x, py = oy - ay + y;
            const uint8_t t = trunk.at(x, y);
            if (!t) continue;
            if (py >= cy * Cell - 8) level.background.set(px, py, t);
            else level.foreground.set(px, py, t);
        }
    level.foreground.paste(crown, ox - ax, oy - ay);
    level.flag(cx, cy) = Solid;
}

// Cells a tree's pictures touch, relative to its trunk cell.
// Crowns may brush each other at their rims but never share their middles.
bool treeFits(const Level& level, int cx, int cy) {
    for (int y = cy - 7; y <= cy + 1; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) {
            if (!level.inside(x, y) || level.at(x, y) != Terrain::Grass || level.reserved[y * MapWidth + x]) return false;
            const bool core = y >= cy - 4 && y <= cy && x >= cx - 2 && x <= cx + 2;
            if (core && level.crowned[y * MapWidth + x]) return false;
        }
    return true;
}

void reserveTree(Level& level, int cx, int cy) {
    for (int y = cy - 7; y <= cy + 1; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) level.crowned[y * MapWidth + x] = true;
    level.reserved[cy * MapWidth + cx] = true;
}

struct TreeSpot {
    int x, y;
    TreeKind kind;
};

std::vector<TreeSpot> plantWoods(Level& level) {
    // The trees that frame the first view, then the woods.
    std::vector<TreeSpot> trees;
    const TreeSpot framing[] = {{3, 26, Oak}, {21, 9, Pine}, {18, 24, Birch}, {36, 24, Oak}, {26, 26, Pine},
                                {38, 12, Birch}, {3, 9, Pine}};
    for (const TreeSpot& t : framing)
        if (treeFits(level, t.x, t.y)) {
            reserveTree(level, t.x, t.y);
            trees.push_back(t);
        }
    Rng rng(2024);
    for (int y = 6; y < MapHeight - 1; y += 1)
        for (int x = 3; x < MapWidth - 3; x += 1) {
            const int density = valueNoise(x * 4, y * 4, 112, 77);
            if (density < 150) continue;
            if (rng.below(100) > (density - 150) * 10) continue;
            if (!treeFits(level, x, y)) continue;
            const int pick = rng.below(10);
            const TreeKind kind = pick < 5 ? Oak : (pick < 8 ? Pine : Birch);
            reserveTree(level, x, y);
            trees.push_back({x, y, kind});
        }
    return trees;
}

// ---- Arches -------------------------------------------------------------------------------------

// An arch across a north-south path: two pillars and, on the foreground, the lintel between them.
void paintArch(Level& level, int x0, int width, int y) {
    for (int x : {x0, x0 + width - 1}) {
        level.set(x, y, Terrain::Pillar);
        level.set(x, y - 1, Terrain::Pillar);
    }
    for (int y2 = y - 4; y2 <= y; ++y2)
        for (int x = x0 - 1; x <= x0 + width; ++x)
            if (level.inside(x, y2)) level.reserved[y2 * MapWidth + x] = true;
    for (int x = x0; x < x0 + width; ++x) {
        const int joined = (x > x0 ? West : 0) | (x < x0 + width - 1 ? East : 0);
        paintCell(level, x, y - 3, wallTopTile(joined | South), true);
        paintCell(level, x, y - 2, wallFaceTile(joined, 1, false), true);
    }
}

// ---- Cutting into blocks ------------------------------------------------------------------------

struct Cutter {
    CMapWriter& writer;
    std::map<std::vector<uint8_t>, int> graphicIndex;
    std::map<std::tuple<int, int, int>, int> blockIndex;
    std::map<std::tuple<int, int, std::vector<int>>, int> animationIndex;

    int graphic(const Image& tile) {
        auto found = graphicIndex.find(tile.pixels);
        if (found != graphicIndex.end()) return found->second;
        const std::vector<uint8_t> pixels = tile.pixels;
        const int index = writer.addIndexedGraphic([&pixels](int x, int y) { return pixels[y * Cell + x]; });
        graphicIndex[tile.pixels] = index;
        return index;
    }
    int block(const Image& bg, const Image* fg, uint8_t flags) {
        const int b = graphic(bg);
        int f = 0;
        if (fg) {
            bool any = false;
            for (uint8_t p : fg->pixels) any = any || p;
            if (any) f = graphic(*fg);
        }
        const auto key = std::make_tuple(b, f, int(flags));
        auto found = blockIndex.find(key);
        if (found != blockIndex.end()) return found->second;
        MapBlock record;
        record.background = b;
        record.foreground1 = f;
        record.flags = flags;
        const int index = writer.addBlock(record);
        blockIndex[key] = index;
        return index;
    }
    int animation(int type, int delay, const std::vector<int>& frames) {
        const auto key = std::make_tuple(type, delay, frames);
        auto found = animationIndex.find(key);
        if (found != animationIndex.end()) return found->second;
        MapAnimation a;
        a.type = static_cast<uint8_t>(type);
        a.delay = static_cast<uint8_t>(delay);
        a.frames = frames;
        const int index = writer.addAnimation(a);
        animationIndex[key] = index;
        return index;
    }
};

Image cellOf(const Image& layer, int x, int y) { return layer.crop(x * Cell, y * Cell, Cell, Cell); }

}  // namespace

Bytes makeMap() {
    Level level;
    carveWater(level);
    const Castle castle;
    buildCastle(level, castle);

    // Roads: from the start clearing south, over the river to the castle gate, and round the lake.
    path(level, 11, 6, 11, 30);
    path(level, 11, 30, 44, 30);
    path(level, 44, 30, 86, 32);
    path(level, 86, 32, 86, 70);
    path(level, 86, 70, 120, 70);
    path(level, castle.gateX + 2, 70, castle.gateX + 2, castle.y1 + 1);
    path(level, 86, 36, castle.x0 - 1, 36);
    path(level, 11, 30, 11, 78);
    path(level, 11, 78, 40, 86);
    path(level, 40, 86, 96, 86);
    path(level, 96, 86, 104, 104);
    path(level, 104, 104, 104, 116);
    path(level, 40, 86, 40, 116);
    path(level, 86, 70, 86, 86);

    // A pond in the first view.
    for (int y = 1; y < 13; ++y)
        for (int x = 23; x < 40; ++x) {
            const int dx = (x - 31) * 100 / 7, dy = (y - 6) * 100 / 4;
            const int wobble = (valueNoise(x * 16, y * 16, 64, 8) - 128) * 16 / 128;
            if (dx * dx + dy * dy < (100 + wobble) * (100 + wobble)) level.set(x, y, Terrain::Water);
        }
    smoothWater(level);
    // Keep the start clearing free: the hero stands on cells (10..12, 10..12).
    for (int y = 4; y < 18; ++y)
        for (int x = 4; x < 18; ++x) level.reserved[y * MapWidth + x] = true;

    paintArch(level, 9, 5, 52);
    paintArch(level, 38, 5, 104);

    // Scattered boulders and hedges in the meadows: boulders stop all, hedges only walkers.
    Rng rocks(555);
    std::vector<std::pair<int, int>> boulders, hedges;
    for (int i = 0; i < 90; ++i) {
        const int x = rocks.range(2, MapWidth - 3), y = rocks.range(2, MapHeight - 3);
        if (level.at(x, y) != Terrain::Grass || level.reserved[y * MapWidth + x]) continue;
        (i % 3 ? boulders : hedges).push_back({x, y});
        level.reserved[y * MapWidth + x] = true;
    }

    const std::vector<TreeSpot> trees = plantWoods(level);
    paintTerrain(level);
    shadeWoodsFloor(level);
    for (const TreeSpot& t : trees) paintTree(level, t.x, t.y, t.kind);
    for (auto [x, y] : boulders) {
        Sculpture s;
        Rng shape(static_cast<uint32_t>(x * 7 + y));
        const int big = 6 * Sub + shape.below(Sub * 2);
        s.ball(Vec3{-Sub, 0, 3 * Sub}, big, Stone, 1);
        s.ball(Vec3{4 * Sub, -2 * Sub, 2 * Sub}, 4 * Sub, Stone, 0);
        s.ball(Vec3{-5 * Sub, 2 * Sub, Sub}, 3 * Sub, Stone, -1);
        Image rock(Cell, Cell);
        s.render(rock, 7, 12);
        rock.outline(shade(Stone, 1));
        level.background.paste(rock, x * Cell, y * Cell);
        level.flag(x, y) = Solid;
    }
    for (auto [x, y] : hedges) {
        Sculpture s;
        Rng r(static_cast<uint32_t>(9));
        for (int i = 0; i < 7; ++i)
            s.ball(Vec3{r.range(-3, 3) * Sub, r.range(-2, 2) * Sub, r.range(4, 7) * Sub}, 5 * Sub, Leaf, 1);
        Image bush(Cell, Cell);
        s.render(bush, 8, 13);
        bush.outline(shade(Leaf, 0));
        level.background.paste(bush, x * Cell, y * Cell);
        level.flag(x, y) = StopsWalkers;
    }

    // Standing stones round the camp fire east of the start: their tops stand over the actors.
    const int campX = 28, campY = 17;
    for (int i = 0; i < 7; ++i) {
        const int a = i * AngleSteps / 7 + 200;
        const int x = campX + 6 * icos(a) / TrigOne, y = campY + 4 * isin(a) / TrigOne;
        if (level.at(x, y) != Terrain::Grass) continue;
        Sculpture stone;
        stone.capsule(Vec3{0, 0, 2 * Sub}, Vec3{Sub, 0, 26 * Sub}, 6 * Sub, 4 * Sub, Stone, 0);
        stone.ball(Vec3{2 * Sub, Sub, 14 * Sub}, 5 * Sub, Stone, 1);
        stone.ball(Vec3{-3 * Sub, -2 * Sub, 2 * Sub}, 3 * Sub, Stone, -1);
        Image picture(32, 48);
        stone.render(picture, 16, 44);
        picture.outline(shade(Stone, 1));
        for (int py = 0; py < picture.height; ++py)
            for (int px = 0; px < picture.width; ++px) {
                const uint8_t v = picture.at(px, py);
                if (!v) continue;
                const int mx = x * Cell + 8 - 16 + px, my = y * Cell + 13 - 44 + py;
                (my >= y * Cell ? level.background : level.foreground).set(mx, my, v);
            }
        level.flag(x, y) = Solid;
        level.reserved[y * MapWidth + x] = true;
    }

    CMapWriter writer;
    writer.header.blockDepth = 8;
    const auto& palette = gamePalette();
    for (int i = 0; i < 256; ++i) writer.setColor(i, MapRgb{palette[i].r, palette[i].g, palette[i].b});
    writer.resize(MapWidth, MapHeight);
    Cutter cut{writer, {}, {}, {}};
    // Graphic 0 and block 0: plain grass, so the reserved meaning of 0 in a foreground never bites.
    cut.block(grassTile(0), nullptr, 0);

    for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x) {
            const Terrain t = level.at(x, y);
            const Image fg = cellOf(level.foreground, x, y);
            const uint8_t flags = level.flag(x, y);
            if (t == Terrain::Water) {
                const int joined = joinedSides(level, x, y, isWater);
                std::vector<int> frames;
                for (int f = 0; f < 4; ++f) frames.push_back(cut.block(waterTile(joined, f), &fg, flags));
                writer.setAnimation(x, y, cut.animation(1, 7, frames));
                continue;
            }
            if (t == Terrain::Gate) {
                std::vector<int> frames;
                for (int f = 0; f < 4; ++f) frames.push_back(cut.block(gateTile(x, f), &fg, f < 3 ? Solid : 0));
                writer.setAnimation(x, y, cut.animation(4, 45, frames));
                continue;
            }
            writer.setBlock(x, y, cut.block(cellOf(level.background, x, y), &fg, flags));
        }

    // Torches either side of the gate, on the wall's face.
    for (int x : {castle.gateX - 2, castle.gateX + castle.gateWidth + 1}) {
        const int joined = joinedSides(level, x, castle.y1 - 1, isWall);
        std::vector<int> frames;
        for (int f = 0; f < 3; ++f) frames.push_back(cut.block(torchTile(joined, f), nullptr, Solid));
        writer.setAnimation(x, castle.y1 - 1, cut.animation(5, x < castle.gateX ? 3 : 4, frames));
    }
    // The banner in the courtyard: the pole's foot stops everyone, the banner waves overhead.
    {
        const Image ground = pavingTile(North | East | South | West);
        for (int px : {112, 125}) {
            const int py = castle.y0 + 15;
            writer.setBlock(px, py, cut.block(poleTile(0), nullptr, Solid));
            const int cells[3][2] = {{px, py - 2}, {px + 1, py - 2}, {px, py - 1}};
            for (int part = 0; part < 3; ++part) {
                std::vector<int> frames;
                for (int f = 0; f < 3; ++f) {
                    const Image banner = bannerTile(part, f);
                    frames.push_back(cut.block(ground, &banner, 0));
                }
                writer.setAnimation(cells[part][0], cells[part][1], cut.animation(5, px < 120 ? 8 : 9, frames));
            }
        }
        // The camp fire: a flame looping backward through its shapes; walkers keep out, shots fly over.
        std::vector<int> fire;
        for (int f = 0; f < 4; ++f) fire.push_back(cut.block(campfireTile(f), nullptr, StopsWalkers));
        writer.setAnimation(campX, campY, cut.animation(2, 4, fire));
        // The keep's door.
        for (int part = 0; part < 2; ++part) writer.setBlock(120, castle.y0 + 10 + part, cut.block(doorTile(part), nullptr, Solid));
    }
    if (writer.graphics.size() > 1023 || writer.blocks.size() > 1024) {
        std::fprintf(stderr, "quazo-datagen: the level needs %zu graphics and %zu blocks; the format holds 1023 and 1024\n",
                     writer.graphics.size(), writer.blocks.size());
        return {};
    }
    return writer.bytes();
}

}  // namespace datagen
