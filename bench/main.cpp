// bench/main.cpp -- names the processor and the copy routine, runs every benchmark (--copy-path=NAME
// forces a routine), then prints each goal's ratio to its baseline.
#include <benchmark/benchmark.h>

#include "app/builtin_resources.h"
#include "bench/processor.h"
#include "bench/ratios.h"

int main(int argc, char** argv) {
    // The shell's background picture is a built-in resource, as in the programs.
    registerBuiltinResources();
    if (!bench::takeCopyPathArgument(argc, argv)) return 1;
    bench::printProcessor();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
