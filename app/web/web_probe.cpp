// app/web/web_probe.cpp -- what the browser tests read of the running game: the frame counter, the
// hero and camera, the display mode, and a frame timer. Only the tests' build of the page program
// (quazo_probed) has these; the shipped quazo.wasm answers only what the page calls.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "actors/hero.h"
#include "app/shell.h"
#include "app/web/web_main.h"
#include "game/game.h"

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

}  // extern "C"
