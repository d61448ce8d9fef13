// bench/crowd_size_bench.cpp -- the whole game's frame with no wanderers, 1000 and 100 000 (the
// replay's frame short of its present, which hands over its buffer), what a wanderer costs at each
// size, and the memory one wanderer takes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/actor_list.h"
#include "actors/wanderer.h"
#include "actors/world.h"
#include "bench/crowd.h"
#include "bench/crowd_game.h"
#include "bench/ratios.h"

namespace {

constexpr int LargeCrowd = 100000;

// Arguments: the depth, the wanderers.
void BM_CrowdOf(benchmark::State& state) {
    bench::CrowdGame& crowd = bench::crowdGameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!crowd.game->isReady()) return state.SkipWithError("the game did not start");
    for (auto _ : state) {
        crowd.frame();
        benchmark::ClobberMemory();
    }
    state.counters["actors"] = crowd.game->actors->count();
}
BENCHMARK(BM_CrowdOf)->ArgsProduct({{16, 32}, {0, 1000, LargeCrowd}})->Unit(benchmark::kMicrosecond);

// What a wanderer costs at 100 000 over what it costs at 1000, each less the empty frame, with the
// three games run in turn a block of frames at a time (400, 400 and 8 frames, 6 to 20 ms, each block
// timed on the thread's CPU clock); "ratio" is the median of the rounds' ratios. The host's load
// moves each of the three apart by a fifth or more from one minute to the next; in turn it bears on
// all three alike.
void BM_CrowdCostInTurn(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    struct Part {
        bench::CrowdGame& crowd;
        int wanderers;
        int frames;
        double seconds;
    } parts[] = {{bench::crowdGameOf(depth, 0), 0, 400, 0},
                 {bench::crowdGameOf(depth, 1000), 1000, 400, 0},
                 {bench::crowdGameOf(depth, LargeCrowd), LargeCrowd, 8, 0}};
    for (const Part& part : parts)
        if (!part.crowd.game->isReady()) return state.SkipWithError("the game did not start");
    std::vector<double> ratios;
    for (auto _ : state) {
        for (Part& part : parts) {
            const double start = bench::threadSeconds();
            for (int i = 0; i < part.frames; ++i) {
                part.crowd.frame();
                benchmark::ClobberMemory();
            }
            part.seconds = (bench::threadSeconds() - start) / part.frames;
        }
        const double small = (parts[1].seconds - parts[0].seconds) / parts[1].wanderers;
        const double large = (parts[2].seconds - parts[0].seconds) / parts[2].wanderers;
        if (small > 0) ratios.push_back(large / small);
    }
    if (ratios.empty()) return state.SkipWithError("the crowd of 1000 cost no more than the empty frame");
    state.counters["ratio"] = bench::medianOf(ratios);
}
BENCHMARK(BM_CrowdCostInTurn)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// The heap a crowd of wanderers takes, the list's own array included, per wanderer.
void BM_WandererMemory(benchmark::State& state) {
    bench::Crowd& c = bench::crowd(16);
    if (!c.ready) return state.SkipWithError("the crowd's map or sheet could not be made");
    double perWanderer = 0;
    for (auto _ : state) {
        const struct mallinfo2 before = mallinfo2();
        {
            CWorld world;
            CActorList list;
            world.setSheet(HeroSheet, c.sheet.get());
            world.setMap(&c.map);
            world.setActorList(&list);
            for (int i = 0; i < LargeCrowd; ++i) world.spawn<CWanderer>();
            const struct mallinfo2 after = mallinfo2();
            perWanderer = static_cast<double>((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd)) /
                          LargeCrowd;
        }
    }
    state.counters["bytes"] = perWanderer;
}
BENCHMARK(BM_WandererMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCH_COUNTER_GOAL("actors: memory per wanderer, bytes (a crowd of 100 000)", "BM_WandererMemory/iterations:1", "bytes", 256);

double secondsOf(const std::map<std::string, double>& seconds, int depth, int wanderers) {
    auto found = seconds.find("BM_CrowdOf/" + std::to_string(depth) + "/" + std::to_string(wanderers));
    return found == seconds.end() ? -1 : found->second;
}

// What the crowd adds to the frame, per wanderer: the frame less the frame without one.
double marginal(const std::map<std::string, double>& seconds, int depth, int wanderers) {
    const double none = secondsOf(seconds, depth, 0), with = secondsOf(seconds, depth, wanderers);
    return none < 0 || with < 0 ? -1 : (with - none) / wanderers;
}

bool registerGoals() {
    for (int depth : {16, 32}) {
        const std::string bits = ", " + std::to_string(depth) + "-bit";
        bench::addComputedGoal({"game: 100 000 wanderers, one frame, ms" + bits,
                                [depth](const std::map<std::string, double>& s) {
                                    const double t = secondsOf(s, depth, LargeCrowd);
                                    return t < 0 ? -1 : t * 1e3;
                                },
                                5, "ms a frame"});
        const std::string cost = "game: cost a wanderer, 100 000 against 1000 (less the empty frame)";
        bench::addCounterGoal({cost + ", in turn" + bits, "BM_CrowdCostInTurn/" + std::to_string(depth), "ratio", 1.2,
                               "median of rounds in turn"});
        bench::addComputedGoal({cost + ", apart (report only)" + bits,
                                [depth](const std::map<std::string, double>& s) {
                                    const double large = marginal(s, depth, LargeCrowd), small = marginal(s, depth, 1000);
                                    return large < 0 || small <= 0 ? -1 : large / small;
                                },
                                0, "ratio of ns a wanderer"});
        bench::addComputedGoal({"game: cost a wanderer, 100 000 against 1000 (whole frames, report only)" + bits,
                                [depth](const std::map<std::string, double>& s) {
                                    const double large = secondsOf(s, depth, LargeCrowd), small = secondsOf(s, depth, 1000);
                                    return large < 0 || small <= 0 ? -1 : (large / LargeCrowd) / (small / 1000);
                                },
                                0, "ratio of ns a wanderer"});
        bench::addComputedGoal({"game: ns a wanderer at 100 000, less the empty frame (report only)" + bits,
                                [depth](const std::map<std::string, double>& s) {
                                    const double large = marginal(s, depth, LargeCrowd);
                                    return large < 0 ? -1 : large * 1e9;
                                },
                                0, "ns"});
    }
    return true;
}
const bool goals = registerGoals();

}  // namespace
