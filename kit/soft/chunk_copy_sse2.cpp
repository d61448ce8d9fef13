// kit/soft/chunk_copy_sse2.cpp -- chunk copies in two 16-byte vectors, compare and select: every
// x86-64 processor.
#include "kit/soft/chunk_copy.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include "kit/soft/chunk_loop.h"

namespace soft {
namespace {

// The unnamed last argument only selects the overload by pixel size. A matching pixel becomes all
// ones across its bytes and any other all zeros, so the result works as a bit mask.
__m128i equal(__m128i a, __m128i b, uint8_t) { return _mm_cmpeq_epi8(a, b); }
__m128i equal(__m128i a, __m128i b, uint16_t) { return _mm_cmpeq_epi16(a, b); }
__m128i equal(__m128i a, __m128i b, uint32_t) { return _mm_cmpeq_epi32(a, b); }
// The cast keeps only the key's low bits, so at 8 bits a key of 0x1234 matches pixels of 0x34.
__m128i splat(uint32_t key, uint8_t) { return _mm_set1_epi8(static_cast<char>(key)); }
__m128i splat(uint32_t key, uint16_t) { return _mm_set1_epi16(static_cast<short>(key)); }
__m128i splat(uint32_t key, uint32_t) { return _mm_set1_epi32(static_cast<int>(key)); }

template <typename T>
struct Sse2Ops {
    explicit Sse2Ops(uint32_t key) : keys(splat(key, T{})) {}
    void copy(uint8_t* d, const uint8_t* s) const {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), high);
    }
    // All 32 destination bytes are read and rewritten, key pixels with the value just read, so the
    // whole chunk must lie in writable memory even where nothing changes.
    void keyed(uint8_t* d, const uint8_t* s) const {
        for (int half = 0; half < ChunkBytes; half += 16) {
            const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + half));
            const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + half));
            const __m128i keep = equal(source, keys, T{});
            // SSE2 has no blend instruction, hence the and/andnot/or: where keep is 0xFFFF the
            // destination's bits pass, where it is 0 the source's.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + half),
                             _mm_or_si128(_mm_and_si128(keep, dest), _mm_andnot_si128(keep, source)));
        }
    }
    __m128i keys;
};

constexpr ChunkCopies table = copiesOf<Sse2Ops>(ChunkPath::Sse2);

}  // namespace

const ChunkCopies* sse2ChunkCopies() { return &table; }

}  // namespace soft
#else
namespace soft {
const ChunkCopies* sse2ChunkCopies() { return nullptr; }
}  // namespace soft
#endif
