// fuzz/map_reader_fuzz.cpp -- any bytes through the map reader, and a good map through animation and both draws.
#include <cstddef>
#include <cstdint>

#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "map/tile_map.h"

namespace {

// Each screen is made on first use and kept for the whole process, so inputs don't pay for opening
// it again. Every depth but 8 shares the second slot, and the first such call fixes its depth.
Screen& screenOfDepth(int depth) {
    static Screen* screens[2] = {nullptr, nullptr};
    Screen*& screen = screens[depth == 8 ? 0 : 1];
    if (!screen) {
        screen = new Screen;
        headless::setDesktopDepth(*screen, depth);
        screen->openWindowed(nullptr, 64, 64);
    }
    return *screen;
}

void exercise(Screen& screen, const uint8_t* data, size_t size) {
    CTileMap map;
    map.setColorKey(0);
    if (map.loadFromMemory(screen, data, size, 0, 0, 64, 64) != 0) return;
    map.resetAnimations();
    for (int tick = 0; tick < 40; ++tick) {
        map.updateAnimations();
        // Stepping by 7 samples cells 0, 7, 14 and so on, which keeps large maps quick.
        for (int y = 0; y < map.heightInCells(); y += 7)
            for (int x = 0; x < map.widthInCells(); x += 7) (void)map.blockAt(x, y).flags;
    }
    // A scroll of 1048576 both ways tries the draws at an extreme position; the later 5, 3 tries
    // them near the map's origin.
    map.setScroll(1 << 20, 1 << 20);
    map.drawBackground(screen.backBuffer());
    for (int layer = -1; layer <= 3; ++layer) map.drawForeground(screen.backBuffer(), layer);
    map.setScroll(5, 3);
    map.drawBackground(screen.backBuffer());
    map.restoreSurfaces();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exercise(screenOfDepth(16), data, size);
    exercise(screenOfDepth(8), data, size);
    return 0;
}
