// tools/map/png_file.h -- writes 8-bit RGB pictures as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width * height * 3 bytes, rows from the top. False when the file cannot be written.
bool writePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
