// tools/map/tiled_json.cpp -- Tiled's JSON maps (.tmj) and tilesets (.tsj), read with nlohmann/json.
#include <nlohmann/json.hpp>


#include "tiled_read.h"

namespace tiled {

namespace {

using Json = nlohmann::json;

// JSON carries no lines once parsed, so a message names the file and the member's path.
struct JsonFile {
    std::string path;
    Place at(const std::string& where) const { return Place{path + " (" + where + ")"}; }
};

Json parse(const std::string& path, const std::string& text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        Place{path, lineAt(text, e.byte)}.fail(std::string("malformed JSON: ") + e.what());
    }
}

const Json* member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

int intMember(const JsonFile& file, const Json& object, const char* name, const std::string& where, int fallback,
              int low, int high, bool required = false) {
    const Json* value = member(object, name);
    if (!value) {
        if (required) file.at(where).fail(std::string("no ") + name);
        return fallback;
    }
    if (!value->is_number_integer() || value->get<int64_t>() < low || value->get<int64_t>() > high) {
        file.at(where).fail(std::string(name) + " is " + value->dump() + ", not a whole number from " + std::to_string(low) +
                            " to " + std::to_string(high));
    }
    return static_cast<int>(value->get<int64_t>());
}

std::string stringMember(const JsonFile& file, const Json& object, const char* name, const std::string& where) {
    const Json* value = member(object, name);
    if (!value) return "";
    if (!value->is_string()) file.at(where).fail(std::string(name) + " is " + value->dump() + ", not a string");
    return value->get<std::string>();
}

const Json& arrayMember(const JsonFile& file, const Json& object, const char* name, const std::string& where) {
    static const Json empty = Json::array();
    const Json* value = member(object, name);
    if (!value) return empty;
    if (!value->is_array()) file.at(where).fail(std::string(name) + " is not an array");
    return *value;
}

Properties readProperties(const JsonFile& file, const Json& owner, const std::string& where) {
    Properties properties;
    for (const Json& p : arrayMember(file, owner, "properties", where)) {
        std::string name = stringMember(file, p, "name", where + ".properties");
        const Json* value = member(p, "value");
        if (!value) continue;
        properties[name] = value->is_string() ? value->get<std::string>() : value->dump();
    }
    return properties;
}

Tileset readTileset(const JsonFile& file, const Json& node, const std::string& where) {
    if (!node.is_object()) file.at(where).fail("a tileset that is not an object");
    Tileset set;
    set.place = file.at(where);
    set.name = stringMember(file, node, "name", where);
    set.tileWidth = intMember(file, node, "tilewidth", where, 0, 1, MaxTileSide, true);
    set.tileHeight = intMember(file, node, "tileheight", where, 0, 1, MaxTileSide, true);
    set.tileCount = intMember(file, node, "tilecount", where, 0, 0, MaxTilesetCount);
    set.columns = intMember(file, node, "columns", where, 0, 0, MaxTilesetCount);
    set.margin = intMember(file, node, "margin", where, 0, 0, MaxTileSide);
    set.spacing = intMember(file, node, "spacing", where, 0, 0, MaxTileSide);
    std::string image = stringMember(file, node, "image", where);
    if (!image.empty()) set.image = besideFile(file.path, image);
    const Json& tiles = arrayMember(file, node, "tiles", where);
    for (size_t i = 0; i < tiles.size(); ++i) {
        std::string at = where + ".tiles[" + std::to_string(i) + "]";
        int id = intMember(file, tiles[i], "id", at, 0, 0, MaxTileId, true);
        Tile& tile = set.tiles[id];
        tile.properties = readProperties(file, tiles[i], at);
        std::string own = stringMember(file, tiles[i], "image", at);
        if (!own.empty()) tile.image = besideFile(file.path, own);
        for (const Json& f : arrayMember(file, tiles[i], "animation", at)) {
            tile.animation.push_back(Frame{intMember(file, f, "tileid", at + ".animation", 0, 0, MaxTileId, true),
                                           intMember(file, f, "duration", at + ".animation", 0, 0, MaxFrameDuration, true)});
        }
    }
    return set;
}

void readLayers(const JsonFile& file, const Json& parent, const std::string& where, const Map& map, std::vector<Layer>& layers,
                int depth = 0) {
    if (depth > MaxGroupDepth) file.at(where).fail("groups nested more than " + std::to_string(MaxGroupDepth) + " deep");
    const size_t count = size_t(map.width) * size_t(map.height);
    const Json& list = arrayMember(file, parent, "layers", where);
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& node = list[i];
        std::string name = stringMember(file, node, "name", where);
        std::string at = where + ".layers[" + std::to_string(i) + "] '" + name + "'";
        std::string type = stringMember(file, node, "type", at);
        if (type == "group") {
            readLayers(file, node, at, map, layers, depth + 1);
            continue;
        }
        if (type != "tilelayer") continue;
        checkLayerBudget(map, layers.size() + 1, file.at(at));
        Layer layer;
        layer.place = file.at(at);
        layer.name = name;
        layer.properties = readProperties(file, node, at);
        if (member(node, "chunks")) layer.place.fail("layer data in chunks (an infinite map); Quazo reads fixed-size maps");
        const Json* data = member(node, "data");
        if (!data) layer.place.fail("no data");
        if (data->is_array()) {
            checkCellCount(data->size(), count, layer.place);
            layer.cells.reserve(count);
            // A number's JSON text is its digits; anything else (a sign, a fraction, a string) is refused.
            for (const Json& gid : *data) layer.cells.push_back(parseGid(gid.dump(), layer.place));
        } else if (data->is_string()) {
            std::string encoding = stringMember(file, node, "encoding", at);
            layer.cells = decodeLayerData(encoding.empty() ? "csv" : encoding, stringMember(file, node, "compression", at),
                                          data->get<std::string>(), count, layer.place);
        } else {
            layer.place.fail("data is neither an array nor a string");
        }
        layers.push_back(std::move(layer));
    }
}

}  // namespace

Map readJsonMap(const std::string& path, const std::string& text) {
    JsonFile file{path};
    Json root = parse(path, text);
    if (!root.is_object()) file.at("top").fail("not a Tiled map (no JSON object)");
    Map map;
    map.place = Place{path};
    if (stringMember(file, root, "type", "top") != "map") map.place.fail("not a Tiled map (type is not \"map\")");
    const Json* infinite = member(root, "infinite");
    checkMapKind(stringMember(file, root, "orientation", "top"), infinite && infinite->is_boolean() && infinite->get<bool>(), map.place);
    map.width = intMember(file, root, "width", "top", 0, 1, MaxMapSide, true);
    map.height = intMember(file, root, "height", "top", 0, 1, MaxMapSide, true);
    checkMapSize(map);
    map.tileWidth = intMember(file, root, "tilewidth", "top", 0, 1, MaxTileSide, true);
    map.tileHeight = intMember(file, root, "tileheight", "top", 0, 1, MaxTileSide, true);
    map.properties = readProperties(file, root, "top");
    const Json& sets = arrayMember(file, root, "tilesets", "top");
    for (size_t i = 0; i < sets.size(); ++i) {
        std::string at = "tilesets[" + std::to_string(i) + "]";
        int firstGid = intMember(file, sets[i], "firstgid", at, 1, 1, int(GidMask), true);
        std::string source = stringMember(file, sets[i], "source", at);
        Tileset set = source.empty() ? readTileset(file, sets[i], at) : readTilesetFile(besideFile(path, source), file.at(at));
        set.firstGid = firstGid;
        map.tilesets.push_back(std::move(set));
    }
    readLayers(file, root, "top", map, map.layers);
    return map;
}

Tileset readJsonTileset(const std::string& path, const std::string& text) {
    JsonFile file{path};
    return readTileset(file, parse(path, text), "top");
}

}  // namespace tiled
