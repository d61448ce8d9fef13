// fuzz/bitmap_reader_fuzz.cpp -- any bytes through the BMP and ICO readers, and a bitmap they accept
// into the palette, a surface and a sheet at every depth the game draws in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "kit/resources.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/surface.h"
#include "kit/tile_sheet.h"

namespace {

constexpr int Depths[] = {8, 16, 32};

Screen& screenOfDepth(size_t which) {
    static Screen* screens[3] = {nullptr, nullptr, nullptr};
    Screen*& screen = screens[which];
    if (!screen) {
        screen = new Screen;
        headless::setDesktopDepth(*screen, Depths[which]);
        screen->openWindowed(nullptr, 64, 64);
    }
    return *screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string why;
    (void)kit::readIcon(data, size, width, height, rgba, &why);

    kit::Bitmap bitmap;
    if (!kit::readBitmap(data, size, bitmap, &why)) return 0;
    for (int y = 0; y < bitmap.height; y += 5)
        for (int x = 0; x < bitmap.width; x += 3) {
            uint8_t red, green, blue;
            bitmap.colorAt(x, y, red, green, blue);
        }
    // Through the game's own path: a named resource, the palette, a surface and a sheet.
    kit::registerResource("FUZZ", data, size);
    for (size_t which = 0; which < sizeof Depths / sizeof Depths[0]; ++which) {
        Screen& screen = screenOfDepth(which);
        screen.loadPaletteFromBitmap("FUZZ");
        Surface surface(screen, "FUZZ", PlacementAny);
        surface.drawOpaque(3, 5, screen.backBuffer());
        TileSheet sheet(screen, "FUZZ", 16, 16, 40, PlacementAny);
        sheet.drawRectTransparent(screen.backBuffer(), -4, 9, Rect{16, 0, 32, 16});
    }
    kit::clearResources();
    return 0;
}
