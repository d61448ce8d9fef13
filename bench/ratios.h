// bench/ratios.h -- goals stated as ratios: the time of one or more benchmarks over a baseline
// measured in the same run, printed after the run with the limit each goal allows; and goals on a
// benchmark's counter (allocations per iteration).
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Goal {
    std::string label;
    std::vector<std::string> measured;  // benchmark names whose times are added up
    std::string baseline;               // benchmark name of the yardstick
    double limit;                       // the largest ratio the goal allows; 0 for "report only"
    // Other yardsticks: the fastest of these and the baseline is taken (SDL2's fastest case).
    std::vector<std::string> orFastestOf = {};
};

// A counter of one benchmark (per iteration, unless it says otherwise) that must stay at or under the
// limit.
struct CounterGoal {
    std::string label;
    std::string benchmark;
    std::string counter;
    double limit;  // negative for "report only"
    std::string what = {};  // what the counter is, for the last column; else "<counter> per iteration"
};

// A goal worked out from several benchmarks' times (seconds per iteration, by name): the figure it
// answers, or a negative one when a time it needs did not run.
struct ComputedGoal {
    std::string label;
    std::function<double(const std::map<std::string, double>& seconds)> figure;
    double limit;
    std::string against;  // what the figure is, for the last column
};

// The calling thread's CPU time in seconds: for benchmarks that time the parts of an iteration.
double threadSeconds();
// The median of the values (reordered); 0 for none.
double medianOf(std::vector<double>& values);

// Register goals; call from a static initialiser beside the benchmarks they name.
bool addGoal(Goal goal);
bool addCounterGoal(CounterGoal goal);
bool addComputedGoal(ComputedGoal goal);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void printRatios() const;

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace bench

#define QUAZO_BENCH_CONCAT2(a, b) a##b
#define QUAZO_BENCH_CONCAT(a, b) QUAZO_BENCH_CONCAT2(a, b)
// BENCH_GOAL("label", {"BM_A", "BM_B"}, "BM_Baseline", 2.5);
#define BENCH_GOAL(...) \
    static const bool QUAZO_BENCH_CONCAT(benchGoal_, __LINE__) = ::bench::addGoal(::bench::Goal{__VA_ARGS__})
// BENCH_COUNTER_GOAL("label", "BM_A", "allocs", 0);
#define BENCH_COUNTER_GOAL(...)                                  \
    static const bool QUAZO_BENCH_CONCAT(benchCounterGoal_, __LINE__) = \
        ::bench::addCounterGoal(::bench::CounterGoal{__VA_ARGS__})
