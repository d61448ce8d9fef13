// tools/map/map_pictures.cpp -- quazo-map render and flags: pictures of a map through the game's own map code.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "map/map_format.h"
#include "map/tile_map.h"
#include "map_tool.h"
#include "kit/soft/png.h"

namespace {

bool openScreen(Screen& screen, int depth, int width, int height) {
    if (openHeadlessScreen(screen, depth, width, height)) return true;
    std::fprintf(stderr, "quazo-map: cannot open a %dx%d headless screen at %d bits\n", width, height, depth);
    return false;
}

bool save(const std::string& out, int width, int height, const std::vector<uint8_t>& rgb) {
    if (soft::writePng(out, width, height, rgb)) return true;
    std::fprintf(stderr, "quazo-map: cannot write %s\n", out.c_str());
    return false;
}

}  // namespace

int runRender(const std::string& path, const std::string& out, const RenderOptions& options) {
    Screen screen;
    if (!openScreen(screen, options.depth, options.width, options.height)) return 1;
    CTileMap map;
    if (int code = loadForTool(map, screen, path, options.width, options.height)) return code;
    map.resetAnimations();
    // Worked out from each animation's period: a tick at a time cost ticks x animations.
    map.advanceAnimations(options.ticks);
    map.setScroll(options.scrollX, options.scrollY);
    Surface& target = screen.backBuffer();
    target.clear(0);
    if (options.background && map.drawBackground(target) != 0) {
        std::fprintf(stderr, "quazo-map: the background draw failed\n");
        return 1;
    }
    if (options.foreground && map.drawForeground(target, 0) != 0) {
        std::fprintf(stderr, "quazo-map: the foreground draw failed\n");
        return 1;
    }
    screen.present(0);
    return save(out, options.width, options.height, headless::lastPicture(screen)) ? 0 : 1;
}

int runFlags(const std::string& path, const std::string& out) {
    Screen screen;
    if (!openScreen(screen, 32, 64, 64)) return 1;
    CTileMap map;
    if (int code = loadForTool(map, screen, path, 64, 64)) return code;
    map.resetAnimations();
    const int w = map.widthInCells(), h = map.heightInCells();
    // Big maps get smaller cells so the picture stays within 4096 pixels.
    const int cell = std::max(1, std::min(8, 4096 / std::max(w, h)));
    const int pw = w * cell, ph = h * cell;
    // Said before anything is made: a map of more than 16 384 cells across or down has no flag picture.
    if (pw > soft::PngMaxSide || ph > soft::PngMaxSide) {
        std::fprintf(stderr, "quazo-map: a flag picture of %d x %d cells is %d x %d pixels, more than the %d a picture may have across or down\n",
                     w, h, pw, ph, soft::PngMaxSide);
        return 1;
    }
    std::vector<uint8_t> rgb(size_t(pw) * ph * 3, 0);
    for (int cy = 0; cy < h; ++cy) {
        for (int cx = 0; cx < w; ++cx) {
            const uint8_t* color = FlagColors[map.blockAt(cx, cy).flags & FlagBits];
            bool animated = isAnimatedCell(map.cellValue(cx, cy));
            for (int y = 0; y < cell; ++y) {
                for (int x = 0; x < cell; ++x) {
                    uint8_t* p = &rgb[(size_t(cy * cell + y) * pw + cx * cell + x) * 3];
                    bool gap = cell >= 4 && (x == cell - 1 || y == cell - 1);
                    bool dot = animated && cell >= 4 && x >= cell / 2 - 1 && x <= cell / 2 && y >= cell / 2 - 1 && y <= cell / 2;
                    for (int i = 0; i < 3; ++i) p[i] = gap ? 0 : dot ? 255 : color[i];
                }
            }
        }
    }
    return save(out, pw, ph, rgb) ? 0 : 1;
}
