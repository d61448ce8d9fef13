// app/level_file.h -- the level a program is given with --map: a Tiled map imported in memory with
// the same code as quazo-map import, or the game's own map file read whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace level {

struct LevelFile {
    std::vector<uint8_t> bytes;      // the map file the game loads; empty when refused
    std::vector<std::string> files;  // what a save that changes the level touches: the map, tilesets, pictures
    std::string refusal;             // one line naming the file and what is wrong; "" after a success
    bool ok() const { return refusal.empty(); }
};

// A .tmx, .tmj or .json map goes through the Tiled importer; any other name is read as the game's
// map file (a regular file of at most 64 MiB), which the game's reader checks when it loads it.
LevelFile readLevelFile(const std::string& path);

// path as seen from folder: paths on a command line mean the folder the program was started from,
// not the data folder it then works in.
std::string fromFolder(const std::string& folder, const std::string& path);

}  // namespace level
