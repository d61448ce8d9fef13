// tools/datagen/image.h -- an 8-bit indexed picture and the few drawing operations the art needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datagen {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row by row from the top

    Image() = default;
    Image(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t at(int x, int y) const { return contains(x, y) ? pixels[size_t(y) * width + x] : 0; }
    void set(int x, int y, uint8_t value) {
        if (contains(x, y)) pixels[size_t(y) * width + x] = value;
    }
    // Copies src to (x, y); with keyed, index 0 of src leaves this picture as it was.
    void paste(const Image& src, int x, int y, bool keyed = true);
    // Dark outline on every transparent pixel next to a drawn one (4-neighbourhood).
    void outline(uint8_t color);
};

// Integer nearest-neighbour enlargement, for the pictures in docs/.
Image scaled(const Image& src, int factor);

}  // namespace datagen
