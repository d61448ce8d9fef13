// tools/map/map_import.cpp -- quazo-map import: a Tiled map made into the game's map file, checked by
// the game's own reader before it is written.
#include <cstdio>
#include <new>

#include "kit/screen.h"
#include "map/tile_map.h"
#include "map_tool.h"
#include "output_files.h"
#include "tiled_import.h"

int runImport(const std::string& source, const std::string& out, int depth) {
    std::vector<uint8_t> bytes;
    std::vector<std::string> notes;
    try {
        bytes = tiled::buildLevel(tiled::readMap(source), depth, &notes).bytes();
    } catch (const tiled::Error& e) {
        return refuse(e.what());
    } catch (const std::bad_alloc&) {
        return refuse(source + ": out of memory");
    } catch (const std::exception& e) {
        return refuse(source + ": " + e.what());
    }
    for (const std::string& text : notes) std::fprintf(stderr, "quazo-map: %s\n", text.c_str());
    Screen screen;
    if (!openHeadlessScreen(screen, 32, 64, 64)) return refuse("cannot open the headless screen");
    CTileMap check;
    check.setColorKey(0);
    if (check.loadFromMemory(screen, bytes.data(), bytes.size(), 0, 0, 64, 64) != 0) {
        return refuse(source + ": the map made from it is refused by the game: " + check.failureReason());
    }
    COutputFiles files;
    std::string error;
    if (!files.write(out, std::string(bytes.begin(), bytes.end()), error) || !files.commit(error)) return refuse(error);
    return 0;
}
