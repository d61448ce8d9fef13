// kit/soft/soft_testing.cpp -- the test hooks of the software kit.
#include "kit/soft/soft_testing.h"

#include "kit/soft/blit.h"
#include "kit/soft/frame_plan.h"
#include "kit/soft/screen_impl.h"
#include "kit/soft/surface_impl.h"

namespace softtest {

// Tests steer the surface code by setting fields in a surface's Impl: a lost flag, two countdowns
// and a log switch, which blitFast, restore and the other surface calls consult when next used.
// Pixel reads and writes bypass those checks and need only memory and a position inside it.
void markLost(Surface& surface) { surface.impl().setLost(true); }

void markAllLost(Screen& screen) {
    for (Surface::Impl* surface : screen.impl().surfaces) surface->setLost(true);
}

void failBlitsAfter(Surface& dest, int successes) { dest.impl().blitSuccessesLeft = successes; }

void failRestores(Surface& surface, int count) { surface.impl().restoreFailuresLeft = count; }

void startBlitLog(Surface& dest) {
    dest.impl().logging = true;
    dest.impl().log.clear();
}

// The records stay readable until startBlitLog next empties them.
void stopBlitLog(Surface& dest) { dest.impl().logging = false; }

const std::vector<BlitRecord>& blitLog(const Surface& dest) { return dest.impl().log; }

uint32_t pixelAt(const Surface& surface, int x, int y) {
    const Surface::Impl& impl = surface.impl();
    if (!impl.hasMemory() || x < 0 || y < 0 || x >= impl.width || y >= impl.height) return 0;
    const int bytesPerPixel = impl.format.bytesPerPixel();
    return soft::readPixel(impl.row(y) + x * bytesPerPixel, bytesPerPixel);
}

void setPixel(Surface& surface, int x, int y, uint32_t value) {
    Surface::Impl& impl = surface.impl();
    if (!impl.hasMemory() || x < 0 || y < 0 || x >= impl.width || y >= impl.height) return;
    const int bytesPerPixel = impl.format.bytesPerPixel();
    // Without this, frame plans would go on describing the old pixels.
    impl.pixelsChanged();
    soft::writePixel(impl.row(y) + x * bytesPerPixel, bytesPerPixel, value);
}

}  // namespace softtest
