// bench/processor.cpp -- the processor's name and features as the first lines of quazo-bench.
#include "bench/processor.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "kit/soft/chunk_copy.h"

namespace bench {

namespace {

// Returns the text of the first line that starts with "model name", skipping the colon and the
// space after it. If the file can't be opened or has no such line, the result is "unknown".
std::string cpuinfoModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

}  // namespace

// Applies each copy-path option and removes it from argv in place, so that the benchmark library,
// which main lets reject unknown arguments, doesn't see it. With one option among two arguments,
// argc goes from 3 to 2. A bad name doesn't end the loop: the rest are still handled, and the
// result is false.
bool takeCopyPathArgument(int& argc, char** argv) {
    const char* const prefix = "--copy-path=";
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        const char* name = argv[i] + std::strlen(prefix);
        soft::ChunkPath path = soft::ChunkPath::Plain;
        if (!soft::chunkPathFromName(name, path)) {
            std::fprintf(stderr, "quazo-bench: no copy path is called '%s'\n", name);
            ok = false;
        } else if (!soft::useChunkPath(path)) {
            std::fprintf(stderr, "quazo-bench: this processor or build has no %s path\n", name);
            ok = false;
        }
    }
    argc = kept;
    // argc can only have shrunk or stayed, so this slot is within the array, and the list ends in
    // null again as C programs expect.
    argv[argc] = nullptr;
    return ok;
}

void printProcessor() {
    std::string vendor = "unknown";
    unsigned family = 0, model = 0;
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        // Twelve characters and a terminating zero. Leaf 0 returns the vendor text in the register
        // order b, d, c, so the copies must keep that order.
        char name[13] = {};
        std::memcpy(name, &b, 4);
        std::memcpy(name + 4, &d, 4);
        std::memcpy(name + 8, &c, 4);
        vendor = name;
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        // The extended family is added only when the base family is 0xF: 0x00800F12 gives 0xF + 8
        // = 0x17.
        family = ((a >> 8) & 0xF) + ((a >> 8 & 0xF) == 0xF ? (a >> 20) & 0xFF : 0);
        // From family 6 up, the extended model becomes the high digit: 0x000906EA gives model
        // 0x9E.
        model = ((a >> 4) & 0xF) | (((a >> 8 & 0xF) >= 0x6 ? (a >> 16) & 0xF : 0) << 4);
    }
    std::string features;
    struct Feature {
        const char* name;
        bool present;
    };
    __builtin_cpu_init();
    const Feature all[] = {{"sse2", __builtin_cpu_supports("sse2") != 0},
                           {"sse4.2", __builtin_cpu_supports("sse4.2") != 0},
                           {"avx2", __builtin_cpu_supports("avx2") != 0},
                           {"avx512f", __builtin_cpu_supports("avx512f") != 0},
                           {"avx512bw", __builtin_cpu_supports("avx512bw") != 0},
                           {"avx512vl", __builtin_cpu_supports("avx512vl") != 0}};
    for (const Feature& f : all)
        if (f.present) features += std::string(features.empty() ? "" : " ") + f.name;
#else
    std::string features = "none checked";
#endif
    std::printf("processor: %s (%s, family 0x%X model 0x%X)\n", cpuinfoModel().c_str(), vendor.c_str(), family, model);
    std::printf("features: %s\n", features.c_str());
    std::string paths;
    for (soft::ChunkPath path : soft::AllChunkPaths)
        if (soft::chunkPathAvailable(path)) paths += std::string(paths.empty() ? "" : ", ") + soft::chunkPathName(path);
    // The first two names differ when an option has forced a path, so this must run after
    // takeCopyPathArgument.
    std::printf("copy routine: %s (chosen for this processor: %s; available: %s)\n",
                soft::chunkPathName(soft::chunkPath()), soft::chunkPathName(soft::bestChunkPath()), paths.c_str());
    // Pushes these lines out before the benchmarks start, even when stdout is a pipe and buffered.
    std::fflush(stdout);
}

}  // namespace bench
