// tests/support/bmp_file.h -- small BMP files made in memory, for tests and benchmarks that need a
// picture the kit reads back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/types.h"

namespace testsupport {

inline void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP with a 40-byte info header. `pixels` holds the stored pixel data as it goes in the file
// (already row-padded or run-length coded); height < 0 makes it top-down.
inline std::vector<uint8_t> makeBmp(int width, int height, int bitsPerPixel, const std::vector<PaletteEntry>& colors,
                                    const std::vector<uint8_t>& pixels, uint32_t compression = 0) {
    const size_t tableBytes = colors.size() * 4;
    const size_t offset = 14 + 40 + tableBytes;
    std::vector<uint8_t> out(offset + pixels.size(), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, static_cast<uint32_t>(offset));
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(width));
    put32(out, 22, static_cast<uint32_t>(height));
    put16(out, 26, 1);
    put16(out, 28, static_cast<uint32_t>(bitsPerPixel));
    put32(out, 30, compression);
    put32(out, 34, static_cast<uint32_t>(pixels.size()));
    put32(out, 46, static_cast<uint32_t>(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
        out[54 + i * 4] = colors[i].blue;
        out[54 + i * 4 + 1] = colors[i].green;
        out[54 + i * 4 + 2] = colors[i].red;
    }
    std::copy(pixels.begin(), pixels.end(), out.begin() + static_cast<ptrdiff_t>(offset));
    return out;
}

// An uncompressed 8-bit BMP from top-down rows of indices (width * height), stored bottom-up.
inline std::vector<uint8_t> makeBmp8(int width, int height, const std::vector<PaletteEntry>& colors,
                                     const std::vector<uint8_t>& indices) {
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    std::vector<uint8_t> pixels(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x)] =
                indices[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    return makeBmp(width, height, 8, colors, pixels);
}

// An uncompressed 24-bit BMP from top-down rows of red, green, blue triplets.
inline std::vector<uint8_t> makeBmp24(int width, int height, const std::vector<uint8_t>& rgb) {
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> pixels(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3 + static_cast<size_t>(2 - c)] =
                    rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)];
    return makeBmp(width, height, 24, {}, pixels);
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace testsupport
