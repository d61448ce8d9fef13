// tools/map/tiled_map_file.cpp -- the importer's entry point: read, build, and the files it read.
#include "tiled_map_file.h"

#include <new>
#include <set>

#include "tiled_import.h"

namespace tiled {

namespace {

bool endsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Files in the order they are first named, each once: a tileset of 50 000 tiles with pictures of
// their own took 1.9 s to list when each name was looked for in the list.
class FileList {
public:
    explicit FileList(std::vector<std::string>& files) : files_(files), seen_(files.begin(), files.end()) {}
    void add(const std::string& path) {
        if (!path.empty() && seen_.insert(path).second) files_.push_back(path);
    }

private:
    std::vector<std::string>& files_;
    std::set<std::string> seen_;
};

// The map, its external tileset files (each tileset's place is the file it came from) and every
// picture they name, used or not: a watch on them sees any save that can change the level.
void addFilesOf(const Map& map, FileList& files) {
    for (const Tileset& set : map.tilesets) {
        files.add(set.place.file);
        files.add(set.image);
        for (const auto& tile : set.tiles) files.add(tile.second.image);
    }
}

}  // namespace

bool isTiledMapName(const std::string& path) {
    return endsWith(path, ".tmx") || endsWith(path, ".tmj") || endsWith(path, ".json");
}

ImportedMap importMapFile(const std::string& path, int depth) {
    ImportedMap result;
    result.files.push_back(path);
    FileList files(result.files);
    try {
        const Map map = readMap(path);
        addFilesOf(map, files);
        result.bytes = buildLevel(map, depth, &result.notes).bytes();
    } catch (const Error& e) {
        result.refusal = e.what();
        for (const std::string& file : e.tilesetFiles) files.add(file);
    } catch (const std::bad_alloc&) {
        result.refusal = path + ": out of memory";
    } catch (const std::exception& e) {
        result.refusal = path + ": " + e.what();
    }
    if (!result.ok()) result.bytes.clear();
    return result;
}

}  // namespace tiled
