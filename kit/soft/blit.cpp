// kit/soft/blit.cpp -- the pixel copies: memcpy rows for opaque copies, branch-free keyed rows per
// pixel size so the compiler can vectorise them, and a per-pixel reference.
#include "kit/soft/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kit/pixel_format.h"
#include "kit/soft/chunk_copy.h"

namespace soft {

uint32_t readPixel(const uint8_t* pixel, int bytesPerPixel) {
    uint32_t value = 0;
    for (int i = 0; i < bytesPerPixel; ++i) value |= static_cast<uint32_t>(pixel[i]) << (8 * i);
    return value;
}

void writePixel(uint8_t* pixel, int bytesPerPixel, uint32_t value) {
    for (int i = 0; i < bytesPerPixel; ++i) pixel[i] = static_cast<uint8_t>(value >> (8 * i));
}

namespace {

template <int Channels>
void toColourBytes(ConstPixelRows src, int width, int height, const PixelFormat& format,
                   const PaletteEntry* palette, uint8_t* out) {
    const int bytesPerPixel = format.bytesPerPixel();
    const kit::RgbUnpacker unpacker(format);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src.pixels + static_cast<ptrdiff_t>(y) * src.pitch;
        for (int x = 0; x < width; ++x, out += Channels) {
            const uint32_t value = readPixel(row + x * bytesPerPixel, bytesPerPixel);
            if (format.isPalettised()) {
                const PaletteEntry entry = palette != nullptr ? palette[value & 0xFF] : PaletteEntry{};
                out[0] = entry.red;
                out[1] = entry.green;
                out[2] = entry.blue;
            } else {
                unpacker.unpack(value, out[0], out[1], out[2]);
            }
            if (Channels == 4) out[3] = 0xFF;
        }
    }
}

// One keyed row. The restrict parameters tell the compiler the rows do not overlap, so the select
// becomes vector compares and blends, with no branch per pixel.
template <typename T>
void keyedRow(T* __restrict d, const T* __restrict s, int width, T key) {
    for (int x = 0; x < width; ++x) d[x] = s[x] == key ? d[x] : s[x];
}

// The map's cells are 16 pixels wide: a fixed width lets the compiler unroll the row completely.
template <typename T, int Width>
void keyedRowFixed(T* __restrict d, const T* __restrict s, T key) {
    for (int x = 0; x < Width; ++x) d[x] = s[x] == key ? d[x] : s[x];
}

template <typename T>
T* rowOf(PixelRows rows, int y) {
    return reinterpret_cast<T*>(rows.pixels + static_cast<ptrdiff_t>(y) * rows.pitch);
}
template <typename T>
const T* rowOf(ConstPixelRows rows, int y) {
    return reinterpret_cast<const T*>(rows.pixels + static_cast<ptrdiff_t>(y) * rows.pitch);
}

template <typename T>
void keyedRows(PixelRows dst, ConstPixelRows src, int width, int height, T key) {
    for (int y = 0; y < height; ++y) keyedRow<T>(rowOf<T>(dst, y), rowOf<T>(src, y), width, key);
}

template <typename T, int Width>
void keyedRowsFixed(PixelRows dst, ConstPixelRows src, int height, T key) {
    for (int y = 0; y < height; ++y) keyedRowFixed<T, Width>(rowOf<T>(dst, y), rowOf<T>(src, y), key);
}

// Rows of any width at 16 and 32 bits: the sprites (48, 32 and 16 pixels, clipped at the edges).
QUAZO_WIDE_VECTORS void keyedRows16bit(PixelRows dst, ConstPixelRows src, int width, int height, uint16_t key) {
    keyedRows<uint16_t>(dst, src, width, height, key);
}

QUAZO_WIDE_VECTORS void keyedRows32bit(PixelRows dst, ConstPixelRows src, int width, int height, uint32_t key) {
    keyedRows<uint32_t>(dst, src, width, height, key);
}

template <int RowBytes>
void opaqueRowsFixed(PixelRows dst, ConstPixelRows src, int height) {
    for (int y = 0; y < height; ++y)
        std::memcpy(dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch, src.pixels + static_cast<ptrdiff_t>(y) * src.pitch,
                    RowBytes);
}

void keyedRows24(PixelRows dst, ConstPixelRows src, int width, int height, uint32_t key) {
    const uint8_t k0 = static_cast<uint8_t>(key), k1 = static_cast<uint8_t>(key >> 8),
                  k2 = static_cast<uint8_t>(key >> 16);
    for (int y = 0; y < height; ++y) {
        uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
        const uint8_t* s = src.pixels + static_cast<ptrdiff_t>(y) * src.pitch;
        for (int x = 0; x < width; ++x, d += 3, s += 3) {
            if (s[0] == k0 && s[1] == k1 && s[2] == k2) continue;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

}  // namespace

void copyPixels(PixelRows dst, ConstPixelRows src, int width, int height, int bytesPerPixel, bool keyed,
                uint32_t key) {
    if (width <= 0 || height <= 0) return;
    if (width == 16) {
        switch (bytesPerPixel * (keyed ? -1 : 1)) {
            case 1: return opaqueRowsFixed<16>(dst, src, height);
            // The map's cells, by the processor's chunk copy.
            case 2: return chunkCopies().opaqueCells16(dst, src, height, 0);
            case 3: return opaqueRowsFixed<48>(dst, src, height);
            case 4: return chunkCopies().opaqueCells32(dst, src, height, 0);
            case -1: return keyedRowsFixed<uint8_t, 16>(dst, src, height, static_cast<uint8_t>(key));
            case -2: return chunkCopies().cells16(dst, src, height, key & 0xFFFFu);
            case -4: return chunkCopies().cells32(dst, src, height, key);
            default: break;
        }
    }
    if (!keyed) {
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
        // Whole rows that follow each other (the shell's background) are one block.
        if (dst.pitch == src.pitch && static_cast<size_t>(dst.pitch) == bytes) {
            std::memcpy(dst.pixels, src.pixels, bytes * static_cast<size_t>(height));
            return;
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch,
                        src.pixels + static_cast<ptrdiff_t>(y) * src.pitch, bytes);
        return;
    }
    switch (bytesPerPixel) {
        case 1: keyedRows<uint8_t>(dst, src, width, height, static_cast<uint8_t>(key)); break;
        case 2: keyedRows16bit(dst, src, width, height, static_cast<uint16_t>(key)); break;
        case 3: keyedRows24(dst, src, width, height, key); break;
        case 4: keyedRows32bit(dst, src, width, height, key); break;
        default: break;
    }
}

void referenceCopyPixels(PixelRows dst, ConstPixelRows src, int width, int height, int bytesPerPixel,
                         bool keyed, uint32_t key) {
    const uint32_t keyBits = pixelBits(key, bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* s = src.pixels + static_cast<ptrdiff_t>(y) * src.pitch + x * bytesPerPixel;
            uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch + x * bytesPerPixel;
            const uint32_t value = readPixel(s, bytesPerPixel);
            if (keyed && value == keyBits) continue;
            writePixel(d, bytesPerPixel, value);
        }
    }
}

namespace {

// One pixel row of every cell, then the next: the stores run along the target's rows, which the
// processor writes much faster than 16 short rows a cell apart (18 against 24 us a 32-bit frame).
template <int RowBytes>
inline void cellRowFixed(PixelRows dst, const ConstPixelRows* sources, int count, int height) {
    for (int y = 0; y < height; ++y) {
        uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
        for (int i = 0; i < count; ++i, d += RowBytes)
            std::memcpy(d, sources[i].pixels + static_cast<ptrdiff_t>(y) * sources[i].pitch, RowBytes);
    }
}

// A 32-bit cell row is one 64-byte store with AVX-512.
QUAZO_CELL_ROW_VECTORS void cellRow32(PixelRows dst, const ConstPixelRows* sources, int count, int height) {
    cellRowFixed<32>(dst, sources, count, height);
}
QUAZO_CELL_ROW_VECTORS void cellRow64(PixelRows dst, const ConstPixelRows* sources, int count, int height) {
    cellRowFixed<64>(dst, sources, count, height);
}

// The first and last Bytes of n bytes (Bytes <= n <= 2 * Bytes), which may overlap.
template <size_t Bytes>
[[gnu::always_inline]] inline void copyEnds(uint8_t* d, const uint8_t* s, size_t n) {
    std::memcpy(d, s, Bytes);
    std::memcpy(d + n - Bytes, s + n - Bytes, Bytes);
}

// n bytes, at most 64, as one or two fixed-size copies that may overlap: a grid's edge cells need no
// call to memcpy for each of their rows.
[[gnu::always_inline]] inline void copySmall(uint8_t* d, const uint8_t* s, size_t n) {
    if (n >= 32)
        copyEnds<32>(d, s, n);
    else if (n >= 16)
        copyEnds<16>(d, s, n);
    else if (n >= 8)
        copyEnds<8>(d, s, n);
    else if (n >= 4)
        copyEnds<4>(d, s, n);
    else if (n >= 2)
        copyEnds<2>(d, s, n);
    else if (n == 1)
        d[0] = s[0];
}

// Rows target rows of the visible part of a grid from one band of cells, starting at row y of the
// band: the first and last columns in part, the others whole. Each cell's pixels are looked up once
// for all Rows rows.
template <int RowBytes, int Rows>
[[gnu::always_inline]] inline void cellGridRows(uint8_t* out, ptrdiff_t outPitch, const uint8_t* const* table,
                                                int32_t pitch, ptrdiff_t at, const uint16_t* cells, int i0, int i1,
                                                size_t skip, size_t lastBytes) {
    if (i0 == i1) {
        const uint8_t* s = table[cells[i0]] + at + skip;
        for (int r = 0; r < Rows; ++r) copySmall(out + r * outPitch, s + r * pitch, lastBytes - skip);
        return;
    }
    // An edge cell the view shows whole goes with the others: copySmall would store its row twice.
    int i = i0;
    uint8_t* d = out;
    if (skip != 0) {
        const uint8_t* first = table[cells[i0]] + at + skip;
        for (int r = 0; r < Rows; ++r) copySmall(out + r * outPitch, first + r * pitch, RowBytes - skip);
        d += RowBytes - skip;
        ++i;
    }
    const int end = lastBytes == RowBytes ? i1 + 1 : i1;
    for (; i < end; ++i, d += RowBytes) {
        const uint8_t* s = table[cells[i]] + at;
        for (int r = 0; r < Rows; ++r) std::memcpy(d + r * outPitch, s + r * pitch, RowBytes);
    }
    if (end == i1) {
        const uint8_t* last = table[cells[i1]] + at;
        for (int r = 0; r < Rows; ++r) copySmall(d + r * outPitch, last + r * pitch, lastBytes);
    }
}

// The visible part of a grid of cells from a table of pixels, down the target two rows at a time
// where a band of cells has two left: looking each cell up once for both rows makes a 16-bit
// background 0.65x the time of one row at a time.
// Inlined into each processor's clone below, so that its copies are that processor's.
template <int RowBytes>
[[gnu::always_inline]] inline void cellGridFixed(PixelRows dst, const uint8_t* const* table, int32_t pitch, ptrdiff_t offset,
                          const uint16_t* indices, int columns, int height, int bytesPerPixel, const Rect& visible) {
    const int width = RowBytes / bytesPerPixel;
    const int i0 = visible.left / width, i1 = (visible.right - 1) / width;
    const size_t skip = static_cast<size_t>(visible.left - i0 * width) * bytesPerPixel;
    const size_t lastBytes = static_cast<size_t>(visible.right - i1 * width) * bytesPerPixel;
    int j = visible.top / height, y = visible.top - j * height;
    uint8_t* out = dst.pixels;
    for (int row = visible.top; row < visible.bottom;) {
        const uint16_t* cells = indices + static_cast<size_t>(j) * static_cast<size_t>(columns);
        const ptrdiff_t at = offset + static_cast<ptrdiff_t>(y) * pitch;
        const int step = y + 2 <= height && row + 2 <= visible.bottom ? 2 : 1;
        if (step == 2)
            cellGridRows<RowBytes, 2>(out, dst.pitch, table, pitch, at, cells, i0, i1, skip, lastBytes);
        else
            cellGridRows<RowBytes, 1>(out, dst.pitch, table, pitch, at, cells, i0, i1, skip, lastBytes);
        row += step;
        out += step * dst.pitch;
        y += step;
        if (y == height) {
            y = 0;
            ++j;
        }
    }
}

QUAZO_CELL_ROW_VECTORS void cellGrid32(PixelRows dst, const uint8_t* const* table, int32_t pitch, ptrdiff_t offset,
                                       const uint16_t* indices, int columns, int height, int bytesPerPixel,
                                       const Rect& visible) {
    cellGridFixed<32>(dst, table, pitch, offset, indices, columns, height, bytesPerPixel, visible);
}
QUAZO_CELL_ROW_VECTORS void cellGrid64(PixelRows dst, const uint8_t* const* table, int32_t pitch, ptrdiff_t offset,
                                       const uint16_t* indices, int columns, int height, int bytesPerPixel,
                                       const Rect& visible) {
    cellGridFixed<64>(dst, table, pitch, offset, indices, columns, height, bytesPerPixel, visible);
}

}  // namespace

void copyCellGrid(PixelRows dst, const uint8_t* const* table, int32_t pitch, ptrdiff_t offset, const uint16_t* indices,
                  int columns, int width, int height, int bytesPerPixel, const Rect& visible) {
    if (columns <= 0 || width <= 0 || height <= 0 || visible.isEmpty()) return;
    const int rowBytes = width * bytesPerPixel;
    // The map's 16-pixel cells at 16 and 32 bits.
    if (rowBytes == 32)
        return cellGrid32(dst, table, pitch, offset, indices, columns, height, bytesPerPixel, visible);
    if (rowBytes == 64)
        return cellGrid64(dst, table, pitch, offset, indices, columns, height, bytesPerPixel, visible);
    uint8_t* out = dst.pixels;
    for (int row = visible.top; row < visible.bottom; ++row, out += dst.pitch) {
        const int j = row / height, y = row % height;
        const uint16_t* cells = indices + static_cast<size_t>(j) * static_cast<size_t>(columns);
        uint8_t* d = out;
        for (int px = visible.left; px < visible.right;) {
            const int i = px / width, from = px % width;
            const int n = std::min(width - from, visible.right - px);
            std::memcpy(d, table[cells[i]] + offset + static_cast<ptrdiff_t>(y) * pitch + from * bytesPerPixel,
                        static_cast<size_t>(n) * static_cast<size_t>(bytesPerPixel));
            d += static_cast<ptrdiff_t>(n) * bytesPerPixel;
            px += n;
        }
    }
}

void copyCellRow(PixelRows dst, const ConstPixelRows* sources, int count, int width, int height, int bytesPerPixel) {
    if (count <= 0 || width <= 0 || height <= 0) return;
    const int rowBytes = width * bytesPerPixel;
    // The map's 16-pixel cells at 16 and 32 bits.
    if (rowBytes == 32) return cellRow32(dst, sources, count, height);
    if (rowBytes == 64) return cellRow64(dst, sources, count, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
        for (int i = 0; i < count; ++i, d += rowBytes)
            std::memcpy(d, sources[i].pixels + static_cast<ptrdiff_t>(y) * sources[i].pitch, static_cast<size_t>(rowBytes));
    }
}

void referenceCopyCellRow(PixelRows dst, const ConstPixelRows* sources, int count, int width, int height,
                          int bytesPerPixel) {
    for (int i = 0; i < count; ++i)
        referenceCopyPixels({dst.pixels + static_cast<ptrdiff_t>(i) * width * bytesPerPixel, dst.pitch}, sources[i], width,
                            height, bytesPerPixel, false, 0);
}

namespace {
template <typename T>
void fillRows(PixelRows dst, int width, int height, T value) {
    for (int y = 0; y < height; ++y) {
        T* d = reinterpret_cast<T*>(dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch);
        for (int x = 0; x < width; ++x) d[x] = value;
    }
}
}  // namespace

void fillPixels(PixelRows dst, int width, int height, int bytesPerPixel, uint32_t value) {
    if (width <= 0 || height <= 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    // A value whose bytes are all alike (the shell's clear with 0 every frame) is a memset, and one
    // memset over the whole area when the rows follow each other.
    const uint32_t low = value & 0xFFu;
    const uint32_t repeated = low * 0x01010101u;
    const uint32_t mask = bytesPerPixel >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytesPerPixel)) - 1u;
    if ((value & mask) == (repeated & mask)) {
        if (dst.pitch == static_cast<int32_t>(rowBytes)) {
            std::memset(dst.pixels, static_cast<int>(low), rowBytes * static_cast<size_t>(height));
        } else {
            for (int y = 0; y < height; ++y)
                std::memset(dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch, static_cast<int>(low), rowBytes);
        }
        return;
    }
    switch (bytesPerPixel) {
        case 2: fillRows<uint16_t>(dst, width, height, static_cast<uint16_t>(value)); break;
        case 4: fillRows<uint32_t>(dst, width, height, value); break;
        default:
            for (int y = 0; y < height; ++y) {
                uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
                for (int x = 0; x < width; ++x) writePixel(d + x * bytesPerPixel, bytesPerPixel, value);
            }
            break;
    }
}

void pixelsToColourBytes(ConstPixelRows src, int width, int height, const PixelFormat& format,
                         const PaletteEntry* palette, int channels, uint8_t* out) {
    if (channels == 4) {
        toColourBytes<4>(src, width, height, format, palette, out);
    } else {
        toColourBytes<3>(src, width, height, format, palette, out);
    }
}

}  // namespace soft
