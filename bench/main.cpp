// bench/main.cpp -- runs every benchmark, then prints each goal's ratio to its baseline.
#include <benchmark/benchmark.h>

#include "bench/ratios.h"
#include "app/builtin_resources.h"

int main(int argc, char** argv) {
    // The shell's background picture is a built-in resource, as in the programs.
    registerBuiltinResources();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
