// kit/soft/chunk_loop.h -- the walk over a plan's chunks and over a block's 16-pixel rows, written
// once for every copy path. Included only by the chunk_copy_*.cpp files, each built for its own
// processor: everything here has internal linkage, so no routine built with wider instructions can
// stand in for one of the baseline at link time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kit/soft/chunk_copy.h"

namespace soft {
namespace {

// Ops<T>(key) copies one chunk of ChunkBytes: copy() all of it, keyed() all but the key pixels.
template <template <typename> class Ops, typename T>
void chunkLoop(PixelRows dst, const uint8_t* cell, int32_t pitch, const uint16_t* chunk, size_t count,
               uint32_t key) {
    constexpr int Shift = sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : 2;
    const Ops<T> ops(key);
    for (size_t i = 0; i < count; ++i, chunk += 2) {
        const ptrdiff_t row = chunk[0];
        const ptrdiff_t x = static_cast<ptrdiff_t>(chunk[1] & ChunkX) << Shift;
        uint8_t* d = dst.pixels + row * dst.pitch + x;
        const uint8_t* s = cell + row * pitch + x;
        if (chunk[1] & ChunkOpaque)
            ops.copy(d, s);
        else
            ops.keyed(d, s);
    }
}

// A block's rows are 16 pixels: one chunk at 16 bits, two at 32.
template <template <typename> class Ops, typename T>
void cellLoop(PixelRows dst, ConstPixelRows src, int height, uint32_t key) {
    constexpr int RowBytes = 16 * static_cast<int>(sizeof(T));
    const Ops<T> ops(key);
    for (int y = 0; y < height; ++y) {
        uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
        const uint8_t* s = src.pixels + static_cast<ptrdiff_t>(y) * src.pitch;
        for (int at = 0; at < RowBytes; at += ChunkBytes) ops.keyed(d + at, s + at);
    }
}

template <template <typename> class Ops, typename T>
void opaqueCellLoop(PixelRows dst, ConstPixelRows src, int height, uint32_t) {
    constexpr int RowBytes = 16 * static_cast<int>(sizeof(T));
    const Ops<T> ops(0);
    for (int y = 0; y < height; ++y) {
        uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
        const uint8_t* s = src.pixels + static_cast<ptrdiff_t>(y) * src.pitch;
        for (int at = 0; at < RowBytes; at += ChunkBytes) ops.copy(d + at, s + at);
    }
}

// constexpr, so each table is in the program's data: a table filled at load would run code built for
// its processor on every processor (the compiler fills a 64-byte table with AVX stores).
template <template <typename> class Ops>
constexpr ChunkCopies copiesOf(ChunkPath path) {
    return ChunkCopies{path,
                       &chunkLoop<Ops, uint8_t>,
                       &chunkLoop<Ops, uint16_t>,
                       &chunkLoop<Ops, uint32_t>,
                       &cellLoop<Ops, uint16_t>,
                       &cellLoop<Ops, uint32_t>,
                       &opaqueCellLoop<Ops, uint16_t>,
                       &opaqueCellLoop<Ops, uint32_t>};
}

}  // namespace
}  // namespace soft
