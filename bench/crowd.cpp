// bench/crowd.cpp -- the benchmarks' crowds: a map with walls, the hero sheet and 2 x 1000 wanderers.
#include "bench/crowd.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/wanderer.h"
#include "actors/world.h"
#include "kit/soft/headless/headless.h"
#include "map/map_writer.h"
#include "tests/support/bmp_file.h"

namespace bench {

namespace {

// Builds the crowds that the sprite benchmarks share. The Crowd constructor writes a map, and a
// sheet if there is no real one, to temporary files, loads them, deletes them, and then fills two
// worlds that share one map, sheet and random generator. Any failed step leaves ready false and
// both lists empty, so callers must check ready before measuring.
constexpr int MapCellsWide = 128;  // 2048 pixels
constexpr int MapCellsHigh = 96;   // 1536 pixels

// The process id keeps two benchmark runs at the same time from overwriting each other's files.
std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("quazo_actors_bench_" + std::to_string(getpid()) + "_" + name))
        .string();
}

// Where the game's Hero.BMP is missing: 8 x 5 frames of 48 x 48, a disc in each, black (transparent)
// around it.
bool writeStandInSheet(const std::string& path) {
    const int width = 384;
    const int height = 240;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3u, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = x % 48 - 24;
            const int dy = y % 48 - 24;
            // Keeps the zero bytes outside the disc. The centre is at 24, 24 in each frame: 21
            // pixels across is drawn, while 22 gives 484, which is not below 22 * 22, and stays
            // black.
            if (dx * dx + dy * dy >= 22 * 22) continue;
            uint8_t* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3u];
            // None of the three values can reach 0, so no pixel inside a disc turns into the
            // transparent black.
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
    // Added second, so it is the block that the setBlock calls below place as number 1.
    writer.addBlock(MapBlock{1, 0, 0, 0, 0x01});
    Random walls;
    // A fixed seed gives the same walls on every run, which keeps timings comparable.
    walls.seed(7);
    for (int y = 0; y < MapCellsHigh; ++y)
        for (int x = 0; x < MapCellsWide; ++x)
            if (walls.next() % 16 == 0) writer.setBlock(x, y, 1);
    for (int run = 0; run < 24; ++run) {
        // Leaves room for the run: x0 is at most 107, so its 16 cells end at 122, inside the 128.
        const int x0 = walls.next() % (MapCellsWide - 20);
        const int y0 = walls.next() % MapCellsHigh;
        for (int x = x0; x < x0 + 16; ++x) writer.setBlock(x, y0, 1);
    }
    return writer.writeFile(path);
}

}  // namespace

std::filesystem::path programFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::filesystem::current_path();
    return std::filesystem::path(std::string(path, static_cast<size_t>(length))).parent_path();
}

Crowd::Crowd(int depth) {
    // The depth has to be set before the window opens on that desktop.
    headless::setDesktopDepth(screen, depth);
    screen.openWindowed(nullptr, 640, 480);
    const std::string mapPath = tempPath("map.fmp");
    const std::filesystem::path hero = programFolder() / "Hero.BMP";
    realSheet = std::filesystem::exists(hero);
    const std::string sheetPath = realSheet ? hero.string() : tempPath("hero.bmp");
    // The order matters: the map is loaded only after the files are written, and load answers 0
    // for success.
    ready = writeCrowdMap(mapPath) && (realSheet || writeStandInSheet(sheetPath)) &&
            map.load(screen, mapPath.c_str(), 0, 0, 640, 480) == 0;
    sheet = std::make_unique<TileSheet>(screen, sheetPath.c_str(), 48, 48, 40);
    // The files can go only now that the map and the sheet have been loaded from them. The real
    // Hero.BMP is never deleted.
    std::remove(mapPath.c_str());
    if (!realSheet) std::remove(sheetPath.c_str());
    ready = ready && sheet->hasImage();

    // Both worlds draw from this one generator, so changing the order or number of calls below
    // moves every later wanderer.
    random.seed(41);
    for (CWorld* world : {&spread, &onScreen}) {
        world->setSheet(HeroSheet, sheet.get());
        world->setMap(&map);
        world->setRandom(&random);
    }
    spread.setActorList(&spreadList);
    onScreen.setActorList(&onScreenList);
    for (int i = 0; i < CrowdSize && ready; ++i) {
        CWanderer* wanderer = spread.spawn<CWanderer>();
        int32_t cellX = 0;
        int32_t cellY = 0;
        // Tries random cells until one is free. It ends because walls fill only a small part of
        // the map.
        do {
            cellX = random.next() % map.widthInCells();
            cellY = random.next() % map.heightInCells();
        } while (!wanderer->canStandAt(cellX, cellY));
        wanderer->x = cellX * 16;
        wanderer->y = cellY * 16;
    }
    for (int i = 0; i < CrowdSize && ready; ++i) {
        CWanderer* wanderer = onScreen.spawn<CWanderer>();
        // Keeps the whole 48-pixel frame in view: x is at most 591, so the right edge is at most
        // 639.
        wanderer->x = random.next() % (640 - 48);
        wanderer->y = random.next() % (480 - 48);
        wanderer->setStateDir(StateMoving, random.next() % DirectionCount);
    }
}

Crowd::~Crowd() {
    // The lists go before the sheet and the map their actors point at.
    spreadList.destroyAll();
    onScreenList.destroyAll();
}

int Crowd::visible() const {
    int n = 0;
    for (int i = 0; i < spreadList.count(); ++i) {
        const CActor* a = spreadList.get(i);
        // Counts an actor when its box overlaps the view by at least one pixel. With a width of
        // 48, x = 656 ends exactly at the left edge 704 and does not count; 657 does.
        n += a->x + a->width > CrowdCameraX && a->x < CrowdCameraX + 640 && a->y + a->height > CrowdCameraY &&
             a->y < CrowdCameraY + 480;
    }
    return n;
}

void drawAll(CActorList& list, Surface& target, int32_t cameraX, int32_t cameraY) {
    // Going backwards puts the actor at index 0 on top where actors overlap.
    for (int i = list.count() - 1; i >= 0; --i) list.get(i)->draw(target, cameraX, cameraY, BlitTransparent);
}

}  // namespace bench
