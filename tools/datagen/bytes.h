// tools/datagen/bytes.h -- little- and big-endian byte output for the file writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

using Bytes = std::vector<uint8_t>;

inline void put8(Bytes& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
inline void put16(Bytes& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
inline void put32(Bytes& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}
inline void putBe16(Bytes& out, uint32_t v) {
    put8(out, v >> 8);
    put8(out, v);
}
inline void putBe32(Bytes& out, uint32_t v) {
    putBe16(out, v >> 16);
    putBe16(out, v);
}
inline void putText(Bytes& out, const char* text) {
    for (; *text; ++text) put8(out, static_cast<uint8_t>(*text));
}
inline void patch32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes the bytes to a file; false when it cannot be written.
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace datagen
