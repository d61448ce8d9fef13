// app/web/web_probe.cpp -- what the browser tests read of the running game: the frame counter, the
// hero and camera, the display mode, a frame timer and its split into update, draw and present, and
// the copy routine checked against the plain one. Only the tests' build of the page program
// (quazo_probed) has these; the shipped quazo.wasm answers only what the page calls.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "actors/hero.h"
#include "app/shell.h"
#include "app/web/web_main.h"
#include "game/game.h"
#include "kit/screen.h"
#include "kit/soft/blit.h"
#include "kit/soft/chunk_copy.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE int quazo_frames() { return webFramesRun(); }
EMSCRIPTEN_KEEPALIVE void quazo_hold_at(int frame) { holdWebGameAt(frame); }

EMSCRIPTEN_KEEPALIVE int quazo_hero_x() { return g_game && g_game->hero ? g_game->hero->x : 0; }
EMSCRIPTEN_KEEPALIVE int quazo_hero_y() { return g_game && g_game->hero ? g_game->hero->y : 0; }
EMSCRIPTEN_KEEPALIVE int quazo_camera_x() { return g_game ? g_game->cameraX : 0; }
EMSCRIPTEN_KEEPALIVE int quazo_camera_y() { return g_game ? g_game->cameraY : 0; }
EMSCRIPTEN_KEEPALIVE int quazo_full_screen() { return g_fullScreen; }

// Runs `count` frames back to back (update, draw, present each) and answers the median frame time in
// milliseconds; quazo_bench_mean() then answers the mean. The game runs on, so a page measures once.
namespace {
double g_benchMean = 0.0;
}

EMSCRIPTEN_KEEPALIVE double quazo_bench(int count) {
    std::vector<double> times;
    double total = 0.0;
    for (int i = 0; i < count && canRunFrame(); ++i) {
        const double start = emscripten_get_now();
        runFrame();
        const double took = emscripten_get_now() - start;
        times.push_back(took);
        total += took;
    }
    if (times.empty()) return 0.0;
    g_benchMean = total / static_cast<double>(times.size());
    std::nth_element(times.begin(), times.begin() + static_cast<ptrdiff_t>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

EMSCRIPTEN_KEEPALIVE double quazo_bench_mean() { return g_benchMean; }

// Where the frame's time goes: runs `count` frames as the shell does, timing the update, the draw
// and the present of each, and answers the frames run; quazo_bench_part_mean(0, 1 or 2) then answers
// each part's mean in milliseconds.
namespace {
double g_partMeans[3] = {};
}

EMSCRIPTEN_KEEPALIVE int quazo_bench_parts(int count) {
    double totals[3] = {};
    int run = 0;
    for (; run < count && canRunFrame(); ++run) {
        const double start = emscripten_get_now();
        g_game->update();
        const double updated = emscripten_get_now();
        g_game->drawFrame(g_background);
        const double drawn = emscripten_get_now();
        g_screen->present(1);
        const double presented = emscripten_get_now();
        totals[0] += updated - start;
        totals[1] += drawn - updated;
        totals[2] += presented - drawn;
    }
    for (int i = 0; i < 3; ++i) g_partMeans[i] = run > 0 ? totals[i] / run : 0.0;
    return run;
}

EMSCRIPTEN_KEEPALIVE double quazo_bench_part_mean(int part) { return part >= 0 && part < 3 ? g_partMeans[part] : 0.0; }

// The chunk copy this build runs, which must be wasm-simd (else -1), checked against the plain copy
// on chunk lists of every pixel size and on the map's 16-pixel cells, keyed and opaque: the bytes
// that differ, 0 when the two agree. The native tests check the other paths so.
EMSCRIPTEN_KEEPALIVE int quazo_copy_path_mismatches() {
    if (soft::chunkPath() != soft::ChunkPath::WasmSimd) return -1;
    const soft::ChunkCopies& fast = soft::chunkCopies();
    const soft::ChunkCopies& plain = *soft::plainChunkCopies();
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    int differing = 0;
    for (int bytesPerPixel : {1, 2, 4}) {
        const uint32_t key = bytesPerPixel == 1 ? 0x5Au : bytesPerPixel == 2 ? 0xF81Fu : 0x00FF00FFu;
        const int32_t pitch = 256;
        std::vector<uint8_t> source(static_cast<size_t>(pitch) * 16);
        for (size_t at = 0; at + bytesPerPixel <= source.size(); at += static_cast<size_t>(bytesPerPixel))
            soft::writePixel(&source[at], bytesPerPixel, next() % 2 ? key : next());
        std::vector<uint8_t> a(source.size());
        for (uint8_t& byte : a) byte = static_cast<uint8_t>(next() >> 16);
        std::vector<uint8_t> b = a;
        const int chunkPixels = soft::ChunkBytes / bytesPerPixel;
        std::vector<uint16_t> chunks;
        for (int row = 0; row < 16; ++row)
            for (int x = row % 5; (x + chunkPixels) * bytesPerPixel <= pitch; x += chunkPixels - 1) {
                chunks.push_back(static_cast<uint16_t>(row));
                chunks.push_back(static_cast<uint16_t>(x));
            }
        auto list = [bytesPerPixel](const soft::ChunkCopies& copies) {
            return bytesPerPixel == 1 ? copies.chunks8 : bytesPerPixel == 2 ? copies.chunks16 : copies.chunks32;
        };
        list(fast)({a.data(), pitch}, source.data(), pitch, chunks.data(), chunks.size() / 2, key);
        list(plain)({b.data(), pitch}, source.data(), pitch, chunks.data(), chunks.size() / 2, key);
        if (bytesPerPixel > 1) {
            const soft::CellRowsCopy fastCells = bytesPerPixel == 2 ? fast.cells16 : fast.cells32;
            const soft::CellRowsCopy plainCells = bytesPerPixel == 2 ? plain.cells16 : plain.cells32;
            fastCells({a.data() + 4, pitch}, {source.data(), pitch}, 16, key);
            plainCells({b.data() + 4, pitch}, {source.data(), pitch}, 16, key);
            const soft::CellRowsCopy fastOpaque = bytesPerPixel == 2 ? fast.opaqueCells16 : fast.opaqueCells32;
            const soft::CellRowsCopy plainOpaque = bytesPerPixel == 2 ? plain.opaqueCells16 : plain.opaqueCells32;
            fastOpaque({a.data() + 130, pitch}, {source.data() + 6, pitch}, 7, 0);
            plainOpaque({b.data() + 130, pitch}, {source.data() + 6, pitch}, 7, 0);
        }
        for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    }
    return differing;
}

}  // extern "C"
