// tools/datagen/image.cpp -- the indexed picture's drawing operations.
#include "tools/datagen/image.h"

namespace datagen {

void Image::paste(const Image& src, int x, int y, bool keyed) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) {
            const uint8_t v = src.at(i, j);
            if (!keyed || v != 0) set(x + i, y + j, v);
        }
}

void Image::outline(uint8_t color) {
    const Image before = *this;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (before.at(x, y) != 0) continue;
            if (before.at(x - 1, y) || before.at(x + 1, y) || before.at(x, y - 1) || before.at(x, y + 1))
                set(x, y, color);
        }
}

Image scaled(const Image& src, int factor) {
    Image out(src.width * factor, src.height * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.set(x, y, src.at(x / factor, y / factor));
    return out;
}

}  // namespace datagen
