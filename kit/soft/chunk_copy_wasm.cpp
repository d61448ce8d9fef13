// kit/soft/chunk_copy_wasm.cpp -- chunk copies in two of WebAssembly's 128-bit vectors, compare and
// bit select: the browser build (-msimd128).
#include "kit/soft/chunk_copy.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include "kit/soft/chunk_loop.h"

namespace soft {
namespace {

v128_t equal(v128_t a, v128_t b, uint8_t) { return wasm_i8x16_eq(a, b); }
v128_t equal(v128_t a, v128_t b, uint16_t) { return wasm_i16x8_eq(a, b); }
v128_t equal(v128_t a, v128_t b, uint32_t) { return wasm_i32x4_eq(a, b); }
v128_t splat(uint32_t key, uint8_t) { return wasm_i8x16_splat(static_cast<int8_t>(key)); }
v128_t splat(uint32_t key, uint16_t) { return wasm_i16x8_splat(static_cast<int16_t>(key)); }
v128_t splat(uint32_t key, uint32_t) { return wasm_i32x4_splat(static_cast<int32_t>(key)); }

template <typename T>
struct WasmOps {
    explicit WasmOps(uint32_t key) : keys(splat(key, T{})) {}
    void copy(uint8_t* d, const uint8_t* s) const {
        const v128_t low = wasm_v128_load(s);
        const v128_t high = wasm_v128_load(s + 16);
        wasm_v128_store(d, low);
        wasm_v128_store(d + 16, high);
    }
    void keyed(uint8_t* d, const uint8_t* s) const {
        for (int half = 0; half < ChunkBytes; half += 16) {
            const v128_t source = wasm_v128_load(s + half);
            const v128_t dest = wasm_v128_load(d + half);
            // bitselect takes its first operand where the mask is set: the destination on key pixels.
            wasm_v128_store(d + half, wasm_v128_bitselect(dest, source, equal(source, keys, T{})));
        }
    }
    v128_t keys;
};

constexpr ChunkCopies table = copiesOf<WasmOps>(ChunkPath::WasmSimd);

}  // namespace

const ChunkCopies* wasmChunkCopies() { return &table; }

}  // namespace soft
#else
namespace soft {
const ChunkCopies* wasmChunkCopies() { return nullptr; }
}  // namespace soft
#endif
