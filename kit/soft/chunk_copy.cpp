// kit/soft/chunk_copy.cpp -- the choice of the chunk copy for the processor, the QUAZO_COPY_PATH
// override, and the plain pixel-at-a-time path every other is tested against.
#include "kit/soft/chunk_copy.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/report.h"
#include "kit/soft/chunk_loop.h"

namespace soft {

namespace {

// The plain operations on one chunk for pixels of type T. The constructor cuts the key to T once,
// so only a pixel's own bits are compared: at 16 bits a key of 0x0001F81F matches a pixel 0xF81F.
template <typename T>
struct PlainOps {
    explicit PlainOps(uint32_t keyValue) : key(static_cast<T>(keyValue)) {}
    void copy(uint8_t* d, const uint8_t* s) const { std::memcpy(d, s, ChunkBytes); }
    // Pixels equal to the key are skipped, not written back, so the target keeps its bytes there.
    // Loading and storing through memcpy leaves d and s free of any alignment need.
    void keyed(uint8_t* d, const uint8_t* s) const {
        for (int i = 0; i < ChunkBytes; i += static_cast<int>(sizeof(T))) {
            T value;
            std::memcpy(&value, s + i, sizeof(T));
            if (value != key) std::memcpy(d + i, &value, sizeof(T));
        }
    }
    T key;
};

constexpr ChunkCopies plain = copiesOf<PlainOps>(ChunkPath::Plain);

// Indexed by the value of ChunkPath, so the order must follow the enum. These are also the
// spellings QUAZO_COPY_PATH accepts, matched exactly.
const char* const names[] = {"plain", "sse2", "avx2-blend", "avx2-masked", "avx512", "wasm-simd"};

const ChunkCopies* tableOf(ChunkPath path) {
    switch (path) {
        case ChunkPath::Plain: return plainChunkCopies();
        case ChunkPath::Sse2: return sse2ChunkCopies();
        case ChunkPath::Avx2Blend: return avx2BlendChunkCopies();
        case ChunkPath::Avx2Masked: return avx2MaskedChunkCopies();
        case ChunkPath::Avx512: return avx512ChunkCopies();
        case ChunkPath::WasmSimd: return wasmChunkCopies();
    }
    return nullptr;
}

// GCC's and Clang's __builtin_cpu_supports report AVX2 and AVX-512 only where the system also saves
// those registers (OSXSAVE and XGETBV), so a path is never taken where its state would be lost.
bool processorRuns(ChunkPath path) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    switch (path) {
        case ChunkPath::Sse2: return true;  // every x86-64 processor
        case ChunkPath::Avx2Blend:
        case ChunkPath::Avx2Masked: return __builtin_cpu_supports("avx2");
        case ChunkPath::Avx512:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
        default: break;
    }
#endif
    // Plain needs nothing of the processor. WasmSimd passes here on any machine, so for that path
    // chunkPathAvailable rests on whether tableOf gives a table.
    return path == ChunkPath::Plain || path == ChunkPath::WasmSimd;
}

const ChunkCopies* chooseAtStart() {
    // Never null, so the notices below may read best->path: bestChunkPath returns a path it found
    // available, or Plain, whose table is a static object.
    const ChunkCopies* best = tableOf(bestChunkPath());
    const char* forced = std::getenv("QUAZO_COPY_PATH");
    // An empty variable counts as unset and gives no notice.
    if (forced == nullptr || *forced == '\0') return best;
    ChunkPath path = ChunkPath::Plain;
    if (!chunkPathFromName(forced, path)) {
        kit::notice(std::string("QUAZO_COPY_PATH: no copy path is called '") + forced + "'; using " +
                    chunkPathName(best->path));
        return best;
    }
    if (!chunkPathAvailable(path)) {
        kit::notice(std::string("QUAZO_COPY_PATH: this processor or build has no ") + forced + " path; using " +
                    chunkPathName(best->path));
        return best;
    }
    return tableOf(path);
}

// Null until the first chunkCopies or a successful useChunkPath.
const ChunkCopies* active = nullptr;

}  // namespace

const ChunkCopies* plainChunkCopies() { return &plain; }

const char* chunkPathName(ChunkPath path) { return names[static_cast<int>(path)]; }

// On failure path keeps its old value; a null name matches nothing.
bool chunkPathFromName(const char* name, ChunkPath& path) {
    for (ChunkPath each : AllChunkPaths) {
        if (name != nullptr && std::strcmp(name, chunkPathName(each)) == 0) {
            path = each;
            return true;
        }
    }
    return false;
}

// The processor first: a path's table is fetched from its own file, built for its processor.
bool chunkPathAvailable(ChunkPath path) { return processorRuns(path) && tableOf(path) != nullptr; }

// The order of the tests is the preference. With AVX2 but no usable AVX-512, an Intel processor
// gets Avx2Masked and others Avx2Blend.
ChunkPath bestChunkPath() {
    if (chunkPathAvailable(ChunkPath::WasmSimd)) return ChunkPath::WasmSimd;
    if (chunkPathAvailable(ChunkPath::Avx512)) return ChunkPath::Avx512;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (chunkPathAvailable(ChunkPath::Avx2Masked) && __builtin_cpu_is("intel")) return ChunkPath::Avx2Masked;
#endif
    if (chunkPathAvailable(ChunkPath::Avx2Blend)) return ChunkPath::Avx2Blend;
    if (chunkPathAvailable(ChunkPath::Sse2)) return ChunkPath::Sse2;
    return ChunkPath::Plain;
}

const ChunkCopies& chunkCopies() {
    // The environment is read only while nothing is chosen, so a useChunkPath made earlier takes
    // precedence over QUAZO_COPY_PATH.
    if (active == nullptr) active = chooseAtStart();
    return *active;
}

ChunkPath chunkPath() { return chunkCopies().path; }

// When the path is unavailable, the current choice stays as it was. A reference taken from
// chunkCopies before a switch still names the former table.
bool useChunkPath(ChunkPath path) {
    if (!chunkPathAvailable(path)) return false;
    active = tableOf(path);
    return true;
}

}  // namespace soft
