// tools/datagen/tiles.cpp -- cell painters. Textures repeat every 16 pixels so neighbours join up.
#include "tools/datagen/tiles.h"

#include "tools/datagen/fixed_math.h"
#include "tools/datagen/palette.h"

namespace datagen {

namespace {

constexpr int S = 16;

// Value noise that repeats every 16 pixels, with `cells` lattice cells across (2, 4 or 8).
int tileNoise(int x, int y, int cells, uint32_t seed) {
    const int scale = S / cells;
    const int cx = x / scale, cy = y / scale;
    const int fx = x % scale, fy = y % scale;
    auto corner = [&](int a, int b) { return static_cast<int>(hash2(a % cells, b % cells, seed) & 255); };
    const int wx = fx * 256 / scale, wy = fy * 256 / scale;
    const int top = corner(cx, cy) * (256 - wx) + corner(cx + 1, cy) * wx;
    const int bottom = corner(cx, cy + 1) * (256 - wx) + corner(cx + 1, cy + 1) * wx;
    return (top * (256 - wy) + bottom * wy) >> 16;
}

// How far (in pixels) a point lies inside the cell from the nearest open side; 99 when every side
// is joined. Corners between two joined sides are left alone.
int openDistance(int joined, int x, int y) {
    // Where two open sides meet, measure from a circle so the corner is rounded.
    constexpr int R = 7;
    const bool openN = !(joined & North), openS = !(joined & South), openW = !(joined & West),
               openE = !(joined & East);
    const int cx = x < R && openW ? R : (x > S - 1 - R && openE ? S - 1 - R : -1);
    const int cy = y < R && openN ? R : (y > S - 1 - R && openS ? S - 1 - R : -1);
    if (cx >= 0 && cy >= 0) {
        const int dx = x - cx, dy = y - cy;
        const int d = R - static_cast<int>(isqrt(int64_t(dx) * dx * 4 + int64_t(dy) * dy * 4) / 2);
        return d < 0 ? 0 : d;
    }
    int d = 99;
    if (!(joined & North)) d = d < y ? d : y;
    if (!(joined & South)) d = d < S - 1 - y ? d : S - 1 - y;
    if (!(joined & West)) d = d < x ? d : x;
    if (!(joined & East)) d = d < S - 1 - x ? d : S - 1 - x;
    return d;
}

uint8_t grassPixel(int x, int y, uint32_t seed, int base = 6) {
    const int n = tileNoise(x, y, 4, seed);
    const uint32_t h = hash2(x, y, seed + 101);
    int level = base + (n - 128) / 48;
    // Blades: a light tip over a dark root here and there.
    if ((h & 31) < 3) level += 3;
    else if ((h & 31) < 6) level -= 2;
    return shade(Grass, level);
}

}  // namespace

Image grassTile(int variant) {
    Image t(S, S);
    const uint32_t seed = 17 + static_cast<uint32_t>(variant % 4);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) t.set(x, y, grassPixel(x, y, seed));
    if (variant >= 4) {
        // Flowers: coloured heads round a light centre, on a dark stalk.
        static const Ramp Petals[4] = {Violet, Gold, Cloth, Grey};
        const Ramp petals = Petals[(variant - 4) % 4];
        Rng rng(static_cast<uint32_t>(variant * 31));
        for (int i = 0; i < 3; ++i) {
            const int fx = rng.range(2, 13), fy = rng.range(2, 13);
            const int light = petals == Grey ? 14 : 11;
            t.set(fx - 1, fy, shade(petals, light - 2));
            t.set(fx + 1, fy, shade(petals, light - 2));
            t.set(fx, fy - 1, shade(petals, light));
            t.set(fx, fy, shade(petals == Grey ? Gold : petals, 14));
            t.set(fx, fy + 1, shade(Leaf, 4));
        }
    }
    return t;
}

Image dirtTile(int joined, int variant) {
    Image t(S, S);
    const uint32_t seed = 40 + static_cast<uint32_t>(variant);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const int edge = 2 + tileNoise(x, y, 8, 77) * 3 / 256;
            const int d = openDistance(joined, x, y);
            if (d < edge) {
                t.set(x, y, grassPixel(x, y, 17));
                continue;
            }
            const int n = tileNoise(x, y, 4, seed);
            int level = 7 + (n - 128) / 40;
            if (d == edge) level -= 2;  // a worn rim where the grass begins
            const uint32_t h = hash2(x, y, seed);
            if ((h & 63) < 2) level = 11;  // pebbles
            else if ((h & 63) < 4) level = 4;
            t.set(x, y, shade(Earth, level));
        }
    return t;
}

Image pavingTile(int joined) {
    Image t(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Four flagstones to the cell, offset by row, with dark joints.
            const int row = y / 8;
            const int col = (x + (row ? 4 : 0)) % S / 8;
            const bool joint = y % 8 == 7 || (x + (row ? 4 : 0)) % 8 == 7;
            const int n = tileNoise(x, y, 8, 300 + static_cast<uint32_t>(row * 2 + col));
            int level = joint ? 4 : 8 + (n - 128) / 64 + ((row + col) & 1);
            if (!joint && (y % 8 == 0 || (x + (row ? 4 : 0)) % 8 == 0)) level += 2;  // lit upper edge
            t.set(x, y, shade(Stone, level));
            if (openDistance(joined, x, y) == 0) t.set(x, y, shade(Stone, 3));
        }
    return t;
}

Image waterTile(int joined, int frame, int notches) {
    Image t(S, S);
    static const int CornerX[4] = {S - 1, S - 1, 0, 0}, CornerY[4] = {0, S - 1, S - 1, 0};
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            int d = openDistance(joined, x, y);
            // Land in a diagonal neighbour rounds that inner corner off.
            for (int c = 0; c < 4; ++c) {
                if (!(notches & (1 << c))) continue;
                const int dx = x - CornerX[c], dy = y - CornerY[c];
                const int reach = static_cast<int>(isqrt(int64_t(dx) * dx + int64_t(dy) * dy)) - 3;
                const int n = reach < 0 ? 0 : reach;
                if (n < d) d = n;
            }
            // From the land in: a fringe of grass, a sandy bank, wet sand, then foam on the water.
            const int grass = 1 + tileNoise(x, y, 8, 93) * 3 / 256;
            const int edge = grass + 2 + tileNoise(x, y, 8, 91) * 2 / 256;
            if (d < grass) {
                t.set(x, y, grassPixel(x, y, 17));
                continue;
            }
            if (d < edge) {
                t.set(x, y, shade(Earth, d + 1 == edge ? 8 : 11 - (hash2(x, y, 92) & 1)));
                continue;
            }
            // Ripples: bands that drift with the frame, broken up by noise.
            const int phase = (x * 2 + y * 3 + frame * 4 + tileNoise(x, y, 4, 5) / 32) % 16;
            int level = 6 + (tileNoise(x, y, 2, 9) - 128) / 64;
            if (phase == 0) level = 10;
            else if (phase == 1) level = 9;
            if (d == edge) level = 11;  // foam line along the shore
            else if (d == edge + 1) level -= 1;
            t.set(x, y, shade(Water, level));
        }
    return t;
}

Image wallTopTile(int joined) {
    Image t(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const int n = tileNoise(x, y, 4, 500);
            const int row = y / 8, sx = (x + (row ? 5 : 0)) % S;
            const bool joint = y % 8 == 7 || sx % 8 == 7;
            int level = joint ? 7 : 10 + (n - 128) / 64 + ((row + sx / 8) & 1);
            const bool crack = (x + y * 3) % 11 == 0 && (hash2(x, y, 501) & 3) == 0;
            if (crack) level -= 3;
            const int d = openDistance(joined, x, y);
            if (d == 0) level = 4;
            else if (d == 1) level = 11;
            // Battlements along an outer edge: merlons with a lit top and a shadow behind.
            if (!(joined & North) && y < 5) {
                const bool merlon = x % 8 < 5;
                if (merlon) level = y == 0 ? 4 : (y == 1 ? 12 : 10 - (x % 8 == 4 ? 3 : 0));
                else if (y < 4) level = y == 0 ? 4 : 5;
                else level = 5;
            }
            t.set(x, y, shade(Stone, level));
        }
    return t;
}

Image wallFaceTile(int joined, int variant, bool lower) {
    Image t(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Brick courses of 4 rows, staggered, lit from above and darker toward the ground.
            const int wy = y + (lower ? S : 0);
            const int course = wy / 4;
            const int bx = (x + (course & 1) * 4 + variant * 3) % 8;
            const bool joint = wy % 4 == 3 || bx == 7;
            const int n = tileNoise(x, y, 8, 600 + static_cast<uint32_t>(variant) + (lower ? 9 : 0));
            int level = joint ? 2 : 7 + (n - 128) / 64 - wy / 9 + (wy % 4 == 0 ? 1 : 0);
            if (!(joined & West) && x == 0) level = 2;
            if (!(joined & East) && x == S - 1) level = 2;
            if (!lower && y < 2) level = y == 0 ? 3 : 10;  // the lip under the wall's top
            if (lower && y == S - 1) level = 1;            // the foot in shadow
            t.set(x, y, shade(Stone, level));
            // Moss creeping up from the ground.
            if (lower && y > 8 && static_cast<int>(hash2(x, y, 602 + static_cast<uint32_t>(variant)) & 7) < (y - 6) / 3)
                t.set(x, y, shade(Leaf, 4 + (y & 1)));
        }
    return t;
}

Image roofTile(int joined, int slope) {
    Image t(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Clay pantiles: rounded ridges running down the slope, 4 pixels apart, their courses
            // overlapping every 5 rows; the north slope catches the light, the south is in shade.
            const int course = y / 5;
            const int col = (x + (course & 1) * 2) % 4;
            static const int Round[4] = {1, 3, 2, -1};
            int level = (slope == 2 ? 5 : 8) + Round[col];
            if (y % 5 == 4) level -= 3;  // the shadow under the next course
            level += (tileNoise(x, y, 4, 900) - 128) / 128;
            if (slope == 1 && y >= 12) level = y == 12 ? 12 : (y == 15 ? 3 : 9 - (x % 4 == 0 ? 3 : 0));
            const int d = openDistance(joined, x, y);
            if (d == 0) level = 2;
            else if (d == 1) level = 10;
            t.set(x, y, shade(Cloth, level - 1));
        }
    return t;
}

Image doorTile(int part) {
    Image t = wallFaceTile(West | East, 0, part == 1);
    // An arched oak door with iron bands, two cells tall.
    for (int y = 0; y < S; ++y)
        for (int x = 3; x < 13; ++x) {
            const int wy = y + part * S;
            const int dx = 2 * x - 15;
            if (wy < 8 && dx * dx + (8 - wy) * (8 - wy) * 4 > 110) continue;
            if (wy < 3) continue;
            int level = (x == 3 || x == 12) ? 2 : (x == 8 ? 3 : 6 + (x & 1));
            if (wy % 10 == 6) level = 3;
            t.set(x, y, wy % 10 == 6 ? shade(Grey, 5) : shade(Wood, level));
        }
    if (part == 1) t.set(10, 4, shade(Gold, 12));
    return t;
}

Image bridgeTile(int joined) {
    Image t(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const bool gap = x % 4 == 3;
            int level = gap ? 3 : 8 + (tileNoise(x, y, 4, 700 + static_cast<uint32_t>(x / 4)) - 128) / 64;
            if (!gap && x % 4 == 0) level += 1;
            if (!(joined & North) && y < 3) level = y == 2 ? 4 : (x % 8 == 0 ? 6 : 11);  // rail
            if (!(joined & South) && y > 12) level = y == 13 ? 11 : (y == 15 ? 2 : 5);
            t.set(x, y, shade(Wood, level));
        }
    return t;
}

Image rubbleTile(int variant) {
    Image t = grassTile(variant % 4);
    Rng rng(static_cast<uint32_t>(800 + variant));
    for (int i = 0; i < 4; ++i) {
        const int cx = rng.range(3, 12), cy = rng.range(3, 12), r = rng.range(2, 3);
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                if (x * x + y * y > r * r) continue;
                int level = 8 - y - x / 2;
                if (x * x + y * y >= r * r - 1) level = 3;
                t.set(cx + x, cy + y, shade(Stone, level));
            }
        t.set(cx + r, cy + r, shade(Leaf, 2));  // shadow
    }
    return t;
}

Image torchTile(int joined, int frame) {
    Image t = wallFaceTile(joined, 0, false);
    // An iron bracket and the flame above it.
    for (int y = 9; y <= 13; ++y) t.set(7, y, shade(Grey, 3)), t.set(8, y, shade(Grey, 5));
    t.fillRect(6, 8, 4, 2, shade(Wood, 4));
    static const int Height[3] = {5, 7, 6};
    static const int Lean[3] = {0, 1, -1};
    const int h = Height[frame % 3];
    for (int j = 0; j < h + 2; ++j) {
        const int y = 8 - j;
        const int half = j < 2 ? 2 : (j < h - 1 ? 1 : 0);
        const int cx = 7 + (j > 2 ? Lean[frame % 3] : 0);
        for (int x = cx - half; x <= cx + 1 + half; ++x) {
            const bool core = x >= cx && x <= cx + 1 && j < h - 1;
            t.set(x, y, shade(Fire, core ? 15 - j : 10 - j / 2));
        }
    }
    // The glow on the stones around it.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const int dx = x - 7, dy = y - 6;
            const uint8_t v = t.at(x, y);
            if (dx * dx + dy * dy < 30 + frame * 6 && v / 16 == Stone) t.set(x, y, shade(Gold, v % 16));
        }
    return t;
}

Image gateTile(int column, int frame) {
    Image t = pavingTile(North | South | East | West);
    // The dark passage behind the portcullis.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) t.set(x, y, shade(Stone, 1 + (y > 10 ? 1 : 0)));
    if (frame >= 3) return pavingTile(North | South | East | West);
    // Bars that rise 5 pixels a frame; the bottom spikes show.
    const int bottom = S - 1 - frame * 5;
    for (int y = 0; y <= bottom; ++y)
        for (int x = 0; x < S; ++x) {
            const bool bar = (x + column * 16) % 5 == 2;
            const bool rail = y % 6 == 1;
            if (bar || rail) t.set(x, y, shade(Grey, bar ? (x % 5 == 2 ? 9 : 6) : 7));
            if (bar && y == bottom) t.set(x, y, shade(Grey, 12));
        }
    return t;
}

Image campfireTile(int frame) {
    Image t = grassTile(0);
    // Scorched earth, a ring of stones, crossed logs and a flame that licks through four shapes.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const int dx = x - 8, dy = y - 9;
            const int d2 = dx * dx + dy * dy * 2;
            if (d2 < 40) t.set(x, y, shade(Earth, 3 + (hash2(x, y, 31) & 1)));
            else if (d2 < 56) t.set(x, y, shade(Stone, (x + y) % 3 == 0 ? 5 : 9));
        }
    for (int i = 0; i < 8; ++i) {
        t.set(4 + i, 8 + i / 2, shade(Wood, 6 + (i & 1)));
        t.set(11 - i, 8 + i / 2, shade(Wood, 4 + (i & 1)));
    }
    static const int Tall[4] = {9, 12, 10, 13};
    static const int Lean[4] = {0, 1, 0, -1};
    for (int j = 0; j < Tall[frame]; ++j) {
        const int y = 12 - j;
        const int half = j < 3 ? 4 : (j < 6 ? 3 : (j < Tall[frame] - 2 ? 2 : 1));
        const int cx = 8 + (j > 3 ? Lean[frame] : 0);
        for (int x = cx - half; x < cx + half; ++x) {
            const bool core = x > cx - half && x < cx + half - 1 && j < Tall[frame] - 2;
            t.set(x, y, shade(Fire, core ? 15 - j : 10 - j / 2));
        }
    }
    // Sparks drifting up.
    t.set(5 + frame * 2, 2 + frame % 2, shade(Fire, 13));
    return t;
}

Image poleTile(int frame) {
    Image t = pavingTile(North | South | East | West);
    (void)frame;
    // A stone foot and the pole rising out of the cell.
    for (int y = 10; y < 15; ++y)
        for (int x = 4; x < 12; ++x) t.set(x, y, shade(Stone, y == 10 ? 11 : (x < 6 ? 5 : 7)));
    for (int y = 0; y < 11; ++y) t.set(7, y, shade(Wood, 10)), t.set(8, y, shade(Wood, 6));
    return t;
}

Image bannerTile(int part, int frame) {
    // Foreground only: the pole's top and a red banner with a gold stripe, waving. Part 0 is the
    // pole's cell, part 1 the cell east of it where the banner's tail flies, part 2 the pole below.
    Image t(S, S);
    if (part != 1) {
        for (int y = 0; y < S; ++y) t.set(7, y, shade(Wood, 10)), t.set(8, y, shade(Wood, 6));
    }
    if (part == 0) t.fillRect(6, 0, 4, 2, shade(Gold, 12));
    if (part == 2) return t;
    for (int x = 9; x < 2 * S - 4; ++x) {
        const int local = x - (part == 1 ? S : 0);
        if (local < 0 || local >= S) continue;
        const int sway = (x - 9) * (x - 9) / 40;  // the free end droops and waves the most
        const int wave = (isin((x * 300 - frame * 1365) & 4095) * (1 + sway)) / TrigOne;
        const int height = 11 - (x - 9) / 4;
        for (int y = 0; y < height; ++y) {
            const int py = 3 + y + wave + sway / 2 + (11 - height) / 2;
            if (py < 0 || py >= S) continue;
            int level = 8 + wave - (y == height - 1 ? 3 : 0);
            if (y == height / 2 || y == height / 2 - 1) t.set(local, py, shade(Gold, 10 + wave));
            else t.set(local, py, shade(Cloth, level));
        }
    }
    return t;
}

}  // namespace datagen
