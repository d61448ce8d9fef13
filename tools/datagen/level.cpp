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
#include "tools/datagen/level_model.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/tiles.h"

namespace datagen {

namespace {

using namespace stage;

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
    int animation(AnimType type, int delay, const std::vector<int>& frames) {
        const auto key = std::make_tuple(int(type), delay, frames);
        auto found = animationIndex.find(key);
        if (found != animationIndex.end()) return found->second;
        MapAnimation a;
        a.type = type;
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

    const Props props = scatterProps(level);
    const std::vector<TreeSpot> trees = plantWoods(level);
    paintTerrain(level);
    shadeWoodsFloor(level);
    for (const TreeSpot& t : trees) paintTree(level, t.x, t.y, t.kind);
    paintProps(level, props);
    paintStandingStones(level, CampX, CampY);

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
                const int notches = waterNotches(level, x, y, joined);
                std::vector<int> frames;
                for (int f = 0; f < 4; ++f) frames.push_back(cut.block(waterTile(joined, f, notches), &fg, flags));
                writer.setAnimation(x, y, cut.animation(AnimLoopForward, 7, frames));
                continue;
            }
            if (t == Terrain::Gate) {
                std::vector<int> frames;
                for (int f = 0; f < 4; ++f) frames.push_back(cut.block(gateTile(x, f), &fg, f < 3 ? Solid : 0));
                writer.setAnimation(x, y, cut.animation(AnimOnceHold, 45, frames));
                continue;
            }
            writer.setBlock(x, y, cut.block(cellOf(level.background, x, y), &fg, flags));
        }

    // Torches either side of the gate, on the wall's face.
    for (int x : {castle.gateX - 2, castle.gateX + castle.gateWidth + 1}) {
        const int joined = joinedSides(level, x, castle.y1 - 1, isWall);
        std::vector<int> frames;
        for (int f = 0; f < 3; ++f) frames.push_back(cut.block(torchTile(joined, f), nullptr, Solid));
        writer.setAnimation(x, castle.y1 - 1, cut.animation(AnimPingPongForward, x < castle.gateX ? 3 : 4, frames));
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
                writer.setAnimation(cells[part][0], cells[part][1], cut.animation(AnimPingPongForward, px < 120 ? 8 : 9, frames));
            }
        }
        // The camp fire: a flame looping backward through its shapes; walkers keep out, shots fly over.
        std::vector<int> fire;
        for (int f = 0; f < 4; ++f) fire.push_back(cut.block(campfireTile(f), nullptr, BlockStopsWalkers));
        writer.setAnimation(CampX, CampY, cut.animation(AnimLoopBackward, 4, fire));
        // The keep's door.
        for (int part = 0; part < 2; ++part) writer.setBlock(120, castle.y0 + 10 + part, cut.block(doorTile(part), nullptr, Solid));
    }
    if (writer.graphics.size() > size_t(MaxGraphicCount) || writer.blocks.size() > size_t(MaxBlockCount)) {
        std::fprintf(stderr, "quazo-datagen: the level needs %zu graphics and %zu blocks; the format holds 1023 and 1024\n",
                     writer.graphics.size(), writer.blocks.size());
        return {};
    }
    return writer.bytes();
}

}  // namespace datagen
