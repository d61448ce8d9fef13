// kit/soft/chunk_copy_avx512.cpp -- chunk copies in one 32-byte vector whose key pixels a mask
// register leaves out of the store, so the destination is never read. Built with AVX-512BW and VL
// and run only where the processor has them.
#include "kit/soft/chunk_copy.h"

#if defined(__x86_64__) && defined(__AVX512BW__) && defined(__AVX512VL__)
#include <immintrin.h>

#include "kit/soft/chunk_loop.h"

namespace soft {
namespace {

__m256i load(const uint8_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }

void storeOpaque(uint8_t* d, __m256i source, __m256i keys, uint8_t) {
    _mm256_mask_storeu_epi8(d, _mm256_cmpneq_epi8_mask(source, keys), source);
}
void storeOpaque(uint8_t* d, __m256i source, __m256i keys, uint16_t) {
    _mm256_mask_storeu_epi16(d, _mm256_cmpneq_epi16_mask(source, keys), source);
}
void storeOpaque(uint8_t* d, __m256i source, __m256i keys, uint32_t) {
    _mm256_mask_storeu_epi32(d, _mm256_cmpneq_epi32_mask(source, keys), source);
}
__m256i splat(uint32_t key, uint8_t) { return _mm256_set1_epi8(static_cast<char>(key)); }
__m256i splat(uint32_t key, uint16_t) { return _mm256_set1_epi16(static_cast<short>(key)); }
__m256i splat(uint32_t key, uint32_t) { return _mm256_set1_epi32(static_cast<int>(key)); }

template <typename T>
struct MaskOps {
    explicit MaskOps(uint32_t key) : keys(splat(key, T{})) {}
    void copy(uint8_t* d, const uint8_t* s) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), load(s)); }
    void keyed(uint8_t* d, const uint8_t* s) const { storeOpaque(d, load(s), keys, T{}); }
    __m256i keys;
};

void storeOpaque(uint8_t* d, __m512i source, __m512i keys, uint8_t) {
    _mm512_mask_storeu_epi8(d, _mm512_cmpneq_epi8_mask(source, keys), source);
}
void storeOpaque(uint8_t* d, __m512i source, __m512i keys, uint16_t) {
    _mm512_mask_storeu_epi16(d, _mm512_cmpneq_epi16_mask(source, keys), source);
}
void storeOpaque(uint8_t* d, __m512i source, __m512i keys, uint32_t) {
    _mm512_mask_storeu_epi32(d, _mm512_cmpneq_epi32_mask(source, keys), source);
}
__m512i splatWide(uint32_t key, uint8_t) { return _mm512_set1_epi8(static_cast<char>(key)); }
__m512i splatWide(uint32_t key, uint16_t) { return _mm512_set1_epi16(static_cast<short>(key)); }
__m512i splatWide(uint32_t key, uint32_t) { return _mm512_set1_epi32(static_cast<int>(key)); }

// A 32-bit block row is 64 bytes: one store. The background layer writes every pixel of the view so.
void opaqueCells32(PixelRows dst, ConstPixelRows src, int height, uint32_t) {
    for (int y = 0; y < height; ++y)
        _mm512_storeu_si512(dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch,
                            _mm512_loadu_si512(src.pixels + static_cast<ptrdiff_t>(y) * src.pitch));
}

// Wide chunks, one 64-byte vector each, two at a time: both are loaded before either is stored, so
// neither load waits behind the masked store just before it.
template <typename T>
void wideChunkLoop(PixelRows dst, const uint8_t* cell, int32_t pitch, const uint16_t* chunk, size_t count,
                   uint32_t key) {
    constexpr int Shift = sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : 2;
    const __m512i keys = splatWide(key, T{});
    auto put = [&](uint8_t* d, __m512i pixels, uint16_t field) {
        if (field & ChunkOpaque)
            _mm512_storeu_si512(d, pixels);
        else
            storeOpaque(d, pixels, keys, T{});
    };
    size_t i = 0;
    for (; i + 2 <= count; i += 2, chunk += 4) {
        const ptrdiff_t row0 = chunk[0], x0 = static_cast<ptrdiff_t>(chunk[1] & ChunkX) << Shift;
        const ptrdiff_t row1 = chunk[2], x1 = static_cast<ptrdiff_t>(chunk[3] & ChunkX) << Shift;
        const __m512i a = _mm512_loadu_si512(cell + row0 * pitch + x0);
        const __m512i b = _mm512_loadu_si512(cell + row1 * pitch + x1);
        put(dst.pixels + row0 * dst.pitch + x0, a, chunk[1]);
        put(dst.pixels + row1 * dst.pitch + x1, b, chunk[3]);
    }
    if (i < count) {
        const ptrdiff_t row = chunk[0], x = static_cast<ptrdiff_t>(chunk[1] & ChunkX) << Shift;
        put(dst.pixels + row * dst.pitch + x, _mm512_loadu_si512(cell + row * pitch + x), chunk[1]);
    }
}

constexpr ChunkCopies makeTable() {
    ChunkCopies copies = copiesOf<MaskOps>(ChunkPath::Avx512);
    copies.opaqueCells32 = &opaqueCells32;
    copies.wideChunks8 = &wideChunkLoop<uint8_t>;
    copies.wideChunks16 = &wideChunkLoop<uint16_t>;
    copies.wideChunks32 = &wideChunkLoop<uint32_t>;
    return copies;
}

constexpr ChunkCopies table = makeTable();

}  // namespace

const ChunkCopies* avx512ChunkCopies() { return &table; }

}  // namespace soft
#else
namespace soft {
const ChunkCopies* avx512ChunkCopies() { return nullptr; }
}  // namespace soft
#endif
