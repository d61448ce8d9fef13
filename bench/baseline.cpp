// bench/baseline.cpp -- the memcpy yardsticks and the benchmarks that measure them.
#include "bench/baseline.h"

#include <benchmark/benchmark.h>

namespace bench {

// Supplies the plain memcpy work that other benchmarks are compared with, and times it. Both
// copies fetch memcpy once per run through this volatile pointer, so the compiler cannot know
// which function it calls.
CopyFunction volatile copyRow = &std::memcpy;

// The scroll must not be negative: its remainder would be negative too, and the first tile would
// start inside the view and leave a gap.
TileCopy::TileCopy(int bytes, int scrollX, int scrollY, int w, int h)
    : bytesPerPixel(bytes),
      width(w),
      height(h),
      offsetX(scrollX % 16),
      offsetY(scrollY % 16),
      tiles(static_cast<size_t>(64) * 16 * 16 * bytes, 0x3C),
      dest(static_cast<size_t>(w) * h * bytes, 0) {}

void TileCopy::run() {
    CopyFunction copy = copyRow;
    const size_t tileBytes = static_cast<size_t>(16) * 16 * bytesPerPixel;
    const size_t destPitch = static_cast<size_t>(width) * bytesPerPixel;
    int tile = 0;
    // Starting at minus the offset cuts the first row and column. With offset 5 and width 640, tx
    // runs from -5 to 635: 41 columns, the first 11 pixels wide and the last 5.
    for (int ty = -offsetY; ty < height; ty += 16) {
        const int top = ty < 0 ? 0 : ty;
        const int bottom = ty + 16 > height ? height : ty + 16;
        for (int tx = -offsetX; tx < width; tx += 16) {
            const int left = tx < 0 ? 0 : tx;
            const int right = tx + 16 > width ? width : tx + 16;
            // The mask wraps the count, so the 65th tile drawn uses tile 0 again.
            const uint8_t* source = &tiles[(tile++ & 63) * tileBytes];
            const size_t rowBytes = static_cast<size_t>(right - left) * bytesPerPixel;
            for (int y = top; y < bottom; ++y) {
                // Skips the clipped part of the tile: at ty -7 and tx -5 the first copy starts at
                // row 7, column 5, which is pixel 117.
                const uint8_t* from = source + (static_cast<size_t>(y - ty) * 16 + (left - tx)) * bytesPerPixel;
                copy(&dest[y * destPitch + static_cast<size_t>(left) * bytesPerPixel], from, rowBytes);
            }
        }
    }
}

}  // namespace bench

namespace {

void BM_BaselineFrameCopy16(benchmark::State& state) {
    bench::FrameCopy frame(2);
    for (auto _ : state) {
        frame.run();
        benchmark::DoNotOptimize(frame.dest.data());
    }
}
BENCHMARK(BM_BaselineFrameCopy16);

void BM_BaselineTileCopy(benchmark::State& state) {
    bench::TileCopy tiles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tiles.run();
        benchmark::DoNotOptimize(tiles.dest.data());
    }
}
BENCHMARK(BM_BaselineTileCopy)->Arg(2)->Arg(4);

}  // namespace
