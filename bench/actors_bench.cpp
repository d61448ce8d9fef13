// bench/actors_bench.cpp -- a crowd of 1000 wanderers: their updates and their draws, against one frame copy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/actor_list.h"
#include "actors/random.h"
#include "actors/wanderer.h"
#include "actors/world.h"
#include "bench/ratios.h"
#include "tests/support/bmp_file.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/tile_sheet.h"
#include "map/map_writer.h"
#include "map/tile_map.h"

namespace {

constexpr int CrowdSize = 1000;
constexpr int MapCellsWide = 128;  // 2048 pixels
constexpr int MapCellsHigh = 96;   // 1536 pixels
constexpr int32_t CameraX = 704;   // the view in the middle of the map
constexpr int32_t CameraY = 528;

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("quazo_actors_bench_" + std::to_string(getpid()) + "_" + name))
        .string();
}

// A 24-bit bitmap of 8 x 5 frames of 48 x 48: a disc in each frame, black (transparent) around it.
bool writeHeroSheet(const std::string& path) {
    const int width = 384;
    const int height = 240;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3u, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = x % 48 - 24;
            const int dy = y % 48 - 24;
            if (dx * dx + dy * dy >= 22 * 22) continue;
            uint8_t* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3u];
            pixel[0] = 200;
            pixel[1] = static_cast<uint8_t>(60 + y % 180);
            pixel[2] = static_cast<uint8_t>(40 + x % 200);
        }
    }
    return testsupport::writeFile(path, testsupport::makeBmp24(width, height, rgb));
}

// The map with some walls: scattered single blocks and a few long runs, all with flag bit 0.
bool writeCrowdMap(const std::string& path) {
    CMapWriter writer;
    writer.resize(MapCellsWide, MapCellsHigh);
    writer.addSolidGraphic(MapRgb{30, 90, 30});
    writer.addSolidGraphic(MapRgb{120, 120, 120});
    writer.addBlock(MapBlock{0, 0, 0, 0, 0});
    writer.addBlock(MapBlock{1, 0, 0, 0, 0x01});
    Random walls;
    walls.seed(7);
    for (int y = 0; y < MapCellsHigh; ++y)
        for (int x = 0; x < MapCellsWide; ++x)
            if (walls.next() % 16 == 0) writer.setBlock(x, y, 1);
    for (int run = 0; run < 24; ++run) {
        const int x0 = walls.next() % (MapCellsWide - 20);
        const int y0 = walls.next() % MapCellsHigh;
        for (int x = x0; x < x0 + 16; ++x) writer.setBlock(x, y0, 1);
    }
    return writer.writeFile(path);
}

// A headless 16-bit screen, the map, the hero sheet, and two crowds in two worlds: one spread over
// the map (placed as the game places them, on random free cells), one wholly inside the view.
struct Crowd {
    Crowd() {
        headless::setDesktopDepth(screen, 16);
        screen.openWindowed(nullptr, 640, 480);
        const std::string mapPath = tempPath("map.fmp");
        const std::string sheetPath = tempPath("hero.bmp");
        ready = writeCrowdMap(mapPath) && writeHeroSheet(sheetPath) &&
                map.load(screen, mapPath.c_str(), 0, 0, 640, 480) == 0;
        sheet = std::make_unique<TileSheet>(screen, sheetPath.c_str(), 48, 48, 40);
        std::remove(mapPath.c_str());
        std::remove(sheetPath.c_str());
        ready = ready && sheet->hasImage();

        random.seed(41);
        for (CWorld* world : {&spread, &onScreen}) {
            world->setSheet(HeroSheet, sheet.get());
            world->setMap(&map);
            world->setRandom(&random);
        }
        spread.setActorList(&spreadList);
        onScreen.setActorList(&onScreenList);
        for (int i = 0; i < CrowdSize && ready; ++i) {
            CWanderer* wanderer = new CWanderer(spread);
            int32_t cellX = 0;
            int32_t cellY = 0;
            do {
                cellX = random.next() % map.widthInCells();
                cellY = random.next() % map.heightInCells();
            } while (!wanderer->canStandAt(cellX, cellY));
            wanderer->x = cellX * 16;
            wanderer->y = cellY * 16;
        }
        for (int i = 0; i < CrowdSize && ready; ++i) {
            CWanderer* wanderer = new CWanderer(onScreen);
            wanderer->x = random.next() % (640 - 48);
            wanderer->y = random.next() % (480 - 48);
            wanderer->setStateDir(StateMoving, random.next() % DirectionCount);
        }
    }
    ~Crowd() {
        // The lists go before the sheet and the map their actors point at.
        spreadList.destroyAll();
        onScreenList.destroyAll();
    }

    int visible() const {
        int n = 0;
        for (int i = 0; i < spreadList.count(); ++i) {
            const CActor* a = spreadList.get(i);
            n += a->x + a->width > CameraX && a->x < CameraX + 640 && a->y + a->height > CameraY &&
                 a->y < CameraY + 480;
        }
        return n;
    }

    Screen screen;
    CTileMap map;
    std::unique_ptr<TileSheet> sheet;
    Random random;
    CWorld spread;
    CWorld onScreen;
    CActorList spreadList;
    CActorList onScreenList;
    bool ready = false;
};

Crowd& crowd() {
    static Crowd instance;
    return instance;
}

void drawAll(CActorList& list, Surface& target, int32_t cameraX, int32_t cameraY) {
    for (int i = list.count() - 1; i >= 0; --i) list.get(i)->draw(target, cameraX, cameraY, BlitTransparent);
}

void BM_WandererUpdates(benchmark::State& state) {
    Crowd& c = crowd();
    if (!c.ready) return state.SkipWithError("the crowd's map or sheet could not be made");
    for (auto _ : state) {
        const int n = c.spreadList.count();
        for (int i = 0; i < n; ++i) c.spreadList.get(i)->update();
    }
    state.counters["visible"] = c.visible();
}
BENCHMARK(BM_WandererUpdates);

void BM_WandererDrawsOverMap(benchmark::State& state) {
    Crowd& c = crowd();
    if (!c.ready) return state.SkipWithError("the crowd's map or sheet could not be made");
    Surface& back = c.screen.backBuffer();
    for (auto _ : state) {
        drawAll(c.spreadList, back, CameraX, CameraY);
        benchmark::ClobberMemory();
    }
    state.counters["visible"] = c.visible();
}
BENCHMARK(BM_WandererDrawsOverMap);

void BM_WandererDrawsAllOnScreen(benchmark::State& state) {
    Crowd& c = crowd();
    if (!c.ready) return state.SkipWithError("the crowd's map or sheet could not be made");
    Surface& back = c.screen.backBuffer();
    for (auto _ : state) {
        drawAll(c.onScreenList, back, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WandererDrawsAllOnScreen);

// The cost of the rejection alone: the camera far from every actor.
void BM_WandererDrawsOffScreen(benchmark::State& state) {
    Crowd& c = crowd();
    if (!c.ready) return state.SkipWithError("the crowd's map or sheet could not be made");
    Surface& back = c.screen.backBuffer();
    for (auto _ : state) {
        drawAll(c.spreadList, back, -5000, -5000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WandererDrawsOffScreen);

BENCH_GOAL("actors: 1000 wanderers, one sweep of updates + draws over the map",
           {"BM_WandererUpdates", "BM_WandererDrawsOverMap"}, "BM_BaselineFrameCopy16", 1.5);
BENCH_GOAL("actors: 1000 wanderers all on screen, draws", {"BM_WandererDrawsAllOnScreen"},
           "BM_BaselineFrameCopy16", 10);
BENCH_GOAL("actors: 1000 wanderers all off screen, draws (report only)", {"BM_WandererDrawsOffScreen"},
           "BM_BaselineFrameCopy16", 0);

}  // namespace
