// fuzz/key_script_fuzz.cpp -- any bytes as a replay key script; what it accepts holds frames from 1,
// each span in order and with a key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/headless/replay_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<headless::KeySpan> spans;
    std::string error;
    if (!replay::parseKeyScript(std::string(reinterpret_cast<const char*>(data), size), spans, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    for (const headless::KeySpan& span : spans) {
        if (span.first < 1 || span.last < span.first || span.scanCodes.empty()) __builtin_trap();
        for (uint16_t code : span.scanCodes)
            if (code > 0xFF) __builtin_trap();
    }
    return 0;
}
