// bench/baseline.h -- the yardsticks every speed goal is measured against in the same run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

// Called through a pointer so the compiler cannot see through the copy and drop it.
using CopyFunction = void* (*)(void*, const void*, size_t);
extern CopyFunction volatile copyRow;

// One 640 x 480 frame copied row by row.
struct FrameCopy {
    explicit FrameCopy(int bytesPerPixel, int width = 640, int height = 480)
        : pitch(static_cast<size_t>(width) * bytesPerPixel),
          rows(height),
          source(pitch * rows, 0x5A),
          dest(pitch * rows, 0) {}

    void run() {
        CopyFunction copy = copyRow;
        for (size_t row = 0; row < rows; ++row) copy(&dest[row * pitch], &source[row * pitch], pitch);
    }

    size_t pitch;
    size_t rows;
    std::vector<uint8_t> source;
    std::vector<uint8_t> dest;
};

// The same pixel bytes as a layer draw moves: 41 x 31 tiles of 16 x 16 pixels over a 640 x 480 view
// at a scroll that is not a multiple of 16, each tile copied row by row and clipped at the view's
// edges, from a tile of its own.
struct TileCopy {
    TileCopy(int bytesPerPixel, int scrollX = 5, int scrollY = 7, int width = 640, int height = 480);
    void run();

    int bytesPerPixel;
    int width;
    int height;
    int offsetX;
    int offsetY;
    std::vector<uint8_t> tiles;  // 64 tiles of 16 x 16 pixels
    std::vector<uint8_t> dest;
};

}  // namespace bench
