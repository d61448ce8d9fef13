// kit/soft/chunk_copy.h -- the keyed copies of whole chunks (a sheet frame's plan) and the keyed and
// opaque copies of the map's 16-pixel cell rows, one routine per kind of processor, chosen once for the processor that runs them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/soft/blit.h"

namespace soft {

// The bytes one chunk copies: one 32-byte vector, or two 16-byte ones.
constexpr int ChunkBytes = 32;
// A wide chunk is one 64-byte vector, on the paths that have them: a 48-pixel sprite row at 16 bits
// is two keyed stores rather than three.
constexpr int WideChunkBytes = 64;

// A chunk is a pair (row, x) from a frame's top-left pixel; x holds the column and, in the top bit,
// whether all its pixels are opaque (a plain copy that never reads the destination).
constexpr uint16_t ChunkOpaque = 0x8000;
constexpr uint16_t ChunkX = 0x7FFF;

// The ways of copying. Plain is the pixel-at-a-time one every other is tested against; the blends
// read the destination and select, the masked ones store only the opaque pixels. On processors with
// AVX2 but no AVX-512 a masked store of 32-bit pixels is fast on Intel's and slow on AMD's (Zen 1 to
// 3), so those take the blend.
enum class ChunkPath { Plain, Sse2, Avx2Blend, Avx2Masked, Avx512, WasmSimd };
constexpr ChunkPath AllChunkPaths[] = {ChunkPath::Plain,      ChunkPath::Sse2,   ChunkPath::Avx2Blend,
                                       ChunkPath::Avx2Masked, ChunkPath::Avx512, ChunkPath::WasmSimd};

// "plain", "sse2", "avx2-blend", "avx2-masked", "avx512", "wasm-simd".
const char* chunkPathName(ChunkPath path);
// False for a name that is none of those.
bool chunkPathFromName(const char* name, ChunkPath& path);

// Built into this program and run by this processor.
bool chunkPathAvailable(ChunkPath path);
// The one chosen for this processor by its features and vendor.
ChunkPath bestChunkPath();

// The path in use: the environment's QUAZO_COPY_PATH where it names an available one (benchmarks
// and tests force each path so), else bestChunkPath(). A name that cannot be used is said once on
// standard error and the best path is used.
ChunkPath chunkPath();
// Uses the path from now on; false, and nothing changes, where it is not available.
bool useChunkPath(ChunkPath path);

// count chunks of a frame from cell (its top-left pixel, rows pitch bytes apart) to dst (the
// destination of that pixel); source pixels equal to key leave the destination as it was.
using ChunkListCopy = void (*)(PixelRows dst, const uint8_t* cell, int32_t pitch, const uint16_t* chunk,
                               size_t count, uint32_t key);
// height rows of 16 pixels from src to dst (a map block's row), keyed or opaque (key unused).
using CellRowsCopy = void (*)(PixelRows dst, ConstPixelRows src, int height, uint32_t key);

// One path's routines by pixel size: chunks of 8-, 16- and 32-bit pixels, keyed and opaque cell rows
// of 16 and 32, and wide chunks (null where the path has none).
struct ChunkCopies {
    ChunkPath path;
    ChunkListCopy chunks8;
    ChunkListCopy chunks16;
    ChunkListCopy chunks32;
    CellRowsCopy cells16;
    CellRowsCopy cells32;
    CellRowsCopy opaqueCells16;
    CellRowsCopy opaqueCells32;
    ChunkListCopy wideChunks8 = nullptr;
    ChunkListCopy wideChunks16 = nullptr;
    ChunkListCopy wideChunks32 = nullptr;
};

// The routines of the path in use.
const ChunkCopies& chunkCopies();

// Each path's table, or null where this build has none (chunk_copy_*.cpp).
const ChunkCopies* plainChunkCopies();
const ChunkCopies* sse2ChunkCopies();
const ChunkCopies* avx2BlendChunkCopies();
const ChunkCopies* avx2MaskedChunkCopies();
const ChunkCopies* avx512ChunkCopies();
const ChunkCopies* wasmChunkCopies();

}  // namespace soft
