// bench/game_bench.cpp -- a whole quazo-crowd frame on the software kit with a 16-bit back buffer, and
// the placement of the crowd, each against the row-by-row copy of one frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "actors/actor_list.h"
#include "app/shell.h"
#include "bench/baseline.h"
#include "bench/ratios.h"
#include "game/game.h"
#include "kit/input.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/surface.h"
#include "tests/game/fixture_files.h"

namespace {

namespace fs = std::filesystem;

fs::path programFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return fs::current_path();
    return fs::path(std::string(path, static_cast<size_t>(length))).parent_path();
}

// The game's own data when the build has made it, else a writer-built map of the same size with
// walls scattered over it.
gametest::MapLayout benchLayout() {
    gametest::MapLayout layout{160, 120, {}, {}};
    for (int y = 5; y < 120; y += 7)
        for (int x = (y * 3) % 11; x < 160; x += 11) layout.walls.push_back({x, y});
    for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 30; ++x) layout.foreground.push_back({x, y});
    return layout;
}

// The crowd on a 16-bit headless screen, with Left Shift held so fans and explosions come and go.
struct CrowdGame {
    CrowdGame() {
        const fs::path own = programFolder();
        const fs::path before = fs::current_path();
        if (fs::exists(own / "Map.fmp") && fs::exists(own / "Music.Mid")) {
            fs::current_path(own);
        } else {
            fixture = std::make_unique<gametest::FixtureFolder>(benchLayout());
            fs::current_path(fixture->path());
        }
        headless::setDesktopDepth(screen, 16);
        screen.openWindowed(nullptr, DisplayWidth, DisplayHeight);
        background = std::make_unique<Surface>(screen, BackgroundName, PlacementAny);
        game = std::make_unique<CGame>(&screen, nullptr, nullptr, CrowdWanderers);
        fs::current_path(before);
        if (game->isReady()) headless::setKeySchedule(game->input, {{1, INT_MAX, {KeyLeftShift}}});
    }

    // What the shell's runFrame does, short of presenting.
    void frame() {
        Surface& backBuffer = screen.backBuffer();
        backBuffer.clear(0);
        background->drawOpaque(0, 0, backBuffer);
        game->update();
        game->draw();
    }

    std::unique_ptr<gametest::FixtureFolder> fixture;
    Screen screen;
    std::unique_ptr<Surface> background;
    std::unique_ptr<CGame> game;
};

void BM_CrowdFrame(benchmark::State& state) {
    CrowdGame crowd;
    if (!crowd.game->isReady()) {
        state.SkipWithError("the game did not start");
        return;
    }
    // Without its picture the shell's background copy would cost nothing and flatter the frame.
    if (!crowd.background->hasImage()) {
        state.SkipWithError("the background picture is missing");
        return;
    }
    // Past the start, so bullets and explosions are on the map.
    for (int i = 0; i < 60; ++i) crowd.frame();
    for (auto _ : state) {
        crowd.frame();
        benchmark::ClobberMemory();
    }
    state.counters["actors"] = crowd.game->actors->count();
}
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMicrosecond);

void BM_CrowdPlacement(benchmark::State& state) {
    CrowdGame crowd;
    if (!crowd.game->isReady()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        crowd.game->actors->destroyAll();
        crowd.game->hero = nullptr;
        state.ResumeTiming();
        crowd.game->spawnActors();
        benchmark::DoNotOptimize(crowd.game->actors->count());
    }
    state.counters["wanderers"] = crowd.game->actors->count() - 1;
}
BENCHMARK(BM_CrowdPlacement)->Unit(benchmark::kMicrosecond);

BENCH_GOAL("game: one quazo-crowd frame, 16-bit back buffer", {"BM_CrowdFrame"}, "BM_BaselineFrameCopy16", 5);
BENCH_GOAL("game: placing 1000 wanderers, against one crowd frame", {"BM_CrowdPlacement"}, "BM_CrowdFrame", 1);

}  // namespace
