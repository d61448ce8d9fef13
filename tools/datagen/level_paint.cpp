// tools/datagen/level_paint.cpp -- how things look: the cells, the woods' floor, trees, arches, stones.
#include "tools/datagen/fixed_math.h"
#include "tools/datagen/level_model.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/sculpt.h"
#include "tools/datagen/tiles.h"

namespace datagen::stage {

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

// Inner corners of a water cell where both sides go on as water but the diagonal is land.
int waterNotches(const Level& level, int x, int y, int joined) {
    auto land = [&](int dx, int dy) { return level.inside(x + dx, y + dy) && !isWater(level.at(x + dx, y + dy)); };
    int notches = 0;
    if ((joined & North) && (joined & East) && land(1, -1)) notches |= 1;
    if ((joined & South) && (joined & East) && land(1, 1)) notches |= 2;
    if ((joined & South) && (joined & West) && land(-1, 1)) notches |= 4;
    if ((joined & North) && (joined & West) && land(-1, -1)) notches |= 8;
    return notches;
}

namespace {

void paintCell(Level& level, int x, int y, const Image& tile, bool foreground = false) {
    (foreground ? level.foreground : level.background).paste(tile, x * Cell, y * Cell, foreground);
}

}  // namespace

void paintTerrain(Level& level) {
    for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x) {
            const uint32_t h = hash2(x, y, 9);
            switch (level.at(x, y)) {
                case Terrain::Grass: {
                    // Flowers in the open; the woods' floor is darkened afterwards.
                    const bool woods = valueNoise(x * 4, y * 4, 112, 77) > 140;
                    int variant = static_cast<int>(h % 4);
                    // Flowers grow in drifts, one colour to a drift, and only here and there elsewhere.
                    const int drift = valueNoise(x * 4, y * 4, 40, 99);
                    const int colour = valueNoise(x * 2, y * 2, 60, 98) * 4 / 256;
                    if (!woods && ((drift > 185 && h % 3 == 0) || h % 29 == 0)) variant = 4 + colour;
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
                    {
                    const int joined = joinedSides(level, x, y, isWater);
                    paintCell(level, x, y, waterTile(joined, 0, waterNotches(level, x, y, joined)));
                }
                    level.flag(x, y) = BlockStopsWalkers;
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
                        const int ridge = CastleRidge;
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
            // One draw per statement: the order of a call's arguments is not fixed by the language.
            const int size = (7 + rng.below(5)) * Sub;
            const int bias = rng.below(2) - 1;
            leaves.ball(Vec3{r * icos(a) / TrigOne, r * isin(a) / TrigOne, z}, size, leaf, bias);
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

// ---- Meadow props and standing stones -------------------------------------------------------------

// Boulders and hedges on free grass, kept clear of the trees planted afterwards.
Props scatterProps(Level& level) {
    Rng rocks(555);
    Props props;
    for (int i = 0; i < 90; ++i) {
        const int x = rocks.range(2, MapWidth - 3), y = rocks.range(2, MapHeight - 3);
        if (level.at(x, y) != Terrain::Grass || level.reserved[y * MapWidth + x]) continue;
        (i % 3 ? props.boulders : props.hedges).push_back({x, y});
        level.reserved[y * MapWidth + x] = true;
    }
    return props;
}

void paintProps(Level& level, const Props& props) {
    for (auto [x, y] : props.boulders) {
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
    for (auto [x, y] : props.hedges) {
        Sculpture s;
        Rng r(static_cast<uint32_t>(9));
        for (int i = 0; i < 7; ++i)
            s.ball(Vec3{r.range(-3, 3) * Sub, r.range(-2, 2) * Sub, r.range(4, 7) * Sub}, 5 * Sub, Leaf, 1);
        Image bush(Cell, Cell);
        s.render(bush, 8, 13);
        bush.outline(shade(Leaf, 0));
        level.background.paste(bush, x * Cell, y * Cell);
        level.flag(x, y) = BlockStopsWalkers;
    }
}

// A ring of standing stones round the camp fire; their tops stand over the actors.
void paintStandingStones(Level& level, int campX, int campY) {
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
}

}  // namespace datagen::stage
