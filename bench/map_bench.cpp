// bench/map_bench.cpp -- the map's layer draws against the tile-copy yardstick, and its load against reading the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "bench/ratios.h"
#include "kit/resources.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "map/map_writer.h"
#include "map/tile_map.h"

namespace {

// How the transparent (black) pixels of the foreground graphics are spread.
enum Spread { Checker, LeftHalf, Scattered, Sparse, SpreadCount };

// Says whether pixel (x, y) of foreground graphic k is black. Scattered multiplies in unsigned
// arithmetic, which wraps, and tests bit 16 of the product. Sparse hits exactly one pixel in each
// row of 16: for k = 0, x = 0 in row 0 and x = 13 in row 1 (13 + 3 = 16).
bool transparent(Spread spread, int k, int x, int y) {
    switch (spread) {
    case Checker: return (x + y) % 2 == 0;
    case LeftHalf: return x < 8;
    case Scattered: return ((x * 7 + y * 13 + k * 5) * 2654435761u >> 16) % 2 == 0;
    default: return (x + 3 * y + k) % 16 == 0;
    }
}

// 64 x 64 cells of 63 blocks, each with its own background and a foreground spread as asked. No cell
// is value 0, so the foreground draws every visible cell.
std::vector<uint8_t> drawMap(Spread spread) {
    CMapWriter w;
    w.header.blockDepth = 24;
    w.resize(64, 64);
    // The blank block goes in first and takes number 0, which leaves 1 to 63 for the blocks of the
    // loop.
    w.addBlock(MapBlock{});
    for (int k = 0; k < 63; ++k) {
        // Blue runs from 1 to 249 over the 63 graphics, so it fits a byte and no background pixel
        // is written as pure black.
        int bg = w.addGraphic([k](int x, int y) { return MapRgb{uint8_t(x * 16), uint8_t(y * 16), uint8_t(k * 4 + 1)}; });
        int fg = w.addGraphic([=](int x, int y) {
            // The constant blue of 200 keeps an opaque pixel from being black, even where red or
            // green reaches 0.
            return transparent(spread, k, x, y) ? MapRgb{0, 0, 0} : MapRgb{uint8_t(255 - x), uint8_t(k * 4), 200};
        });
        w.addBlock(MapBlock{bg, fg, 0, 0, 0});
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) w.setBlock(x, y, 1 + (x * 5 + y * 11) % 63);
    return w.bytes();
}

// Opens a screen at the asked depth and loads the map for it, all outside the timed loop. A failed
// load leaves ok false, and both draw benchmarks check it before they draw.
struct DrawSetup {
    DrawSetup(int bytesPerPixel, Spread spread) {
        headless::setDesktopDepth(screen, bytesPerPixel * 8);
        screen.openWindowed(nullptr, 640, 480);
        std::vector<uint8_t> bytes = drawMap(spread);
        map.setColorKey(0);
        ok = map.loadFromMemory(screen, bytes.data(), bytes.size(), 0, 0, 640, 480) == 0;
        // The scroll is (117, 87), which is 5 and 7 pixels into a cell. The view then spans
        // columns 7 to 47 and rows 5 to 35, well inside the 64 x 64 map, so no edge of the map
        // cuts the work short.
        map.setScroll(5 + 16 * 7, 7 + 16 * 5);  // as the yardstick: 41 x 31 cells
    }
    Screen screen;
    CTileMap map;
    bool ok = false;
};

// The spread shapes the foreground graphics alone, so one choice is enough here.
void BM_MapDrawBackground(benchmark::State& state) {
    DrawSetup setup(static_cast<int>(state.range(0)), Checker);
    if (!setup.ok) return state.SkipWithError("map did not load");
    Surface& target = setup.screen.backBuffer();
    for (auto _ : state) benchmark::DoNotOptimize(setup.map.drawBackground(target));
}
BENCHMARK(BM_MapDrawBackground)->Arg(2)->Arg(4);

void BM_MapDrawForeground(benchmark::State& state) {
    DrawSetup setup(static_cast<int>(state.range(0)), static_cast<Spread>(state.range(1)));
    if (!setup.ok) return state.SkipWithError("map did not load");
    Surface& target = setup.screen.backBuffer();
    for (auto _ : state) benchmark::DoNotOptimize(setup.map.drawForeground(target, 0));
}
BENCHMARK(BM_MapDrawForeground)->ArgsProduct({{2, 4}, {Checker, LeftHalf, Scattered, Sparse}});

// Indexed by Spread, so the order must follow the enum. A new spread needs a name here and an
// entry in the foreground benchmark's arguments, since the goals run up to SpreadCount.
const char* const spreadNames[] = {"checker", "left half", "scattered", "sparse"};

// Adds eight goals, one for each depth and spread. For 4 bytes and Scattered the pair is
// BM_MapDrawBackground/4 and BM_MapDrawForeground/4/2, set against BM_BaselineTileCopy/4.
bool registerDrawGoals() {
    for (int bytes : {2, 4}) {
        std::string depth = std::to_string(bytes);
        for (int spread = 0; spread < SpreadCount; ++spread) {
            bench::addGoal(bench::Goal{"map: both layers, " + std::to_string(bytes * 8) + "-bit, foreground " + spreadNames[spread],
                                       {"BM_MapDrawBackground/" + depth, "BM_MapDrawForeground/" + depth + "/" + std::to_string(spread)},
                                       "BM_BaselineTileCopy/" + depth,
                                       2.5});
        }
    }
    return true;
}
// Initialising this constant is what makes the call, so the goals are in place before main prints
// the ratios.
const bool drawGoals = registerDrawGoals();

// The large map: 1024 x 1024 cells, 256 graphics at 16 bits, written once into the build tree.
const std::string& largeMapFile() {
    // The static's initialiser runs on the first call only. Both file benchmarks call this ahead
    // of their loops, so either can run alone and the writing is never timed.
    static const std::string path = [] {
        std::string name = std::string(QUAZO_BENCH_WORK_DIR) + "/map_bench_1024.fmp";
        CMapWriter w;
        w.header.blockDepth = 16;
        w.resize(1024, 1024);
        for (int k = 0; k < 256; ++k) {
            w.addGraphic([k](int x, int y) { return MapRgb{uint8_t(x * 16), uint8_t(y * 16), uint8_t(k)}; });
            // Blocks whose number divides by 3 get foreground 0; the other 170 use graphic k for
            // both layers.
            w.addBlock(MapBlock{k, k % 3 ? k : 0, 0, 0, uint8_t(k & 3)});
        }
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) w.setBlock(x, y, (x * 31 + y * 17) & 255);
        w.writeFile(name);
        return name;
    }();
    return path;
}

void BM_MapLoad1024(benchmark::State& state) {
    const std::string& path = largeMapFile();
    Screen screen;
    headless::setDesktopDepth(screen, 16);
    screen.openWindowed(nullptr, 640, 480);
    for (auto _ : state) {
        // A new map each pass, so its construction and destruction are timed along with the load.
        CTileMap map;
        if (map.load(screen, path.c_str(), 0, 0, 640, 480) != 0) return state.SkipWithError("map did not load");
        benchmark::DoNotOptimize(map.widthInCells());
    }
}
BENCHMARK(BM_MapLoad1024)->Unit(benchmark::kMicrosecond);

void BM_MapReadFile1024(benchmark::State& state) {
    const std::string& path = largeMapFile();
    for (auto _ : state) {
        // The buffer starts empty each pass, so its allocation counts as part of the reading, as a
        // load from the file would also have to find memory.
        std::vector<uint8_t> bytes;
        if (!kit::readWholeFile(path, bytes)) return state.SkipWithError("file not read");
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_MapReadFile1024)->Unit(benchmark::kMicrosecond);

BENCH_GOAL("map: load of a 1024 x 1024-cell map, against reading the file", {"BM_MapLoad1024"}, "BM_MapReadFile1024", 3);

}  // namespace
