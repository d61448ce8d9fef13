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

double numberMember(const JsonFile& file, const Json& object, const char* name, const std::string& where, double fallback) {
    const Json* value = member(object, name);
    if (!value) return fallback;
    if (!value->is_number()) file.at(where).fail(std::string(name) + " is " + value->dump().substr(0, 40) + ", not a number");
    return value->get<double>();
}

// A tile's collision shapes: the objects of its "objectgroup".
std::vector<Shape> readShapes(const JsonFile& file, const Json& tile, const std::string& where) {
    std::vector<Shape> shapes;
    const Json* group = member(tile, "objectgroup");
    if (!group) return shapes;
    const std::string at = where + ".objectgroup";
    const Json& objects = arrayMember(file, *group, "objects", at);
    size_t corners = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        const std::string here = at + ".objects[" + std::to_string(i) + "]";
        Shape shape;
        shape.x = numberMember(file, o, "x", here, 0);
        shape.y = numberMember(file, o, "y", here, 0);
        shape.width = numberMember(file, o, "width", here, 0);
        shape.height = numberMember(file, o, "height", here, 0);
        shape.rotation = numberMember(file, o, "rotation", here, 0);
        shape.properties = readProperties(file, o, here);
        const Json* flag = member(o, "ellipse");
        if (flag && flag->is_boolean() && flag->get<bool>()) {
            shape.kind = Shape::Ellipse;
        } else if (member(o, "polygon")) {
            shape.kind = Shape::Polygon;
            for (const Json& p : arrayMember(file, o, "polygon", here)) {
                shape.points.emplace_back(numberMember(file, p, "x", here + ".polygon", 0), numberMember(file, p, "y", here + ".polygon", 0));
            }
        } else if (member(o, "polyline") || member(o, "point") || member(o, "text")) {
            shape.kind = Shape::NoArea;
        }
        corners += shape.points.size() + 1;
        checkShapeBudget(shapes.size() + 1, corners, file.at(here));
        shapes.push_back(std::move(shape));
    }
    return shapes;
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
        tile.shapes = readShapes(file, tiles[i], at);
        for (const Json& f : arrayMember(file, tiles[i], "animation", at)) {
            tile.animation.push_back(Frame{intMember(file, f, "tileid", at + ".animation", 0, 0, MaxTileId, true),
                                           intMember(file, f, "duration", at + ".animation", 0, 0, MaxFrameDuration, true)});
        }
    }
    return set;
}

// How Tiled shows a layer or group, within its group's look.
Look readLook(const JsonFile& file, const Json& node, const std::string& at, const std::string& name, const Look& group) {
    Look look;
    const Json* visible = member(node, "visible");
    look.visible = !(visible && visible->is_boolean() && !visible->get<bool>());
    look.opacity = checkOpacity(numberMember(file, node, "opacity", at, 1), file.at(at));
    look.tint = parseTint(stringMember(file, node, "tintcolor", at), file.at(at));
    look.offsetX = numberMember(file, node, "offsetx", at, 0);
    look.offsetY = numberMember(file, node, "offsety", at, 0);
    checkParallax(numberMember(file, node, "parallaxx", at, 1), numberMember(file, node, "parallaxy", at, 1), name, file.at(at));
    return look.inside(group);
}

void readLayers(const JsonFile& file, const Json& parent, const std::string& where, Map& map, std::vector<Layer>& layers,
                const Look& group = Look{}, int depth = 0) {
    if (depth > MaxGroupDepth) file.at(where).fail("groups nested more than " + std::to_string(MaxGroupDepth) + " deep");
    const size_t count = size_t(map.width) * size_t(map.height);
    const Json& list = arrayMember(file, parent, "layers", where);
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& node = list[i];
        std::string name = stringMember(file, node, "name", where);
        std::string at = where + ".layers[" + std::to_string(i) + "] '" + name + "'";
        std::string type = stringMember(file, node, "type", at);
        if (type == "group") {
            readLayers(file, node, at, map, layers, readLook(file, node, at, name, group), depth + 1);
            continue;
        }
        if (type == "objectgroup" || type == "imagelayer") {
            map.leftOut.push_back(std::string(type == "objectgroup" ? "object" : "image") + " layer '" + name + "'");
            continue;
        }
        if (type != "tilelayer") continue;
        checkLayerBudget(map, layers.size() + 1, file.at(at));
        Layer layer;
        layer.place = file.at(at);
        layer.name = name;
        layer.properties = readProperties(file, node, at);
        layer.look = readLook(file, node, at, name, group);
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
