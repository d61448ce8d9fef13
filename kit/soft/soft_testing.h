// kit/soft/soft_testing.h -- hooks of the software kit for tests: lost surfaces, failing blits, a
// log of the copies onto a surface, and single pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/types.h"

class Screen;
class Surface;

namespace softtest {

// One blitFast call onto a logged destination, with what it answered.
struct BlitRecord {
    int x = 0;
    int y = 0;
    const Surface* source = nullptr;
    Rect rect;
    bool keyed = false;
    KitResult result = KitOk;
};

// The surface loses its memory as after a display change: copies from or onto it, lock and upload
// answer "lost" until restore().
void markLost(Surface& surface);
// Every surface made on the screen, the back buffer included.
void markAllLost(Screen& screen);

// The next `successes` blitFast calls onto dest go through; every one after that answers KitFailed.
// A negative count ends the failing.
void failBlitsAfter(Surface& dest, int successes);
// The next `count` restore() calls on the surface fail.
void failRestores(Surface& surface, int count);

// Records every blitFast onto dest from now on (the log starts empty).
void startBlitLog(Surface& dest);
void stopBlitLog(Surface& dest);
const std::vector<BlitRecord>& blitLog(const Surface& dest);

// The raw pixel value at (x, y): a palette index, or the packed colour. 0 outside the surface.
uint32_t pixelAt(const Surface& surface, int x, int y);
// Writes one raw pixel value; ignored outside the surface.
void setPixel(Surface& surface, int x, int y, uint32_t value);

}  // namespace softtest
