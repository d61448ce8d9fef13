// tools/map/map_pictures.cpp -- quazo-map render and flags: pictures of a map through the game's own map code.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "map/map_format.h"
#include "map/tile_map.h"
#include "map_tool.h"
#include "output_files.h"
#include "kit/soft/png.h"

namespace {

bool openScreen(Screen& screen, int depth, int width, int height) {
    if (openHeadlessScreen(screen, depth, width, height)) return true;
    std::fprintf(stderr, "quazo-map: cannot open a %dx%d headless screen at %d bits\n", width, height, depth);
    return false;
}

// As import and export write: whole or not at all, and never into a pipe (which would wait for a
// reader forever), a device or a folder at the path.
bool save(const std::string& out, int width, int height, const std::vector<uint8_t>& rgb) {
    COutputFiles files;
    std::string error;
    const std::string temporary = files.temporaryFor(out, error);
    if (!temporary.empty() && soft::writePng(temporary, width, height, rgb) && files.commit(error)) return true;
    refuse(error.empty() ? "cannot write " + out : error);
    return false;
}

}  // namespace

int runRender(const std::string& path, const std::string& out, const RenderOptions& options) {
    // The map's draw needs a view of three blocks at least each way and covers all of it, so a
    // smaller picture is drawn on a screen that holds that view and cut from its top-left corner,
    // scrolled to show what lies under the view asked for.
    int screenWidth = options.width, screenHeight = options.height;
    for (;;) {
        Screen screen;
        if (!openScreen(screen, options.depth, screenWidth, screenHeight)) return 2;
        CTileMap map;
        if (int code = loadForTool(map, screen, path, options.width, options.height)) return code;
        if (map.viewWidth() > screenWidth || map.viewHeight() > screenHeight) {
            screenWidth = std::max(screenWidth, map.viewWidth());
            screenHeight = std::max(screenHeight, map.viewHeight());
            continue;
        }
        map.resetAnimations();
        // Worked out from each animation's period: a tick at a time cost ticks x animations.
        map.advanceAnimations(options.ticks);
        // Held inside the map as the view asked for is; the map holds its wider view a little more.
        const int scrollX = std::max(0, std::min(options.scrollX, int(map.widthInPixels()) - options.width));
        const int scrollY = std::max(0, std::min(options.scrollY, int(map.heightInPixels()) - options.height));
        map.setScroll(scrollX, scrollY);
        Surface& target = screen.backBuffer();
        target.clear(0);
        if (options.background && map.drawBackground(target) != 0) return refuse("the background draw failed");
        if (options.foreground && map.drawForeground(target, 0) != 0) return refuse("the foreground draw failed");
        screen.present(0);
        const std::vector<uint8_t>& drawn = headless::lastPicture(screen);
        if (screenWidth == options.width && screenHeight == options.height)
            return save(out, options.width, options.height, drawn) ? 0 : 2;
        const int cutX = scrollX - map.scrollX(), cutY = scrollY - map.scrollY();
        std::vector<uint8_t> rgb(size_t(options.width) * options.height * 3);
        for (int y = 0; y < options.height; ++y) {
            const uint8_t* row = &drawn[(size_t(cutY + y) * screenWidth + cutX) * 3];
            std::copy(row, row + size_t(options.width) * 3, &rgb[size_t(y) * options.width * 3]);
        }
        return save(out, options.width, options.height, rgb) ? 0 : 2;
    }
}

int runFlags(const std::string& path, const std::string& out) {
    Screen screen;
    if (!openScreen(screen, 32, 64, 64)) return 2;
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
        return 2;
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
    return save(out, pw, ph, rgb) ? 0 : 2;
}
