// tools/map/tiled_map_file.cpp -- the importer's entry point: read, build, and the files it read.
#include "tiled_map_file.h"

#include <new>

#include "tiled_import.h"

namespace tiled {

namespace {

bool endsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void addOnce(std::vector<std::string>& files, const std::string& path) {
    if (path.empty()) return;
    for (const std::string& known : files) {
        if (known == path) return;
    }
    files.push_back(path);
}

// The map, its external tileset files (each tileset's place is the file it came from) and every
// picture they name, used or not: a watch on them sees any save that can change the level.
void addFilesOf(const Map& map, std::vector<std::string>& files) {
    for (const Tileset& set : map.tilesets) {
        addOnce(files, set.place.file);
        addOnce(files, set.image);
        for (const auto& tile : set.tiles) addOnce(files, tile.second.image);
    }
}

}  // namespace

bool isTiledMapName(const std::string& path) {
    return endsWith(path, ".tmx") || endsWith(path, ".tmj") || endsWith(path, ".json");
}

ImportedMap importMapFile(const std::string& path, int depth) {
    ImportedMap result;
    result.files.push_back(path);
    try {
        const Map map = readMap(path);
        addFilesOf(map, result.files);
        result.bytes = buildLevel(map, depth, &result.notes).bytes();
    } catch (const Error& e) {
        result.refusal = e.what();
        for (const std::string& file : e.tilesetFiles) addOnce(result.files, file);
    } catch (const std::bad_alloc&) {
        result.refusal = path + ": out of memory";
    } catch (const std::exception& e) {
        result.refusal = path + ": " + e.what();
    }
    if (!result.ok()) result.bytes.clear();
    return result;
}

}  // namespace tiled
