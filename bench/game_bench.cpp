// bench/game_bench.cpp -- a whole quazo-crowd frame on the software kit, its draws alone, the same
// frame's bytes moved by memset and memcpy (the floor), and the placement of the crowd.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/actor_list.h"
#include "app/shell.h"
#include "bench/allocations.h"
#include "bench/baseline.h"
#include "bench/crowd.h"
#include "bench/crowd_game.h"
#include "bench/ratios.h"
#include "kit/input.h"
#include "kit/soft/headless/headless.h"
#include "kit/tile_sheet.h"
#include "map/tile_map.h"

namespace bench {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

CrowdGame::CrowdGame(int depth, int wanderers) {
    const fs::path own = programFolder();
    const fs::path before = fs::current_path();
    if (fs::exists(own / "Map.fmp") && fs::exists(own / "Music.Mid")) {
        fs::current_path(own);
    } else {
        fixture = std::make_unique<gametest::FixtureFolder>(benchLayout());
        fs::current_path(fixture->path());
    }
    headless::setDesktopDepth(screen, depth);
    screen.openWindowed(nullptr, DisplayWidth, DisplayHeight);
    background = std::make_unique<Surface>(screen, BackgroundName, PlacementAny);
    game = std::make_unique<CGame>(&screen, nullptr, nullptr, wanderers);
    fs::current_path(before);
    if (game->isReady()) headless::setKeySchedule(game->input, {{1, INT_MAX, {KeyLeftShift}}});
    // Past the start, so bullets and explosions are on the map.
    if (!crowdGameProblem(*this))
        for (int i = 0; i < 60; ++i) frame();
}

CrowdGame::~CrowdGame() = default;

void CrowdGame::frame() { game->step(background.get()); }

void CrowdGame::drawFrame() { game->drawFrame(background.get()); }

std::vector<softtest::BlitRecord> CrowdGame::recordFrame() {
    Surface& backBuffer = screen.backBuffer();
    softtest::startBlitLog(backBuffer);
    drawFrame();
    softtest::stopBlitLog(backBuffer);
    std::vector<softtest::BlitRecord> done;
    for (const softtest::BlitRecord& record : softtest::blitLog(backBuffer))
        if (record.result == KitOk) done.push_back(record);
    return done;
}

bool CrowdGame::isSheet(const Surface* source) const {
    return source == game->heroSheet || source == game->bulletSheet || source == game->explosionSheet;
}

const char* crowdGameProblem(const CrowdGame& crowd) {
    if (!crowd.game->isReady()) return "the game did not start";
    // Without its picture the shell's background copy would cost nothing and flatter the frame.
    if (!crowd.background->hasImage()) return "the background picture is missing";
    return nullptr;
}

CrowdGame& crowdGame(int depth) { return oncePerDepth<CrowdGame>(depth); }

namespace {
// The frames stepped since the start change what the view shows (a tenth more time to draw it a
// minute in than a second in), so a picture shared with the frame benchmarks would differ with the
// order they ran in.
struct HeldCrowd : CrowdGame {
    static constexpr int PlayFrames = 60 * 60;
    explicit HeldCrowd(int depth) : CrowdGame(depth) {
        if (!crowdGameProblem(*this))
            for (int i = 0; i < PlayFrames; ++i) frame();
    }
};
}  // namespace

CrowdGame& crowdPicture(int depth) { return oncePerDepth<HeldCrowd>(depth); }

CrowdGame& crowdGameOf(int depth, int wanderers) {
    static std::map<std::pair<int, int>, std::unique_ptr<CrowdGame>> games;
    std::unique_ptr<CrowdGame>& game = games[{depth, wanderers}];
    if (!game) game = std::make_unique<CrowdGame>(depth, wanderers);
    return *game;
}

namespace {

// Frames of the crowd game at the argument's depth: whole ones, or their pictures alone.
void measureFrames(benchmark::State& state, CrowdGame& crowd, void (CrowdGame::*run)()) {
    if (const char* problem = crowdGameProblem(crowd)) return state.SkipWithError(problem);
    const AllocationCounter allocations;
    for (auto _ : state) {
        (crowd.*run)();
        benchmark::ClobberMemory();
    }
    allocations.report(state);
    state.counters["actors"] = crowd.game->actors->count();
}

void BM_CrowdFrame(benchmark::State& state) {
    measureFrames(state, crowdGame(static_cast<int>(state.range(0))), &CrowdGame::frame);
}
BENCHMARK(BM_CrowdFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// The picture of one frame with the world standing still: what the SDL2 frame builds too.
void BM_CrowdFrameDraws(benchmark::State& state) {
    measureFrames(state, crowdPicture(static_cast<int>(state.range(0))), &CrowdGame::drawFrame);
}
BENCHMARK(BM_CrowdFrameDraws)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// Both map layers of the frame.
void BM_CrowdLayers(benchmark::State& state) {
    CrowdGame& crowd = crowdPicture(static_cast<int>(state.range(0)));
    if (const char* problem = crowdGameProblem(crowd)) return state.SkipWithError(problem);
    crowd.drawFrame();
    Surface& target = crowd.screen.backBuffer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crowd.game->map->drawBackground(target));
        benchmark::DoNotOptimize(crowd.game->map->drawForeground(target, 0));
    }
}
BENCHMARK(BM_CrowdLayers)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// The old floor, kept to compare with: the frame's bytes moved by plain memset and memcpy as four
// full-frame passes (clear, background, background layer, foreground layer) and the opaque pixels of
// every sprite drawn.
void BM_CrowdFrameFloor(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    CrowdGame& crowd = crowdPicture(depth);
    if (const char* problem = crowdGameProblem(crowd)) return state.SkipWithError(problem);
    const size_t bytesPerPixel = static_cast<size_t>(depth / 8);
    std::vector<size_t> spriteBytes;
    for (const softtest::BlitRecord& record : crowd.recordFrame()) {
        if (!crowd.isSheet(record.source)) continue;
        const uint32_t key = record.source->sourceColorKey();
        size_t opaque = 0;
        for (int y = record.rect.top; y < record.rect.bottom; ++y)
            for (int x = record.rect.left; x < record.rect.right; ++x)
                opaque += softtest::pixelAt(*record.source, x, y) != key;
        spriteBytes.push_back(opaque * bytesPerPixel);
    }
    const size_t frameBytes = static_cast<size_t>(DisplayWidth) * DisplayHeight * bytesPerPixel;
    std::vector<uint8_t> frame(frameBytes), source(frameBytes, 0x5A);
    CopyFunction copy = copyRow;
    size_t moved = 0;
    for (auto _ : state) {
        std::memset(frame.data(), 0, frameBytes);
        for (int pass = 0; pass < 3; ++pass) copy(frame.data(), source.data(), frameBytes);
        size_t at = 0;
        for (size_t bytes : spriteBytes) {
            copy(frame.data() + at, source.data() + at, bytes);
            at = (at + bytes) % (frameBytes / 2);
        }
        benchmark::DoNotOptimize(frame.data());
        moved = 4 * frameBytes;
        for (size_t bytes : spriteBytes) moved += bytes;
    }
    state.counters["sprites"] = static_cast<double>(spriteBytes.size());
    state.counters["bytes"] = static_cast<double>(moved);
}
BENCHMARK(BM_CrowdFrameFloor)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// The floor: every pixel of the frame written once, one memcpy of a whole frame at the depth into a
// target on a 64-byte boundary, as the back buffer is.
struct OneWrite {
    explicit OneWrite(int depth)
        : bytes(static_cast<size_t>(DisplayWidth) * DisplayHeight * static_cast<size_t>(depth / 8)),
          frame(static_cast<uint8_t*>(std::aligned_alloc(64, bytes))),
          source(static_cast<uint8_t*>(std::aligned_alloc(64, bytes))) {
        if (!frame || !source) return;
        std::memset(source.get(), 0x5A, bytes);
        std::memset(frame.get(), 0, bytes);
    }
    bool ready() const { return frame && source; }
    void write() {
        CopyFunction copy = copyRow;
        copy(frame.get(), source.get(), bytes);
        benchmark::DoNotOptimize(frame.get());
    }

    struct Free {
        void operator()(uint8_t* memory) const { std::free(memory); }
    };
    size_t bytes;
    std::unique_ptr<uint8_t, Free> frame;
    std::unique_ptr<uint8_t, Free> source;
};

void BM_CrowdFrameOneWrite(benchmark::State& state) {
    OneWrite floor(static_cast<int>(state.range(0)));
    if (!floor.ready()) return state.SkipWithError("no memory for the frames");
    for (auto _ : state) floor.write();
    state.counters["bytes"] = static_cast<double>(floor.bytes);
}
BENCHMARK(BM_CrowdFrameOneWrite)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// The crowd frame's draws over the floor, the two run in turn a block of frames at a time, each block
// timed on the thread's CPU clock; "ratio" is the median of the blocks' ratios. The host's load, which
// moves each benchmark by a fifth or more from one minute to the next, bears on both halves of a pair
// alike, where the two benchmarks apart may each meet another load. A block is long enough that
// its first frame, after the other half has had the caches, counts little.
void BM_CrowdDrawsOverFloor(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    CrowdGame& crowd = crowdPicture(depth);
    if (const char* problem = crowdGameProblem(crowd)) return state.SkipWithError(problem);
    OneWrite floor(depth);
    if (!floor.ready()) return state.SkipWithError("no memory for the frames");
    constexpr int Block = 64;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double start = threadSeconds();
        for (int i = 0; i < Block; ++i) {
            crowd.drawFrame();
            benchmark::ClobberMemory();
        }
        const double drawn = threadSeconds();
        for (int i = 0; i < Block; ++i) floor.write();
        const double written = threadSeconds();
        if (written > drawn) ratios.push_back((drawn - start) / (written - drawn));
    }
    if (ratios.empty()) return state.SkipWithError("the CPU clock did not move");
    state.counters["ratio"] = medianOf(ratios);
}
BENCHMARK(BM_CrowdDrawsOverFloor)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_CrowdPlacement(benchmark::State& state) {
    CrowdGame crowd(16);
    if (!crowd.game->isReady()) return state.SkipWithError("the game did not start");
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

BENCH_GOAL("game: one quazo-crowd frame, 16-bit back buffer", {"BM_CrowdFrame/16"}, "BM_BaselineFrameCopy16", 5);
BENCH_GOAL("game: placing 1000 wanderers, against one crowd frame", {"BM_CrowdPlacement"}, "BM_CrowdFrame/16", 1);
BENCH_COUNTER_GOAL("game: crowd frame's draws, 16-bit, against the one-write floor, in turn",
                   "BM_CrowdDrawsOverFloor/16", "ratio", 2, "median of blocks in turn");
BENCH_GOAL("game: crowd frame's draws, 16-bit, against the one-write floor apart (report only)",
           {"BM_CrowdFrameDraws/16"}, "BM_CrowdFrameOneWrite/16", 0);
BENCH_GOAL("game: crowd frame's draws, 16-bit, against the four-pass floor (report only)", {"BM_CrowdFrameDraws/16"},
           "BM_CrowdFrameFloor/16", 0);
BENCH_COUNTER_GOAL("game: crowd frame's draws, 32-bit, against the one-write floor, in turn",
                   "BM_CrowdDrawsOverFloor/32", "ratio", 2, "median of blocks in turn");
BENCH_GOAL("game: crowd frame's draws, 32-bit, against the one-write floor apart (report only)",
           {"BM_CrowdFrameDraws/32"}, "BM_CrowdFrameOneWrite/32", 0);
BENCH_GOAL("game: crowd frame's draws, 32-bit, against the four-pass floor (report only)", {"BM_CrowdFrameDraws/32"},
           "BM_CrowdFrameFloor/32", 0);
BENCH_GOAL("game: crowd frame with its step, 16-bit, against the floor (report only)", {"BM_CrowdFrame/16"},
           "BM_CrowdFrameFloor/16", 0);
BENCH_COUNTER_GOAL("game: allocations per crowd frame's draws, 16-bit", "BM_CrowdFrameDraws/16", "allocs", 0);
BENCH_COUNTER_GOAL("game: allocations per crowd frame's draws, 32-bit", "BM_CrowdFrameDraws/32", "allocs", 0);
// The step makes the bullets and explosions of the fans it fires; each is an actor of its own.
BENCH_COUNTER_GOAL("game: allocations per crowd frame with its step (report only)", "BM_CrowdFrame/16", "allocs", -1);

}  // namespace

}  // namespace bench
