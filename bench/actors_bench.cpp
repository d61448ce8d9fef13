// bench/actors_bench.cpp -- a crowd of 1000 wanderers: their updates and their draws, against one frame copy.
#include <benchmark/benchmark.h>

#include "bench/allocations.h"
#include "bench/crowd.h"
#include "bench/ratios.h"

namespace {

using bench::crowd;
using bench::Crowd;

// Times the updates and draws of the shared crowds and sets goals for them against the 16-bit
// frame copy. Each benchmark fetches the crowd of its depth, gives up with an error if it is not
// ready, and starts its allocation counter just before the timed loop. The crowd outlives the
// benchmark, so positions changed by the updates are what later draws at depth 16 see.
bool usable(Crowd& c, benchmark::State& state) {
    if (!c.ready) state.SkipWithError("the crowd's map or sheet could not be made");
    return c.ready;
}

void BM_WandererUpdates(benchmark::State& state) {
    Crowd& c = crowd(16);
    if (!usable(c, state)) return;
    // Made after crowd(), which may build the whole crowd on first use; those allocations must not
    // be counted.
    const bench::AllocationCounter allocations;
    for (auto _ : state) {
        const int n = c.spreadList.count();
        for (int i = 0; i < n; ++i) c.spreadList.get(i)->update();
    }
    allocations.report(state);
    // Counted after the loop, so it describes where the updates left the wanderers.
    state.counters["visible"] = c.visible();
}
BENCHMARK(BM_WandererUpdates);

// The crowd's draws at one camera; the argument is the screen's depth.
void drawCrowd(benchmark::State& state, bool spread, int32_t cameraX, int32_t cameraY) {
    Crowd& c = crowd(static_cast<int>(state.range(0)));
    if (!usable(c, state)) return;
    Surface& back = c.screen.backBuffer();
    CActorList& list = spread ? c.spreadList : c.onScreenList;
    const bench::AllocationCounter allocations;
    for (auto _ : state) {
        bench::drawAll(list, back, cameraX, cameraY);
        // Makes the compiler treat the drawn pixels as read, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    allocations.report(state);
    state.counters["heroBmp"] = c.realSheet;
}

void BM_WandererDrawsOverMap(benchmark::State& state) {
    drawCrowd(state, true, bench::CrowdCameraX, bench::CrowdCameraY);
    state.counters["visible"] = crowd(static_cast<int>(state.range(0))).visible();
}
BENCHMARK(BM_WandererDrawsOverMap)->Arg(16)->Arg(32);

// The camera stays at (0, 0) because this crowd was placed in view coordinates.
void BM_WandererDrawsAllOnScreen(benchmark::State& state) { drawCrowd(state, false, 0, 0); }
BENCHMARK(BM_WandererDrawsAllOnScreen)->Arg(16)->Arg(32);

// The cost of the rejection alone: the camera far from every actor.
void BM_WandererDrawsOffScreen(benchmark::State& state) {
    drawCrowd(state, true, bench::FarCamera, bench::FarCamera);
}
BENCHMARK(BM_WandererDrawsOffScreen)->Arg(16)->Arg(32);

// The names must match the registered ones: Arg(16) adds the /16, while the updates take no
// argument and have no suffix.
BENCH_GOAL("actors: 1000 wanderers, one sweep of updates + draws over the map",
           {"BM_WandererUpdates", "BM_WandererDrawsOverMap/16"}, "BM_BaselineFrameCopy16", 1.5);
BENCH_GOAL("actors: 1000 wanderers all on screen, draws", {"BM_WandererDrawsAllOnScreen/16"},
           "BM_BaselineFrameCopy16", 10);
BENCH_GOAL("actors: 1000 wanderers all off screen, draws (report only)", {"BM_WandererDrawsOffScreen/16"},
           "BM_BaselineFrameCopy16", 0);
BENCH_COUNTER_GOAL("actors: allocations per draw of 1000 wanderers all on screen", "BM_WandererDrawsAllOnScreen/16",
                   "allocs", 0);
BENCH_COUNTER_GOAL("actors: allocations per sweep of 1000 wanderers' updates", "BM_WandererUpdates", "allocs", 0);

}  // namespace
