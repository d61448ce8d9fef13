// bench/allocations.h -- a count of every operator new in the benchmark program, so a benchmark can
// say how many allocations one iteration makes.
#pragma once

#include <cstdint>

namespace bench {

// Allocations since the program started.
uint64_t allocationCount();

// Counts the allocations of the timed loop that follows; report() stores them per iteration in the
// benchmark's "allocs" counter.
class AllocationCounter {
public:
    AllocationCounter() : start_(allocationCount()) {}
    template <typename State>
    void report(State& state) const {
        const double made = static_cast<double>(allocationCount() - start_);
        state.counters["allocs"] = state.iterations() > 0 ? made / static_cast<double>(state.iterations()) : 0;
    }

private:
    uint64_t start_;
};

}  // namespace bench
