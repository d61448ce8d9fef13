// kit/soft/blit.h -- the pixel copies behind blitFast and clear: fast paths per pixel size and the
// plain reference they are tested against; and pixels of any format as colour bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/types.h"

// Functions built for several processors (AVX-512, AVX2, the baseline), one picked once at load time.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define QUAZO_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#define QUAZO_CELL_ROW_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QUAZO_WIDE_VECTORS
#define QUAZO_CELL_ROW_VECTORS
#endif

namespace soft {

// A block of pixels in memory: rows `pitch` bytes apart.
struct PixelRows {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
};
struct ConstPixelRows {
    const uint8_t* pixels = nullptr;
    int32_t pitch = 0;
};

// width x height pixels of bytesPerPixel (1 to 4) from src to dst; with keyed, source pixels equal
// to key leave dst as it was. The blocks must not overlap.
void copyPixels(PixelRows dst, ConstPixelRows src, int width, int height, int bytesPerPixel, bool keyed,
                uint32_t key);

// The same copy one pixel at a time, obviously right and slow.
void referenceCopyPixels(PixelRows dst, ConstPixelRows src, int width, int height, int bytesPerPixel,
                         bool keyed, uint32_t key);

// The most cells one row copy takes: the map hands over rows of up to 64, and the copy zeroes a
// table of this many entries on each call (256 cost the layers a twentieth of their time).
constexpr int MaxRowCells = 64;

// count cells of width x height pixels, cell i from sources[i], side by side from dst, opaque; the
// target is written one pixel row at a time across all the cells. The blocks must not overlap.
void copyCellRow(PixelRows dst, const ConstPixelRows* sources, int count, int width, int height, int bytesPerPixel);

// The same, cell after cell through referenceCopyPixels.
void referenceCopyCellRow(PixelRows dst, const ConstPixelRows* sources, int count, int width, int height,
                          int bytesPerPixel);

// The pixels `visible` of a grid of cells, opaque: cell (i, j) covers [i * width, (i + 1) * width) x
// [j * height, (j + 1) * height) of the grid and shows the pixels at table[indices[j * columns + i]] +
// offset, rows `pitch` bytes apart; dst is where visible's top-left pixel goes. Written two target rows
// at a time across the cells. The blocks must not overlap.
void copyCellGrid(PixelRows dst, const uint8_t* const* table, int32_t pitch, ptrdiff_t offset, const uint16_t* indices,
                  int columns, int width, int height, int bytesPerPixel, const Rect& visible);

// Fills width x height pixels with value.
void fillPixels(PixelRows dst, int width, int height, int bytesPerPixel, uint32_t value);

// A value cut to the low bytes one pixel of that size holds: what a key compares against.
inline uint32_t pixelBits(uint32_t value, int bytesPerPixel) {
    return bytesPerPixel >= 4 ? value : value & ((1u << (8 * bytesPerPixel)) - 1u);
}

// One pixel value, low byte first.
uint32_t readPixel(const uint8_t* pixel, int bytesPerPixel);
void writePixel(uint8_t* pixel, int bytesPerPixel, uint32_t value);

// width x height pixels in a format as red, green, blue bytes (channels 3), or each followed by an
// opaque alpha (channels 4); palettised pixels go through the 256 entries, black without them. One
// pixel at a time through the format's channel layouts.
void pixelsToColourBytes(ConstPixelRows src, int width, int height, const PixelFormat& format,
                         const PaletteEntry* palette, int channels, uint8_t* out);

}  // namespace soft
