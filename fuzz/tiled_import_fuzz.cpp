// fuzz/tiled_import_fuzz.cpp -- libFuzzer target: a Tiled map, XML or JSON, read and built into a level.
// The input is read as the map fuzz.tmx (fuzz.tmj when it does not start with '<') in the folder the
// fuzzer runs in, so the tilesets and pictures it names come from there: fuzz/run.sh lays the test
// fixtures and the project's own exports in that folder. A refusal must be one line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tools/map/tiled_import.h"
#include "tools/map/tiled_read.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Where a number starts at or after a place picked at random (wrapping round), or size for none.
size_t numberAt(const uint8_t* data, size_t size, size_t from, bool afterJsonPunctuation) {
    for (size_t k = 0; k < size; ++k) {
        const size_t i = (from + k) % size;
        if (data[i] < '0' || data[i] > '9' || i == 0) continue;
        if (afterJsonPunctuation ? std::strchr(":,[", data[i - 1]) != nullptr : (data[i - 1] < '0' || data[i - 1] > '9')) return i;
    }
    return size;
}

size_t numberEnd(const uint8_t* data, size_t size, size_t at) {
    while (at < size && std::strchr("0123456789.eE+-", data[at])) ++at;
    return at;
}

size_t replace(uint8_t* data, size_t size, size_t maxSize, size_t at, size_t end, const std::string& with) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.replace(at, end - at, with);
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

}  // namespace

// libFuzzer's own mutations, and one time in 8 one of two of the target's own, which no run of
// byte-wise mutations makes: a number in the text (an attribute, a CSV cell, a JSON value) becomes a
// power of two or one less, up to 2^32, where sizes and places that multiply leave their type; or a
// JSON number is nested in arrays 2 to 16384 deep, balanced, where recursion (a message that
// serialises the value) overflows the stack.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    if (random() % 8 != 0 || size == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const bool nest = random() % 2 == 0;
    const size_t at = numberAt(data, size, random() % size, nest);
    if (at == size) return LLVMFuzzerMutate(data, size, maxSize);
    const size_t end = numberEnd(data, size, at);
    if (!nest) {
        const uint64_t power = uint64_t(1) << (random() % 33);
        return replace(data, size, maxSize, at, end, std::to_string(random() % 2 ? power : power - 1));
    }
    const size_t depth = std::min<size_t>(size_t(1) << (1 + random() % 14), (maxSize - std::min(maxSize, size)) / 2);
    if (depth == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::string number(reinterpret_cast<const char*>(data) + at, end - at);
    return replace(data, size, maxSize, at, end, std::string(depth, '[') + number + std::string(depth, ']'));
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
