// tools/map/map_import.cpp -- quazo-map import: a Tiled map made into the game's map file, checked by
// the game's own reader before it is written.
#include <cstdio>

#include "kit/screen.h"
#include "map/tile_map.h"
#include "map_tool.h"
#include "output_files.h"
#include "tiled_map_file.h"

int runImport(const std::string& source, const std::string& out, int depth) {
    const tiled::ImportedMap imported = tiled::importMapFile(source, depth);
    if (!imported.ok()) return refuse(imported.refusal);
    const std::vector<uint8_t>& bytes = imported.bytes;
    for (const std::string& text : imported.notes) std::fprintf(stderr, "quazo-map: %s\n", text.c_str());
    Screen screen;
    if (!openHeadlessScreen(screen, 32, 64, 64)) return refuse("cannot open the headless screen");
    CTileMap check;
    check.setColorKey(0);
    if (check.loadFromMemory(screen, bytes.data(), bytes.size(), 0, 0, 64, 64) != 0) {
        return refuse(source + ": the map made from it is refused by the game: " + check.failureReason());
    }
    // The map file may not replace the Tiled map or one of its tilesets or pictures.
    COutputFiles files(imported.files);
    std::string error;
    if (!files.write(out, std::string(bytes.begin(), bytes.end()), error) || !files.commit(error)) return refuse(error);
    return 0;
}
