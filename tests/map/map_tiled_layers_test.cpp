// tests/map/map_tiled_layers_test.cpp -- a level made as map authors make it (ground, walls with
// collision shapes, decoration in a group with opacity, tint and an offset, tree tops above the
// actors, a hidden guide layer, an object layer, an animated tile), saved by Tiled itself: it imports,
// every cell shows at every tick what a plain painter of the layers in Tiled's order shows, and it
// plays (the hero stops at the walls, bullets burst on them, the tree tops cover the hero).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "kit/soft/png.h"
#include "map_fixtures.h"
#include "tool_run.h"

using namespace maptest;

namespace {

constexpr int W = 40, H = 30, Cell = 16;
constexpr int Columns = 8, Tiles = 16;

// The tileset's tiles.
enum : int { Grass, Dirt, Wall, Hedge, Water, Water2, Water3, TreeTop, Flower, Guide, Post, Shadow };

std::array<uint8_t, 4> tilePixel(int tile, int x, int y) {
    const int dx = 2 * x - 15, dy = 2 * y - 15;  // twice the distance from the tile's middle
    const int r2 = dx * dx + dy * dy;
    switch (tile) {
    case Grass: return {uint8_t(40 + (x * 7 + y * 13) % 20), uint8_t(140 + (x * 3 + y * 5) % 30), 40, 255};
    case Dirt: return {uint8_t(140 + (x + y) % 16), 100, 60, 255};
    case Wall: return y % 8 == 0 || (x + (y / 8) * 8) % 16 == 0 ? std::array<uint8_t, 4>{90, 90, 95, 255} : std::array<uint8_t, 4>{150, 150, 155, 255};
    case Hedge: return {30, uint8_t(90 + (x * y) % 20), 30, 255};
    case Water: case Water2: case Water3: return {40, 80, uint8_t(200 + ((x + 2 * y + 4 * (tile - Water)) % 8) * 5), 255};
    case TreeTop: return r2 < 150 ? std::array<uint8_t, 4>{20, uint8_t(110 + (x + y) % 30), 20, 255}
                         : r2 < 200 ? std::array<uint8_t, 4>{10, 70, 10, 128} : std::array<uint8_t, 4>{0, 0, 0, 0};
    case Flower: return r2 < 20 ? std::array<uint8_t, 4>{230, 200, 40, 255}
                        : r2 < 60 ? std::array<uint8_t, 4>{230, 90, 140, 200} : std::array<uint8_t, 4>{0, 0, 0, 0};
    case Guide: return {255, 0, 255, 128};
    case Post: return std::abs(dx) < 6 && std::abs(dy) < 6 ? std::array<uint8_t, 4>{120, 80, 40, 255} : std::array<uint8_t, 4>{0, 0, 0, 0};
    case Shadow: return {0, 0, 0, 100};
    default: return {0, 0, 0, 0};
    }
}

// A layer as the plain painter sees it: its cells (gids, 0 empty), and how Tiled shows it.
struct Layer {
    const char* name;
    std::vector<uint32_t> cells = std::vector<uint32_t>(W * H, 0);
    bool above = false;  // composited over the actors
    bool visible = true;
    double opacity = 1;  // its group's times its own
    uint32_t tint = 0xFFFFFFFFu;
    int dx = 0, dy = 0;  // cells
    void put(int x, int y, int tile) { cells[size_t(y * W + x)] = uint32_t(tile + 1); }
};

// The level in the layer order of the file: Ground, Walls, the Details group (Decoration), Tree
// tops, Birds, Guide (hidden); an object layer of spawn points between them.
std::vector<Layer> authorsLayers() {
    Layer ground{"Ground"}, walls{"Walls"}, decoration{"Decoration"}, tops{"Tree tops"}, birds{"Birds"}, guide{"Guide"};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            ground.put(x, y, y == 12 ? Dirt : Grass);
            if (x >= 3 && x <= 7 && y >= 20 && y <= 24) ground.put(x, y, Water);
            if (x % 2 == 0) guide.put(x, y, Guide);
            if (x % 7 == 3 && y % 5 == 1) decoration.put(x, y, Flower);
        }
    for (int y = 0; y < H; ++y) walls.put(20, y, Wall);
    for (int x = 25; x <= 35; ++x) walls.put(x, 5, Hedge);
    walls.put(30, 15, Post);
    for (int y = 8; y <= 14; ++y) decoration.put(19, y, Shadow);  // shown one cell east, on the wall
    decoration.opacity = 0.9 * 0.8;
    decoration.tint = 0xFFFFE0C0u;
    decoration.dx = 1;
    for (auto [x, y] : {std::pair{18, 10}, {18, 11}, {8, 4}, {30, 22}, {25, 5}}) tops.put(x, y, TreeTop);
    tops.above = birds.above = true;
    birds.put(8, 4, Flower);
    birds.put(2, 2, Flower);
    guide.visible = false;
    return {ground, walls, decoration, tops, birds, guide};
}

std::string csv(const std::vector<uint32_t>& cells) {
    std::string text = "\n";
    for (size_t i = 0; i < cells.size(); ++i) text += std::to_string(cells[i]) + (i + 1 < cells.size() ? "," : "") + (i % W == W - 1 ? "\n" : "");
    return text;
}

std::string layerXml(int id, const Layer& layer, const std::string& extra = "") {
    return " <layer id=\"" + std::to_string(id) + "\" name=\"" + layer.name + "\" width=\"40\" height=\"30\"" + extra + ">\n" +
           (layer.above && std::string(layer.name) == "Tree tops"
                ? "  <properties>\n   <property name=\"aboveActors\" type=\"bool\" value=\"true\"/>\n  </properties>\n"
                : "") +
           "  <data encoding=\"csv\">" + csv(layer.cells) + "</data>\n </layer>\n";
}

// The tileset picture, the tileset with its collision shapes and animation, and the map, as an
// author would set them in Tiled.
void writeAuthorsLevel(const TempDir& dir) {
    soft::PngPicture png;
    png.width = Columns * Cell;
    png.height = Tiles / Columns * Cell;
    png.pixels.resize(size_t(png.width * png.height * 4));
    for (int t = 0; t < Tiles; ++t)
        for (int y = 0; y < Cell; ++y)
            for (int x = 0; x < Cell; ++x) {
                const auto p = tilePixel(t, x, y);
                std::copy(p.begin(), p.end(), &png.pixels[size_t(((t / Columns * Cell + y) * png.width + t % Columns * Cell + x) * 4)]);
            }
    ASSERT_TRUE(soft::writePngPicture(dir / "author.png", png));
    std::ofstream(dir / "author.tsx")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"author\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"16\" columns=\"8\">\n"
           " <image source=\"author.png\" width=\"128\" height=\"32\"/>\n"
           " <tile id=\"2\">\n  <objectgroup draworder=\"index\" id=\"2\">\n   <object id=\"1\" x=\"0\" y=\"0\" width=\"16\" height=\"16\"/>\n"
           "  </objectgroup>\n </tile>\n"
           " <tile id=\"3\">\n  <objectgroup draworder=\"index\" id=\"2\">\n   <object id=\"1\" x=\"0\" y=\"0\" width=\"16\" height=\"16\">\n"
           "    <properties>\n     <property name=\"stopsBullets\" type=\"bool\" value=\"false\"/>\n    </properties>\n    <ellipse/>\n"
           "   </object>\n  </objectgroup>\n </tile>\n"
           " <tile id=\"4\">\n  <properties>\n   <property name=\"stopsWalkers\" type=\"bool\" value=\"true\"/>\n  </properties>\n"
           "  <animation>\n   <frame tileid=\"4\" duration=\"200\"/>\n   <frame tileid=\"5\" duration=\"200\"/>\n"
           "   <frame tileid=\"6\" duration=\"200\"/>\n  </animation>\n </tile>\n"
           " <tile id=\"10\">\n  <objectgroup draworder=\"index\" id=\"2\">\n   <object id=\"1\" x=\"5\" y=\"5\" width=\"6\" height=\"6\"/>\n"
           "  </objectgroup>\n </tile>\n"
           "</tileset>\n";
    const std::vector<Layer> layers = authorsLayers();
    std::ofstream(dir / "author.tmx")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"40\" height=\"30\" "
           "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"10\" nextobjectid=\"2\">\n"
           " <tileset firstgid=\"1\" source=\"author.tsx\"/>\n" +
               layerXml(1, layers[0]) + layerXml(2, layers[1]) +
               " <objectgroup id=\"7\" name=\"Spawns\">\n  <object id=\"1\" x=\"160\" y=\"160\">\n   <point/>\n  </object>\n </objectgroup>\n"
               " <group id=\"8\" name=\"Details\" opacity=\"0.9\">\n" +
               layerXml(3, layers[2], " opacity=\"0.8\" tintcolor=\"#ffe0c0\" offsetx=\"16\"") + " </group>\n" + layerXml(4, layers[3]) +
               layerXml(5, layers[4]) + layerXml(6, layers[5], " visible=\"0\"") + "</map>\n";
}

// The plain painter: every visible layer's tiles in order over the whole map, as Tiled shows them at
// a tick (the water steps every 12 ticks, 200 ms at 60 a second). The ground under the actors starts
// black; what is above them starts clear, and a pixel any layer covers is drawn in its colour.
struct Painting {
    std::vector<double> under = std::vector<double>(W * H * 256 * 3, 0);
    std::vector<double> over = std::vector<double>(W * H * 256 * 3, 0);
    std::vector<double> overCover = std::vector<double>(W * H * 256, 0);
};

Painting paint(const std::vector<Layer>& layers, int tick) {
    Painting out;
    for (const Layer& layer : layers) {
        if (!layer.visible) continue;
        const double tint[4] = {((layer.tint >> 16) & 255) / 255.0, ((layer.tint >> 8) & 255) / 255.0, (layer.tint & 255) / 255.0,
                                (layer.tint >> 24) / 255.0};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int sx = x - layer.dx, sy = y - layer.dy;
                if (sx < 0 || sy < 0 || sx >= W || sy >= H || layer.cells[size_t(sy * W + sx)] == 0) continue;
                int tile = int(layer.cells[size_t(sy * W + sx)]) - 1;
                if (tile == Water) tile = Water + tick / 12 % 3;
                for (int k = 0; k < 256; ++k) {
                    const auto p = tilePixel(tile, k % 16, k / 16);
                    const double a = p[3] / 255.0 * layer.opacity * tint[3];
                    if (a <= 0) continue;
                    const size_t at = size_t((y * W + x) * 256 + k);
                    const double cover = layer.above ? out.overCover[at] : 1;
                    const double under = cover * (1 - a), total = a + under;
                    double* color = layer.above ? &out.over[3 * at] : &out.under[3 * at];
                    // Tiled leaves a transparent pixel's colour out; a clear pixel here is black.
                    const double rgb[3] = {p[3] ? double(p[0]) : 0, p[3] ? double(p[1]) : 0, p[3] ? double(p[2]) : 0};
                    for (int c = 0; c < 3; ++c) color[c] = (rgb[c] * tint[c] * a + color[c] * under) / total;
                    if (layer.above) out.overCover[at] = total;
                }
            }
    }
    return out;
}

// The cell's 16 x 16 pixels of a painting as RGB bytes; above the actors, uncovered pixels black.
std::vector<uint8_t> cellPixels(const Painting& painting, bool above, int x, int y) {
    std::vector<uint8_t> rgb(256 * 3);
    for (int k = 0; k < 256; ++k) {
        const size_t at = size_t((y * W + x) * 256 + k);
        for (int c = 0; c < 3; ++c) {
            const double v = above ? (painting.overCover[at] > 0 ? painting.over[3 * at + c] : 0) : painting.under[3 * at + c];
            rgb[size_t(3 * k + c)] = uint8_t(std::lround(v));
        }
    }
    return rgb;
}

// "" when the map shows what the painter paints at every cell and at every tick of two water cycles.
std::string compareWithPainting(const std::string& path, const std::vector<Layer>& layers) {
    TestScreen screen(32, 64, 64);
    CTileMap map;
    map.setColorKey(0);
    if (map.load(screen.screen, path.c_str(), 0, 0, 64, 64) != 0) return "cannot load " + path + ": " + map.failureReason();
    map.resetAnimations();
    for (int tick = 0; tick < 72; ++tick) {
        const Painting painting = paint(layers, tick);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const BlockRecord& block = map.blockAt(x, y);
                std::vector<uint8_t> shown;
                const std::string where = " at cell (" + std::to_string(x) + ", " + std::to_string(y) + "), tick " + std::to_string(tick);
                if (!soft::surfaceToRgb(*block.background, shown) || shown != cellPixels(painting, false, x, y)) return "under the actors" + where;
                const std::vector<uint8_t> over = cellPixels(painting, true, x, y);
                if (block.foreground1) {
                    if (!soft::surfaceToRgb(*block.foreground1, shown) || shown != over) return "over the actors" + where;
                } else if (std::any_of(over.begin(), over.end(), [](uint8_t v) { return v != 0; })) {
                    return "nothing over the actors" + where;
                }
            }
        map.updateAnimations();
    }
    return "";
}

struct Actor {
    int kind, x, y;
};

// The actors of each frame of a trace, from frame 1.
std::vector<std::vector<Actor>> actorsOf(const std::string& trace) {
    std::vector<std::vector<Actor>> frames;
    size_t line = 0;
    while (line < trace.size()) {
        const size_t end = trace.find('\n', line);
        std::vector<Actor> actors;
        size_t at = trace.find("\"actors\":[", line) + 10;
        while (at < end && trace[at] == '[') {
            Actor a{};
            std::sscanf(trace.c_str() + at, "[%d,%d,%d", &a.kind, &a.x, &a.y);
            actors.push_back(a);
            at = trace.find(']', at) + 1;
            if (trace[at] == ',') ++at;
        }
        frames.push_back(actors);
        line = end == std::string::npos ? trace.size() : end + 1;
    }
    return frames;
}

TEST(TiledAuthorsLevel, SavedByTiledItImportsAndShowsEveryLayerAsTiledPaintsThem) {
    if (!tiledInstalled()) GTEST_SKIP() << "Tiled is not installed (scripts/setup-debian.sh test installs it)";
    TempDir dir;
    writeAuthorsLevel(dir);
    // Tiled itself writes the level: as JSON, and from that as XML again.
    ToolRun run = tiled(dir, "--export-map json author.tmx author.tmj");
    ASSERT_EQ(run.code, 0) << run.out;
    run = tiled(dir, "--export-map tmx author.tmj saved.tmx");
    ASSERT_EQ(run.code, 0) << run.out;
    const std::vector<Layer> layers = authorsLayers();
    for (const char* name : {"author.tmx", "author.tmj", "saved.tmx"}) {
        SCOPED_TRACE(name);
        const std::string map = dir / (std::string(name) + ".fmp");
        run = tool("import " + (dir / name) + " " + map);
        ASSERT_EQ(run.code, 0) << run.out;
        // What is left out is said once each: the hidden guide, the object layer, the small post.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
        EXPECT_NE(run.out.find("hidden layers left out: 'Guide'"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("left out, as the game draws tile layers only: object layer 'Spawns'"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("cover less than half of their tile stop no one: tile 10 of 'author'"), std::string::npos) << run.out;
        EXPECT_EQ(compareWithPainting(map, layers), "");

        TestScreen screen(32, 64, 64);
        CTileMap level;
        ASSERT_EQ(level.load(screen.screen, map.c_str(), 0, 0, 64, 64), 0) << level.failureReason();
        struct Expect {
            int x, y;
            uint8_t flags;
            const char* what;
        } cells[] = {{20, 3, BlockStopsWalkers | BlockStopsBullets, "the wall's square shape stops everyone"},
                     {26, 5, BlockStopsWalkers, "the hedge's round shape says stopsBullets false"},
                     {30, 15, 0, "the post's shape covers too little"},
                     {4, 21, BlockStopsWalkers, "the water tile's own property"},
                     {19, 10, 0, "the decoration's shadow is shown a cell east"}};
        for (const Expect& c : cells) EXPECT_EQ(level.blockAt(c.x, c.y).flags, c.flags) << c.what;
        EXPECT_TRUE(isAnimatedCell(level.cellValue(5, 22)));
        EXPECT_EQ(level.cellValue(5, 22), level.cellValue(6, 23)) << "water cells that show the same share one animation";
        EXPECT_EQ(level.animations().size(), 2u) << "the water, and the water under a flower at (4, 21)";
    }
}

TEST(TiledAuthorsLevel, PlaysAsTiledShowsIt) {
    TempDir dir;
    writeAuthorsLevel(dir);
    GameFolder game("Map.fmp");
    // The game plays the Tiled map itself: east along the path to the wall, then fire east at it.
    std::ofstream(dir / "keys.txt") << "1 60 kp6\n61 120 lshift\n";
    ToolRun run = runCommand(std::string(QUAZO_REPLAY) + " --data " + game.dir.path + " --map " + (dir / "author.tmx") +
                             " --frames 160 --wanderers 0 --depth 32 --keys " + (dir / "keys.txt") + " --trace " + (dir / "trace.jsonl") +
                             " --shot 60:" + (dir / "shot.png"));
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string said = "quazo-replay: " + (dir / "author.tmx") + ": hidden layers left out: 'Guide'\n";
    ASSERT_NE(run.out.find(said), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(said, run.out.find(said) + 1), std::string::npos) << "said once: " << run.out;
    const std::vector<std::vector<Actor>> frames = actorsOf(readFile(dir / "trace.jsonl"));
    ASSERT_EQ(frames.size(), 160u);
    // The hero's feet stop a cell short of the wall in column 20: its 3 cells end at column 19.
    int furthest = 0;
    for (int f = 0; f < 60; ++f) furthest = std::max(furthest, frames[size_t(f)][0].x);
    EXPECT_EQ(frames[0][0].kind, 1);
    EXPECT_EQ(furthest, 17 * Cell);
    EXPECT_EQ(frames[59][0].x, 17 * Cell);
    // Bullets burst on the wall: explosions there, and no bullet past it.
    int explosions = 0;
    for (const auto& actors : frames)
        for (const Actor& a : actors) {
            if (a.kind == 2) {
                EXPECT_LT(a.x, 21 * Cell) << "a bullet went through the wall";
            }
            if (a.kind == 4 && a.x >= 17 * Cell && a.x <= 21 * Cell) ++explosions;
        }
    EXPECT_GT(explosions, 0);

    // The tree tops over cells (18, 10) and (18, 11) cover the hero, who stands under them.
    int width = 0, height = 0;
    std::vector<uint8_t> shot;
    ASSERT_TRUE(soft::readPng(dir / "shot.png", width, height, shot));
    const Painting painting = paint(authorsLayers(), 60);
    int covered = 0, heroShows = 0;
    for (int cy : {10, 11, 12})
        for (int cx : {17, 18, 19}) {
            const std::vector<uint8_t> top = cellPixels(painting, true, cx, cy);
            const std::vector<uint8_t> ground = cellPixels(painting, false, cx, cy);
            for (int k = 0; k < 256; ++k) {
                const size_t at = size_t(((cy * Cell + k / 16) * width + cx * Cell + k % 16) * 3);
                const bool treeTop = top[size_t(3 * k)] || top[size_t(3 * k + 1)] || top[size_t(3 * k + 2)];
                const bool same = std::equal(&shot[at], &shot[at] + 3, treeTop ? &top[size_t(3 * k)] : &ground[size_t(3 * k)]);
                if (treeTop) covered += same ? 1 : -1000;
                else heroShows += !same;
            }
        }
    // The walls show as painted, with the decoration's shadow over some of them.
    for (int cy : {2, 9, 25}) {
        const std::vector<uint8_t> wall = cellPixels(painting, false, 20, cy);
        for (int k = 0; k < 256; ++k) {
            const size_t at = size_t(((cy * Cell + k / 16) * width + 20 * Cell + k % 16) * 3);
            ASSERT_TRUE(std::equal(&shot[at], &shot[at] + 3, &wall[size_t(3 * k)])) << "the wall at (20, " << cy << ")";
        }
    }
    EXPECT_GT(covered, 200) << "the tree tops' pixels show over the hero";
    EXPECT_GT(heroShows, 100) << "the hero shows round the tree tops";
}

}  // namespace
