// tests/data/data_files.h -- reading the built data files from the programs' folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/resources.h"

namespace datatest {

inline std::vector<uint8_t> fileBytes(const std::string& name) {
    std::vector<uint8_t> bytes;
    kit::readWholeFile(name, bytes);
    return bytes;
}

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace datatest
