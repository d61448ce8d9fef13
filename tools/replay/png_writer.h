// tools/replay/png_writer.h -- writes an RGB picture as a PNG file (zlib for the compression).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

// rgb holds width * height * 3 bytes, rows from the top. False when the picture does not match its
// size or the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace replay
