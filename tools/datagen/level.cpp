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
    fill(level, c.x0, 34, c.x1, 38, Terrain::Paving);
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
                    int variant = static_cast<int>(h % 4);
                    if (h % 23 == 0) variant = 4 + static_cast<int>((h >> 8) % 2);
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
                    else if (level.at(x, y) == Terrain::Roof)
                        paintCell(level, x, y, roofTile(joinedSides(level, x, y, isRoof)));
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
                    paintCell(level, x, y, face ? wallFaceTile(joined, 0, false) : wallTopTile(joined), true);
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

// ---- Trees and other models ---------------------------------------------------------------------

enum TreeKind { Oak, Birch, Pine, TreeKinds };

// Trunk into the background, crown into the foreground, anchored at the trunk cell's bottom middle.
void paintTree(Level& level, int cx, int cy, TreeKind kind) {
    const int ox = cx * Cell + 8, oy = cy * Cell + 13;
    Image crown(96, 112), trunk(96, 112);
    const int ax = 48, ay = 100;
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
    if (kind != Pine) bark.scale = leaves.scale = 300;
    bark.render(trunk, ax, ay);
    leaves.render(crown, ax, ay);
    crown.outline(shade(Leaf, 0));
    // The crown's shadow on the ground: a dithered oval to the lower right of the trunk.
    const uint8_t shadowColor = shade(Leaf, 2);
    const int rx = kind == Pine ? 13 : 20, ry = kind == Pine ? 6 : 8;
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
    for (int y = cy - 6; y <= cy + 1; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) {
            if (!level.inside(x, y) || level.at(x, y) != Terrain::Grass || level.reserved[y * MapWidth + x]) return false;
            const bool core = y >= cy - 5 && y <= cy && x >= cx - 2 && x <= cx + 2;
            if (core && level.crowned[y * MapWidth + x]) return false;
        }
    return true;
}

void reserveTree(Level& level, int cx, int cy) {
    for (int y = cy - 6; y <= cy + 1; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) level.crowned[y * MapWidth + x] = true;
    level.reserved[cy * MapWidth + cx] = true;
}

struct TreeSpot {
    int x, y;
    TreeKind kind;
};

std::vector<TreeSpot> plantWoods(Level& level) {
    std::vector<TreeSpot> trees;
    Rng rng(2024);
    for (int y = 6; y < MapHeight - 1; y += 1)
        for (int x = 3; x < MapWidth - 3; x += 1) {
            if (x < 22 && y < 22) continue;  // the start clearing
            const int density = valueNoise(x * 4, y * 4, 112, 77);
            if (density < 140) continue;
            if (rng.below(100) > (density - 140) * 4) continue;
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
    for (const TreeSpot& t : trees) paintTree(level, t.x, t.y, t.kind);
    for (auto [x, y] : boulders) {
        Sculpture s;
        s.ball(Vec3{0, 0, 3 * Sub}, 6 * Sub, Stone, 1);
        s.ball(Vec3{3 * Sub, -2 * Sub, 2 * Sub}, 4 * Sub, Stone, 0);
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
            s.ball(Vec3{r.range(-3, 3) * Sub, r.range(-2, 2) * Sub, r.range(4, 7) * Sub}, 4 * Sub + 8, Leaf, 1);
        Image bush(Cell, Cell);
        s.render(bush, 8, 13);
        bush.outline(shade(Leaf, 0));
        level.background.paste(bush, x * Cell, y * Cell);
        level.flag(x, y) = StopsWalkers;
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
        for (int px : {113, 126}) {
            const int py = castle.y0 + 15;
            writer.setBlock(px, py, cut.block(poleTile(0), nullptr, Solid));
            for (int part = 0; part < 2; ++part) {
                std::vector<int> frames;
                for (int f = 0; f < 3; ++f) {
                    const Image banner = bannerTile(part, f);
                    frames.push_back(cut.block(ground, &banner, 0));
                }
                writer.setAnimation(px, py - 2 + part, cut.animation(5, px < 120 ? 8 : 9, frames));
            }
        }
    }
    if (writer.graphics.size() > 1023 || writer.blocks.size() > 1024) {
        std::fprintf(stderr, "quazo-datagen: the level needs %zu graphics and %zu blocks; the format holds 1023 and 1024\n",
                     writer.graphics.size(), writer.blocks.size());
        return {};
    }
    return writer.bytes();
}

}  // namespace datagen
