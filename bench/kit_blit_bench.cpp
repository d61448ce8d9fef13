// bench/kit_blit_bench.cpp -- the cost of the map's layer draws at the kit level: a 640 x 480 view
// of 16 x 16 tiles copied with one blitFast each, opaque and colour-keyed, against row-by-row memcpy.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/baseline.h"
#include "bench/ratios.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/soft_testing.h"

namespace {

// How the key pixels of the foreground tiles are spread.
enum Spread { NoneKeyed = 0, HalfRandom = 1, Checkerboard = 2, AllKeyed = 3 };

// Builds the screen and its 64 tiles once, so the timed loop holds only blits. The tiles are
// declared after the screen they are made from, and so are destroyed before it.
struct TileGrid {
    TileGrid(int bytesPerPixel, Spread spread) {
        headless::setDesktopDepth(screen, bytesPerPixel * 8);
        screen.openWindowed(nullptr, 640, 480);
        // The fixed seed gives HalfRandom the same key pixels on each run and at both depths,
        // which keeps the figures comparable.
        std::mt19937 random(7);
        for (int i = 0; i < 64; ++i) {
            tiles.push_back(std::make_unique<Surface>(screen, 16, 16));
            Surface& tile = *tiles.back();
            tile.setSourceColorKey(0);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    bool keyed = false;
                    switch (spread) {
                        case NoneKeyed: keyed = false; break;
                        case HalfRandom: keyed = (random() & 1) != 0; break;
                        case Checkerboard: keyed = ((x + y) & 1) != 0; break;
                        case AllKeyed: keyed = true; break;
                    }
                    // 0 is the source key set above. The other value is non-zero in its low 16
                    // bits too (0x3C3C), so it differs from the key at either depth.
                    softtest::setPixel(tile, x, y, keyed ? 0u : 0x3C3C3C3Cu);
                }
        }
    }

    // The map's layer draw: 41 x 31 cells at a scroll of (5, 7), each clipped at the view's edges.
    void draw(bool keyed) {
        Surface& dest = screen.backBuffer();
        const int offsetX = 5, offsetY = 7;
        int tile = 0;
        // Rows start at -7, 9, 25 and so on to 473. The first shows its tile's lower 9 lines and
        // the last its upper 7, so 9 + 29 * 16 + 7 fills the 480 lines exactly.
        for (int ty = -offsetY; ty < 480; ty += 16) {
            const int top = ty < 0 ? 0 : ty;
            const int bottom = ty + 16 > 480 ? 480 : ty + 16;
            for (int tx = -offsetX; tx < 640; tx += 16) {
                const int left = tx < 0 ? 0 : tx;
                const int right = tx + 16 > 640 ? 640 : tx + 16;
                // The clipped rectangle in the tile's own coordinates: the corner cell at (-5, -7)
                // gives left 5, top 7, right 16, bottom 16, an 11 x 9 piece drawn at (0, 0).
                const Rect source{left - tx, top - ty, right - tx, bottom - ty};
                // The mask wraps the count at the 64 tiles. With 41 cells to a row, the second row
                // starts at tile 41 and the third at 18 (82 & 63).
                dest.blitFast(left, top, *tiles[static_cast<size_t>(tile++ & 63)], source, keyed);
            }
        }
    }

    Screen screen;
    std::vector<std::unique_ptr<Surface>> tiles;
};

void BM_KitTileGridOpaque(benchmark::State& state) {
    TileGrid grid(static_cast<int>(state.range(0)), NoneKeyed);
    for (auto _ : state) {
        grid.draw(false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KitTileGridOpaque)->Arg(2)->Arg(4);

void BM_KitTileGridKeyed(benchmark::State& state) {
    TileGrid grid(static_cast<int>(state.range(0)), static_cast<Spread>(state.range(1)));
    for (auto _ : state) {
        grid.draw(true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KitTileGridKeyed)->ArgsProduct({{2, 4}, {NoneKeyed, HalfRandom, Checkerboard, AllKeyed}});

// The names carry the arguments: /2/1 is 2 bytes a pixel and HalfRandom. Renumbering Spread or
// changing the argument lists means changing these strings too.
BENCH_GOAL("kit: opaque + keyed 16 x 16 tile grid (random key pixels), 16-bit (report only)",
           {"BM_KitTileGridOpaque/2", "BM_KitTileGridKeyed/2/1"}, "BM_BaselineTileCopy/2", 0);
BENCH_GOAL("kit: opaque + keyed 16 x 16 tile grid (random key pixels), 32-bit (report only)",
           {"BM_KitTileGridOpaque/4", "BM_KitTileGridKeyed/4/1"}, "BM_BaselineTileCopy/4", 0);
BENCH_GOAL("kit: keyed tile grid, checkerboard against no key pixels, 16-bit (report only)",
           {"BM_KitTileGridKeyed/2/2"}, "BM_KitTileGridKeyed/2/0", 0);

}  // namespace
