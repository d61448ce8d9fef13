// fuzz/tiled_import_fuzz.cpp -- libFuzzer target: a Tiled map, XML or JSON, read and built into a level.
// The input is read as the map fuzz.tmx (fuzz.tmj when it does not start with '<') in the folder the
// fuzzer runs in, so the tilesets and pictures it names come from there: fuzz/run.sh lays the test
// fixtures and the project's own exports in that folder. A refusal must be one line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/map/tiled_import.h"
#include "tools/map/tiled_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t first = text.find_first_not_of(" \t\r\n");
    const bool xml = first != std::string::npos && text[first] == '<';
    try {
        const tiled::Map map = xml ? tiled::readXmlMap("fuzz.tmx", text) : tiled::readJsonMap("fuzz.tmj", std::move(text));
        // Each cell costs the same at any size: a level of 4095 x 4095 cells would only make runs slow.
        if (uint64_t(map.width) * uint64_t(map.height) <= 256 * 256) tiled::buildLevel(map, 0);
    } catch (const tiled::Error& e) {
        if (std::string(e.what()).find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
