// tools/map/tiled_map_file.h -- a Tiled map file made into the bytes of the game's map file, in
// memory: the one entry point of the importer for quazo-map import and the game's --map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiled {

struct ImportedMap {
    std::vector<uint8_t> bytes;      // the map file; empty when refused
    std::vector<std::string> files;  // what the map names: itself, its tileset files and pictures
    std::string refusal;             // "FILE:LINE: what is wrong", "" after a success
    std::vector<std::string> notes;  // "FILE: what" import left out (hidden, object and image layers,
                                     // collision shapes too small to stop anyone), to say once each
    bool ok() const { return refusal.empty(); }
};

// Reads a .tmx, .tmj or .json map with its tilesets and pictures and builds the level at depth (0:
// the map's blockDepth property, else tiled::DefaultImportDepth). Never throws. A refused map still
// names what to watch for the next save: itself, and the tileset file it was refused in (or all its
// files when the refusal came after the reading); the game's own reader has not seen the bytes yet
// (quazo-map import and the game's load check them).
ImportedMap importMapFile(const std::string& path, int depth = 0);

// True for a name import reads as a Tiled map (.tmx, .tmj, .json), not as the game's map file.
bool isTiledMapName(const std::string& path);

}  // namespace tiled
