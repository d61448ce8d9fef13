// app/level_file.cpp -- --map's file: imported from Tiled in memory, or read as it is.
#include "app/level_file.h"

#include "kit/report.h"
#include "kit/resources.h"
#include "tools/map/tiled_map_file.h"

namespace level {

namespace {

constexpr size_t MaxMapFileSize = size_t(64) << 20;

}  // namespace

LevelFile readLevelFile(const std::string& path) {
    LevelFile level;
    if (tiled::isTiledMapName(path)) {
        tiled::ImportedMap imported = tiled::importMapFile(path);
        // What import leaves out (a hidden layer, an object layer), said at each import as quazo-map says it.
        for (const std::string& note : imported.notes) kit::notice(note);
        level.bytes = std::move(imported.bytes);
        level.files = std::move(imported.files);
        level.refusal = std::move(imported.refusal);
        return level;
    }
    level.files.push_back(path);
    if (!kit::readWholeFile(path, level.bytes, MaxMapFileSize)) {
        level.bytes.clear();
        level.refusal = path + ": cannot read the map (missing, not a regular file, or larger than 64 MiB)";
    }
    return level;
}

std::string fromFolder(const std::string& folder, const std::string& path) {
    if (path.empty() || path[0] == '/' || folder.empty()) return path;
    return folder + (folder.back() == '/' ? "" : "/") + path;
}

}  // namespace level
