// tools/map/tiled_xml.cpp -- Tiled's XML maps (.tmx) and tilesets (.tsx), read with pugixml.
#include <pugixml.hpp>

#include <cstdlib>

#include "tiled_read.h"

namespace tiled {

namespace {

// Ties parsed nodes back to lines of the source for error messages. The text is borrowed and must
// outlive this object.
struct XmlFile {
    std::string path;
    const std::string* text = nullptr;

    Place at(const pugi::xml_node& node) const {
        // pugixml gives a negative offset when it has no position for a node, such as an empty
        // handle; the message then points to the start of the file.
        ptrdiff_t offset = node.offset_debug();
        return at(offset < 0 ? size_t(0) : size_t(offset));
    }
    Place at(size_t offset) const { return Place{path, lineAt(*text, offset)}; }
};

// root is a handle into memory the document owns, so the caller must keep the returned document
// alive for as long as it uses root or nodes under it.
pugi::xml_document parse(const XmlFile& file, const std::string& rootName, pugi::xml_node& root) {
    pugi::xml_document document;
    // load_buffer parses a copy, which leaves the source text unchanged for the line lookups in
    // at().
    pugi::xml_parse_result result = document.load_buffer(file.text->data(), file.text->size());
    if (!result) file.at(size_t(result.offset)).fail(std::string("malformed XML: ") + result.description());
    root = document.child(rootName.c_str());
    if (!root) file.at(size_t(0)).fail("no <" + rootName + "> element");
    return document;
}

// A missing attribute gives the fallback without a range check, so a fallback may lie outside low
// to high; with required set it is not used.
int intAttribute(const XmlFile& file, const pugi::xml_node& node, const char* name, int fallback, int low, int high,
                 bool required = false) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        if (required) file.at(node).fail(std::string("<") + node.name() + "> without " + name);
        return fallback;
    }
    const char* text = attribute.value();
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // The empty string needs its own test, since strtol stops at its end and would pass it as 0.
    // "16px" fails because parsing stops at the p. A number too large for long comes back clamped
    // to its limit, which the range test refuses while high is below that limit.
    if (!*text || *end != '\0' || v < low || v > high) {
        file.at(node).fail(std::string(name) + " is " + quoted(text) + ", not a whole number from " + std::to_string(low) +
                           " to " + std::to_string(high));
    }
    return static_cast<int>(v);
}

// An owner without <properties> gives an empty result, because pugixml's null nodes have no
// children. A name given twice keeps its last value.
Properties readProperties(const pugi::xml_node& owner) {
    Properties properties;
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        // Tiled writes multi-line strings as the element's text.
        properties[p.attribute("name").value()] = p.attribute("value") ? p.attribute("value").value() : p.text().get();
    }
    return properties;
}

// A tile's collision shapes: the objects of its <objectgroup>.
std::vector<Shape> readShapes(const XmlFile& file, const pugi::xml_node& tile) {
    std::vector<Shape> shapes;
    size_t corners = 0;
    for (pugi::xml_node o : tile.child("objectgroup").children("object")) {
        Shape shape;
        // Missing numbers read as 0, as do ones pugixml cannot convert; unlike intAttribute this
        // reports no error.
        shape.x = o.attribute("x").as_double();
        shape.y = o.attribute("y").as_double();
        shape.width = o.attribute("width").as_double();
        shape.height = o.attribute("height").as_double();
        shape.rotation = o.attribute("rotation").as_double();
        shape.properties = readProperties(o);
        // An object with none of the child elements tested here keeps the kind that Shape starts
        // with.
        if (o.child("ellipse")) {
            shape.kind = Shape::Ellipse;
        } else if (pugi::xml_node polygon = o.child("polygon")) {
            shape.kind = Shape::Polygon;
            std::string text = polygon.attribute("points").value();
            const char* p = text.c_str();
            // Each round reads one pair: for "0,0 16,8" strtod stops at the comma, the second call
            // reads y, and the spaces are skipped. The end == p tests refuse text that is no
            // number, so each round moves forward or fails. An empty list gives no points.
            while (*p) {
                char* end = nullptr;
                const double px = std::strtod(p, &end);
                if (end == p || *end != ',') file.at(polygon).fail("polygon points are not 'x,y x,y ...'");
                p = end + 1;
                const double py = std::strtod(p, &end);
                if (end == p) file.at(polygon).fail("polygon points are not 'x,y x,y ...'");
                p = end;
                while (*p == ' ') ++p;
                shape.points.emplace_back(px, py);
            }
        } else if (o.child("polyline") || o.child("point") || o.child("text")) {
            shape.kind = Shape::NoArea;
        }
        // A shape costs one plus its points: a four-cornered polygon adds 5, a shape without
        // points 1. The totals run over all shapes of this tile and include the current one before
        // it is stored.
        corners += shape.points.size() + 1;
        checkShapeBudget(shapes.size() + 1, corners, file.at(o));
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// Serves both a tileset written inside a map and the root of a tileset file. The first gid is not
// read here, as it belongs to the map's element; readXmlMap sets it.
Tileset readTileset(const XmlFile& file, const pugi::xml_node& node) {
    Tileset set;
    set.place = file.at(node);
    set.name = node.attribute("name").value();
    set.tileWidth = intAttribute(file, node, "tilewidth", 0, 1, MaxTileSide, true);
    set.tileHeight = intAttribute(file, node, "tileheight", 0, 1, MaxTileSide, true);
    // 0 stands for not given, for this and for columns: TileSource then works the number out from
    // the picture's size.
    set.tileCount = intAttribute(file, node, "tilecount", 0, 0, MaxTilesetCount);
    set.columns = intAttribute(file, node, "columns", 0, 0, MaxTilesetCount);
    set.margin = intAttribute(file, node, "margin", 0, 0, MaxTileSide);
    set.spacing = intAttribute(file, node, "spacing", 0, 0, MaxTileSide);
    if (pugi::xml_node image = node.child("image")) {
        if (!image.attribute("source")) file.at(image).fail("<image> without a source (Quazo reads PNG files)");
        // Picture paths are taken relative to the file that holds the tileset, which for an
        // external tileset is not the map.
        set.image = besideFile(file.path, image.attribute("source").value());
    }
    for (pugi::xml_node t : node.children("tile")) {
        int id = intAttribute(file, t, "id", 0, 0, MaxTileId, true);
        // Creates the entry even if the element holds nothing but its id, so that id still counts
        // towards the highest one in a collection.
        Tile& tile = set.tiles[id];
        tile.properties = readProperties(t);
        if (pugi::xml_node image = t.child("image")) {
            tile.image = besideFile(file.path, image.attribute("source").value());
        }
        tile.shapes = readShapes(file, t);
        for (pugi::xml_node f : t.child("animation").children("frame")) {
            tile.animation.push_back(Frame{intAttribute(file, f, "tileid", 0, 0, MaxTileId, true),
                                           intAttribute(file, f, "duration", 0, 0, MaxFrameDuration, true)});
        }
    }
    return set;
}

// A comment or a CDATA section inside the element splits its text into several nodes, so the
// pieces are joined in order; taking the first would cut the data short.
std::string dataText(const pugi::xml_node& data) {
    std::string text;
    for (pugi::xml_node child : data.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

// How Tiled shows a layer or group, within its group's look.
Look readLook(const XmlFile& file, const pugi::xml_node& node, const Look& group) {
    Look look;
    // Missing attributes take the values that change nothing: visible, opacity 1, parallax 1,
    // offset 0.
    look.visible = node.attribute("visible").as_int(1) != 0;
    look.opacity = checkOpacity(node.attribute("opacity").as_double(1), file.at(node));
    look.tint = parseTint(node.attribute("tintcolor").value(), file.at(node));
    look.offsetX = node.attribute("offsetx").as_double();
    look.offsetY = node.attribute("offsety").as_double();
    // Parallax is checked and not stored in the look.
    checkParallax(node.attribute("parallaxx").as_double(1), node.attribute("parallaxy").as_double(1), node.attribute("name").value(),
                  file.at(node));
    // The group's look was itself combined with its parents' on the way down, so one step covers
    // the whole nesting.
    return look.inside(group);
}

// Walks the tree depth first and flattens groups into one list in document order. map.width and
// map.height must be set before the call, as they give the cell count each layer must have.
void readLayers(const XmlFile& file, const pugi::xml_node& parent, Map& map, std::vector<Layer>& layers, const Look& group = Look{},
                int depth = 0) {
    // Bounds the recursion before any child is read. The map itself is depth 0, so exactly
    // MaxGroupDepth nested groups are still accepted.
    if (depth > MaxGroupDepth) file.at(parent).fail("groups nested more than " + std::to_string(MaxGroupDepth) + " deep");
    const size_t count = size_t(map.width) * size_t(map.height);
    for (pugi::xml_node node : parent.children()) {
        std::string kind = node.name();
        if (kind == "group") {
            readLayers(file, node, map, layers, readLook(file, node, group), depth + 1);
            continue;
        }
        if (kind == "objectgroup" || kind == "imagelayer") {
            // Layers that are not imported are noted by kind and name, while other elements, such
            // as <properties> or <tileset>, are skipped below without a note.
            map.leftOut.push_back(std::string(kind == "objectgroup" ? "object" : "image") + " layer " + quoted(node.attribute("name").value()));
            continue;
        }
        if (kind != "layer") continue;
        // Asked before the cells are read, so a layer over the budget is refused before its data
        // takes memory.
        checkLayerBudget(map, layers.size() + 1, file.at(node));
        Layer layer;
        layer.place = file.at(node);
        layer.name = node.attribute("name").value();
        layer.properties = readProperties(node);
        layer.look = readLook(file, node, group);
        pugi::xml_node data = node.child("data");
        if (!data) layer.place.fail("layer '" + layer.name + "' without <data>");
        if (data.child("chunk")) file.at(data).fail("layer data in chunks (an infinite map); Quazo reads fixed-size maps");
        const LayerData at{file.at(data), layer.name, map.width};
        if (!data.attribute("encoding")) {
            for (pugi::xml_node tile : data.children("tile")) {
                // Stops at the first cell too many and does not collect the rest: on a 2 x 2 map
                // the fifth <tile> fails. Too few can be known only after the loop, which is
                // checkCellCount's part.
                if (layer.cells.size() == count) at.fail("layer data holds more than the map's " + std::to_string(count) + " cells");
                // Tiled writes an empty cell as <tile/>.
                pugi::xml_attribute gid = tile.attribute("gid");
                // A missing gid becomes 0, which TileSource::resolve() turns into an empty ref.
                layer.cells.push_back(gid ? parseGid(gid.value(), at, layer.cells.size()) : 0);
            }
            checkCellCount(layer.cells.size(), count, at);
        } else {
            // A missing compression attribute arrives as an empty string.
            layer.cells = decodeLayerData(data.attribute("encoding").value(), data.attribute("compression").value(),
                                          dataText(data), count, at);
        }
        layers.push_back(std::move(layer));
    }
}

}  // namespace

Map readXmlMap(const std::string& path, const std::string& text) {
    XmlFile file{path, &text};
    pugi::xml_node root;
    // Not used by name again, but it owns the nodes that root and everything read below refer to.
    pugi::xml_document document = parse(file, "map", root);
    Map map;
    map.place = file.at(root);
    checkMapKind(root.attribute("orientation").value(), root.attribute("infinite").as_int() != 0, map.place);
    // Sizes are read and checked before the layers, since readLayers multiplies them for its cell
    // count.
    map.width = intAttribute(file, root, "width", 0, 1, MaxMapSide, true);
    map.height = intAttribute(file, root, "height", 0, 1, MaxMapSide, true);
    checkMapSize(map);
    map.tileWidth = intAttribute(file, root, "tilewidth", 0, 1, MaxTileSide, true);
    map.tileHeight = intAttribute(file, root, "tileheight", 0, 1, MaxTileSide, true);
    map.properties = readProperties(root);
    for (pugi::xml_node node : root.children("tileset")) {
        // Read from the map's element for both kinds of tileset. The limit is GidMask because
        // resolve() compares first gids with cell numbers masked by it.
        int firstGid = intAttribute(file, node, "firstgid", 1, 1, int(GidMask), true);
        Tileset set;
        if (node.attribute("source")) {
            // The path is relative to the map, and the place passed along is the line in the map
            // that names the tileset.
            set = readTilesetFile(besideFile(path, node.attribute("source").value()), file.at(node));
        } else {
            set = readTileset(file, node);
        }
        // Set after reading, as either branch replaces the whole set.
        set.firstGid = firstGid;
        map.tilesets.push_back(std::move(set));
    }
    readLayers(file, root, map, map.layers);
    return map;
}

// The result has no first gid from the file; the map that refers to the tileset supplies it.
Tileset readXmlTileset(const std::string& path, const std::string& text) {
    XmlFile file{path, &text};
    pugi::xml_node root;
    pugi::xml_document document = parse(file, "tileset", root);
    return readTileset(file, root);
}

}  // namespace tiled
