// bench/ratios.cpp -- collects each benchmark's time per iteration and prints the goals' ratios.
#include "bench/ratios.h"

#include <cstdio>

namespace bench {

namespace {
std::vector<Goal>& goals() {
    static std::vector<Goal> all;
    return all;
}
}  // namespace

bool addGoal(Goal goal) {
    goals().push_back(std::move(goal));
    return true;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred || run.iterations == 0) continue;
        // Repetitions and aggregates: keep the plain runs (the last one wins) and the median.
        const std::string name = run.run_name.str();
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
        seconds_[name] = run.GetAdjustedRealTime() /
                         benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

void RatioReporter::printRatios() const {
    if (goals().empty()) return;
    std::printf("\n%-60s %10s %8s  %s\n", "goal", "ratio", "limit", "verdict");
    for (const Goal& goal : goals()) {
        double measured = 0;
        bool complete = true;
        for (const std::string& name : goal.measured) {
            auto found = seconds_.find(name);
            if (found == seconds_.end()) {
                complete = false;
                break;
            }
            measured += found->second;
        }
        auto base = seconds_.find(goal.baseline);
        if (!complete || base == seconds_.end() || base->second <= 0) {
            std::printf("%-60s %10s %8.2f  not run\n", goal.label.c_str(), "-", goal.limit);
            continue;
        }
        const double ratio = measured / base->second;
        const char* verdict = goal.limit <= 0 ? "reported" : ratio <= goal.limit ? "met" : "MISSED";
        std::printf("%-60s %10.2f %8.2f  %s\n", goal.label.c_str(), ratio, goal.limit, verdict);
    }
}

}  // namespace bench
