// tests/map/map_fixtures.h -- headless screens and small maps built with the writer, shared by the map tests.
#pragma once

#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "map/map_writer.h"
#include "map/tile_map.h"

namespace maptest {

// A headless screen open at the given depth.
struct TestScreen {
    explicit TestScreen(int depth, int width = 320, int height = 240) {
        headless::setDesktopDepth(screen, depth);
        screen.openWindowed(nullptr, width, height);
    }
    Screen screen;
};

// Graphic k of the standard maps: a gradient whose red follows x, green y and blue the graphic.
inline MapRgb gradientColor(int k, int x, int y) {
    return MapRgb{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), static_cast<uint8_t>(40 + k * 20)};
}

// A map of width x height cells with `graphics` gradient graphics and one block per graphic
// (block b shows graphic b as its background and has flags b); cell (x, y) shows block (x + 3y) % graphics.
inline CMapWriter gradientMap(int width, int height, int graphics = 8, int depth = 24) {
    CMapWriter w;
    w.header.blockDepth = depth;
    w.resize(width, height);
    for (int k = 0; k < graphics; ++k) {
        w.addGraphic([k](int x, int y) { return gradientColor(k, x, y); });
        w.addBlock(MapBlock{k, 0, 0, 0, static_cast<uint8_t>(k)});
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) w.setBlock(x, y, (x + 3 * y) % graphics);
    return w;
}

// Loads bytes into the map through the memory entry point.
inline int loadBytes(CTileMap& map, Screen& screen, const std::vector<uint8_t>& bytes, int x = 0, int y = 0,
                     int w = 320, int h = 240) {
    return map.loadFromMemory(screen, bytes.data(), bytes.size(), x, y, w, h);
}

// A file in the test's working folder, removed when the holder goes.
// A file of its own for each test process, so tests that CTest runs side by side never share one.
struct TempFile {
    explicit TempFile(const std::string& name)
        : path((std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string()) {}
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

}  // namespace maptest
