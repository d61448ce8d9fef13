// kit/bytes.h -- integers read from file bytes in a fixed byte order, whatever the host's.
#pragma once

#include <cstdint>

namespace kit {

// The caller has checked that the bytes are there; nothing here looks at a length.
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Two's complement fields, as the map's cells and references are stored.
inline int16_t leInt16(const uint8_t* p) { return static_cast<int16_t>(le16(p)); }
inline int32_t leInt32(const uint8_t* p) { return static_cast<int32_t>(le32(p)); }

}  // namespace kit
