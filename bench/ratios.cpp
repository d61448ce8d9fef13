// bench/ratios.cpp -- collects each benchmark's time per iteration and prints the goals' ratios.
#include "bench/ratios.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {

namespace {
// The three registries are function-local statics so that each exists from its first use: goals
// are added by static initialisers in other source files, whose order against globals here is not
// fixed.
std::vector<Goal>& goals() {
    static std::vector<Goal> all;
    return all;
}
std::vector<CounterGoal>& counterGoals() {
    static std::vector<CounterGoal> all;
    return all;
}
std::vector<ComputedGoal>& computedGoals() {
    static std::vector<ComputedGoal> all;
    return all;
}
}  // namespace

// Only the difference of two readings taken on the same thread means anything; time spent asleep
// or waiting for a core is not in it.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// nth_element only partly sorts, which is enough to place the middle value. An even count gives
// the upper of the two middle values, not their mean: {4, 1, 3, 2} has middle index 2 and answers
// 3.
double medianOf(std::vector<double>& values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The constant true lets BENCH_GOAL run this as the initialiser of a static bool.
bool addGoal(Goal goal) {
    goals().push_back(std::move(goal));
    return true;
}

bool addComputedGoal(ComputedGoal goal) {
    computedGoals().push_back(std::move(goal));
    return true;
}

bool addCounterGoal(CounterGoal goal) {
    counterGoals().push_back(std::move(goal));
    return true;
}

// Results are keyed by the run name without the aggregate's suffix, so a median, reported after
// its repetitions, replaces their figure. Times are brought to seconds whatever unit a benchmark
// prints in: 250 us is stored as 0.00025.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred || run.iterations == 0) continue;
        // Repetitions and aggregates: keep the plain runs (the last one wins) and the median.
        const std::string name = run.run_name.str();
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
        // CPU time: on a machine shared with other builds, the time spent waiting for a core is not ours.
        seconds_[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& counter : run.counters) counters_[name][counter.first] = counter.second.value;
    }
}

void RatioReporter::printRatios() const {
    if (goals().empty()) return;
    std::printf("\n%-72s %8s %8s  %-9s %s\n", "goal", "ratio", "limit", "verdict", "against");
    for (const Goal& goal : goals()) {
        double measured = 0;
        bool complete = true;
        // One missing time voids the whole goal, since a partial sum would make the ratio look
        // better than it is.
        for (const std::string& name : goal.measured) {
            auto found = seconds_.find(name);
            if (found == seconds_.end()) {
                complete = false;
                break;
            }
            measured += found->second;
        }
        // The fastest yardstick that ran.
        std::string against;
        double base = 0;
        std::vector<std::string> yardsticks{goal.baseline};
        yardsticks.insert(yardsticks.end(), goal.orFastestOf.begin(), goal.orFastestOf.end());
        for (const std::string& name : yardsticks) {
            auto found = seconds_.find(name);
            // Skipping times of zero or less keeps the division below sound.
            if (found == seconds_.end() || found->second <= 0) continue;
            if (against.empty() || found->second < base) {
                against = name;
                base = found->second;
            }
        }
        if (!complete || against.empty()) {
            std::printf("%-72s %8s %8.2f  not run\n", goal.label.c_str(), "-", goal.limit);
            continue;
        }
        // With measured times of 2 ms and 1 ms and yardsticks of 5 ms and 4 ms, the ratio is 3 / 4
        // = 0.75: met at a limit of 0.75, missed at 0.6.
        const double ratio = measured / base;
        const char* verdict = goal.limit <= 0 ? "reported" : ratio <= goal.limit ? "met" : "MISSED";
        std::printf("%-72s %8.2f %8.2f  %-9s %s\n", goal.label.c_str(), ratio, goal.limit, verdict,
                    against.c_str());
    }
    for (const ComputedGoal& goal : computedGoals()) {
        const double figure = goal.figure(seconds_);
        if (figure < 0) {
            std::printf("%-72s %8s %8.2f  not run\n", goal.label.c_str(), "-", goal.limit);
            continue;
        }
        std::printf("%-72s %8.2f %8.2f  %-9s %s\n", goal.label.c_str(), figure, goal.limit,
                    goal.limit <= 0 ? "reported" : figure <= goal.limit ? "met" : "MISSED", goal.against.c_str());
    }
    for (const CounterGoal& goal : counterGoals()) {
        auto run = counters_.find(goal.benchmark);
        // The empty iterator is a mere placeholder: when the benchmark has no entry, the first
        // half of the next test decides and the placeholder is never compared.
        auto value = run == counters_.end() ? decltype(run->second)::const_iterator{} : run->second.find(goal.counter);
        if (run == counters_.end() || value == run->second.end()) {
            std::printf("%-72s %8s %8.2f  not run\n", goal.label.c_str(), "-", goal.limit);
            continue;
        }
        // Zero is a real limit here, as for a loop that must not allocate, so only a negative one
        // means report only, unlike the time goals above.
        const char* verdict = goal.limit < 0 ? "reported" : value->second <= goal.limit ? "met" : "MISSED";
        std::printf("%-72s %8.2f %8.2f  %-9s %s\n", goal.label.c_str(), value->second, goal.limit, verdict,
                    (goal.what.empty() ? goal.counter + " per iteration" : goal.what).c_str());
    }
}

}  // namespace bench
