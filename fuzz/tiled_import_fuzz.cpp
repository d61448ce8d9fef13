// fuzz/tiled_import_fuzz.cpp -- libFuzzer target: a Tiled map, XML or JSON, read and built into a level.
// The input is read as the map fuzz.tmx (fuzz.tmj when it does not start with '<') in the folder the
// fuzzer runs in, so the tilesets and pictures it names come from there: fuzz/run.sh lays the test
// fixtures and the project's own exports in that folder. A refusal must be one line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tools/map/tiled_import.h"
#include "tools/map/tiled_read.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// libFuzzer's own mutations, and one of its own kind one time in 16: a JSON number nested in arrays
// 2 to 16384 deep, balanced. No run of byte-wise mutations makes such a value, and deep values are
// where unbounded recursion (a message that serialises them) overflows the stack.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    if (random() % 16 != 0 || size == 0) return LLVMFuzzerMutate(data, size, maxSize);
    // A number after ':', ',' or '[', from a place picked at random.
    const size_t from = random() % size;
    size_t at = size;
    for (size_t k = 0; k < size && at == size; ++k) {
        const size_t i = (from + k) % size;
        if (i > 0 && data[i] >= '0' && data[i] <= '9' && std::strchr(":,[", data[i - 1])) at = i;
    }
    if (at == size) return LLVMFuzzerMutate(data, size, maxSize);
    size_t end = at;
    while (end < size && std::strchr("0123456789.eE+-", data[end])) ++end;
    const size_t depth = std::min<size_t>(size_t(1) << (1 + random() % 14), (maxSize - size) / 2);
    if (depth == 0) return LLVMFuzzerMutate(data, size, maxSize);
    std::string text(reinterpret_cast<const char*>(data), size);
    text.insert(end, depth, ']');
    text.insert(at, depth, '[');
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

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
