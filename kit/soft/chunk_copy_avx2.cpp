// kit/soft/chunk_copy_avx2.cpp -- chunk copies in one 32-byte vector: compare and blend, or for
// 32-bit pixels a masked store (fast on Intel's processors, slow on AMD's before AVX-512). Built with
// -mavx2 and run only where the processor has it.
#include "kit/soft/chunk_copy.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include <immintrin.h>

#include "kit/soft/chunk_loop.h"

namespace soft {
namespace {

__m256i equal(__m256i a, __m256i b, uint8_t) { return _mm256_cmpeq_epi8(a, b); }
__m256i equal(__m256i a, __m256i b, uint16_t) { return _mm256_cmpeq_epi16(a, b); }
__m256i equal(__m256i a, __m256i b, uint32_t) { return _mm256_cmpeq_epi32(a, b); }
__m256i splat(uint32_t key, uint8_t) { return _mm256_set1_epi8(static_cast<char>(key)); }
__m256i splat(uint32_t key, uint16_t) { return _mm256_set1_epi16(static_cast<short>(key)); }
__m256i splat(uint32_t key, uint32_t) { return _mm256_set1_epi32(static_cast<int>(key)); }

__m256i load(const uint8_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }
void store(uint8_t* d, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v); }

template <typename T>
struct BlendOps {
    explicit BlendOps(uint32_t key) : keys(splat(key, T{})) {}
    void copy(uint8_t* d, const uint8_t* s) const { store(d, load(s)); }
    void keyed(uint8_t* d, const uint8_t* s) const {
        const __m256i source = load(s);
        store(d, _mm256_blendv_epi8(source, load(d), equal(source, keys, T{})));
    }
    __m256i keys;
};

// Masked stores exist for 32-bit elements only; smaller pixels blend.
template <typename T>
struct MaskedOps : BlendOps<T> {
    using BlendOps<T>::BlendOps;
};
template <>
struct MaskedOps<uint32_t> : BlendOps<uint32_t> {
    using BlendOps<uint32_t>::BlendOps;
    void keyed(uint8_t* d, const uint8_t* s) const {
        const __m256i source = load(s);
        const __m256i opaque = _mm256_xor_si256(equal(source, keys, uint32_t{}), _mm256_set1_epi32(-1));
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d), opaque, source);
    }
};

constexpr ChunkCopies blend = copiesOf<BlendOps>(ChunkPath::Avx2Blend);
constexpr ChunkCopies masked = copiesOf<MaskedOps>(ChunkPath::Avx2Masked);

}  // namespace

const ChunkCopies* avx2BlendChunkCopies() { return &blend; }
const ChunkCopies* avx2MaskedChunkCopies() { return &masked; }

}  // namespace soft
#else
namespace soft {
const ChunkCopies* avx2BlendChunkCopies() { return nullptr; }
const ChunkCopies* avx2MaskedChunkCopies() { return nullptr; }
}  // namespace soft
#endif
