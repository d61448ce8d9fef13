// tools/map/tiled_json.cpp -- Tiled's JSON maps (.tmj) and tilesets (.tsj), read with nlohmann/json.
#include <nlohmann/json.hpp>

#include <iterator>
#include <memory>

#include "kit/report.h"
#include "tiled_read.h"

namespace tiled {

namespace {

using Json = nlohmann::json;

// Where a value is: its JSON pointer, to find its line when a message needs one, and its path as a
// message shows it ("layers[0].data"; empty at the top). Members are the reader's own names.
struct JsonAt {
    // The pointer is built without escaping, which holds because the names this reader passes
    // contain neither "~" nor "/". Starting from an empty JsonAt, / "layers" / 0 / "data" gives
    // the pointer "/layers/0/data" and the shown path "layers[0].data".
    std::string pointer;
    std::string shown;
    JsonAt operator/(const char* member) const { return {pointer + "/" + member, shown.empty() ? member : shown + "." + member}; }
    JsonAt operator/(size_t index) const {
        return {pointer + "/" + std::to_string(index), shown + "[" + std::to_string(index) + "]"};
    }
};

// An iterator over the text that tells how far the parser has read.
struct ReadingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    const char* at;
    // Points at a variable of the caller's, so that every copy the parser makes of the iterator
    // reports to the same place.
    const char** furthest;
    reference operator*() const { return *at; }
    // The recorded address is one past the character just consumed. The forward category leaves ++
    // as the only way to advance, so no step goes unrecorded.
    ReadingIterator& operator++() {
        *furthest = ++at;
        return *this;
    }
    ReadingIterator operator++(int) {
        ReadingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const ReadingIterator& other) const { return at == other.at; }
    bool operator!=(const ReadingIterator& other) const { return at != other.at; }
};

// Reads the text as JSON once more to find where the value at a pointer starts: the last such
// value, as the parser keeps the last of repeated members. Nothing but a message pays for it, and it
// keeps its own stack, however deep the values nest.
class ValueFinder : public nlohmann::json_sax<Json> {
public:
    // Target and furthest are kept by reference and pointer, so both must outlive the finder. The
    // iterators given to the parser have to write to the same furthest, as enter() reads it while
    // the parse is under way.
    ValueFinder(const std::string& target, const char* begin, const char* const* furthest)
        : target_(target), begin_(begin), furthest_(furthest) {}
    bool found() const { return found_; }
    size_t offset() const { return offset_; }

    // The handlers for values return true even after a match, so the parse runs to the end of the
    // text and a later value at the same pointer can replace an earlier one.
    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return open(false); }
    // The name is escaped as JSON pointers require: a member "a/b" becomes the step "a~1b" and
    // cannot be mistaken for a member "b" inside "a". It stays in the object's frame until enter()
    // adds it to the path for the value that follows.
    bool key(string_t& name) override {
        std::string& step = frames_.back().key;
        step.clear();
        for (char c : name) step += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // One for each container still open, the innermost last. An array's frame uses index for the
    // next step and an object's frame uses key.
    struct Frame {
        bool array = false;
        size_t index = 0;
        std::string key;
        size_t length = 0;  // of the path before this container's step
    };
    // A value starts: the path takes its step, and is it the one looked for?
    size_t enter() {
        // The length before the step is handed back so that leave() can cut the path to it. The
        // top value has no frame around it, takes no step and so matches the empty pointer.
        const size_t length = path_.size();
        if (!frames_.empty()) {
            const Frame& frame = frames_.back();
            path_ += '/';
            path_ += frame.array ? std::to_string(frame.index) : frame.key;
        }
        if (path_ == target_) {
            found_ = true;
            // The parser has read the value's first character, or its whole token and one more.
            const size_t read = size_t(*furthest_ - begin_);
            // At an opening bracket this is the bracket itself, at a string its closing quote. A
            // number ends only when the next character is read: in "[12,3]" four characters are
            // read when 12 is reported, giving offset 3, the comma. At worst that is the newline
            // ending the number's own line, and a JSON string holds no raw newline, so the line
            // still comes out right.
            offset_ = read > 0 ? read - 1 : 0;
        }
        return length;
    }
    // Undoes the step of a finished value. Only an array counts on to its next element, as an
    // object gets a new key before its next value.
    void leave(size_t length) {
        path_.resize(length);
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    bool scalar() {
        leave(enter());
        return true;
    }
    bool open(bool array) {
        // The step belongs to the container around this value, so it is taken before the value's
        // own frame is pushed.
        const size_t length = enter();
        frames_.push_back(Frame{array, 0, {}, length});
        return true;
    }
    bool close() {
        // The frame goes before leave() so that the index counted up is the parent's. In "[[5],6]"
        // the inner array is "/0" and its 5 is "/0/0"; closing it cuts the path back to empty and
        // moves the outer index to 1, so 6 is found at "/1".
        const size_t length = frames_.back().length;
        frames_.pop_back();
        leave(length);
        return true;
    }

    const std::string& target_;
    const char* begin_;
    const char* const* furthest_;
    std::vector<Frame> frames_;
    std::string path_;
    bool found_ = false;
    size_t offset_ = 0;
};

// The line the value at pointer starts on, 0 when it is not there.
int lineOf(const std::string& text, const std::string& pointer) {
    // The two iterators and the finder share this one variable, which is how the finder learns the
    // position: the library's SAX events for values carry none.
    const char* furthest = text.data();
    ValueFinder finder(pointer, text.data(), &furthest);
    Json::sax_parse(ReadingIterator{text.data(), &furthest}, ReadingIterator{text.data() + text.size(), &furthest}, &finder);
    return finder.found() ? lineAt(text, finder.offset()) : 0;
}

// A value as a message shows it: a number, true, false or null as written, a string quoted and cut
// short, an array or object by its kind and size. Never serialised whole: it may nest 100000 deep.
std::string shown(const Json& value) {
    auto count = [](size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    switch (value.type()) {
    case Json::value_t::string: return "the string " + quoted(value.get_ref<const std::string&>());
    case Json::value_t::array: return value.empty() ? "an empty array" : "an array of " + count(value.size(), "value", "values");
    case Json::value_t::object: return value.empty() ? "an empty object" : "an object of " + count(value.size(), "member", "members");
    case Json::value_t::binary: return "binary data";
    default: return value.dump();  // a number, true, false or null: a few characters
    }
}

struct JsonFile {
    std::string path;
    std::shared_ptr<const std::string> text;  // kept by the places of the map's layers and tilesets

    // The closure holds its own share of the text and its own copy of the pointer, so a Place
    // stays usable after this JsonFile and the parsed document are gone. The text is searched only
    // when findLine is called.
    Place at(const JsonAt& where) const {
        Place place{path};
        place.findLine = [text = text, pointer = where.pointer] { return lineOf(*text, pointer); };
        return place;
    }
    // "FILE:LINE: PATH: what" ("FILE:LINE: what" at the top).
    [[noreturn]] void fail(const JsonAt& where, const std::string& what) const {
        at(where).fail(where.shown.empty() ? what : where.shown + ": " + what);
    }
};

Json parse(const JsonFile& file) {
    const std::string& text = *file.text;
    // Needed for the out_of_range case: that exception, unlike parse_error, carries no byte
    // position, so the line comes from how far the iterators got.
    const char* furthest = text.data();
    try {
        return Json::parse(ReadingIterator{text.data(), &furthest}, ReadingIterator{text.data() + text.size(), &furthest});
    } catch (const Json::parse_error& e) {
        // The library's message quotes the token it stopped in, which may be long.
        Place(file.path, lineAt(text, e.byte)).fail("malformed JSON: " + kit::shortened(e.what(), 160));
    } catch (const Json::out_of_range&) {
        // 1e400: no field takes it, and the library's message would quote all its digits.
        Place(file.path, lineAt(text, size_t(furthest - text.data()))).fail("a number too large for any field");
    }
}

// A value that is not an object is treated as one without members, so callers can pass any list
// element unchecked: its optional members take their fallbacks and its required ones are refused.
// A member written as null is present and gives a pointer to that null. The pointer leads into the
// document and is valid only as long as that lives.
const Json* member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

int intMember(const JsonFile& file, const Json& object, const char* name, const JsonAt& where, int fallback, int low,
              int high, bool required = false) {
    const Json* value = member(object, name);
    if (!value) {
        // A missing member has no position of its own, so the message points at the object that
        // should hold it.
        if (required) file.fail(where, std::string("no ") + name);
        return fallback;
    }
    // The range is checked in 64 bits, before the cast to int could cut anything off. A number
    // such as 32.0 is a floating value to the library and is refused. One above the signed 64-bit
    // range turns negative in get, 18446744073709551615 into -1 for example, and fails against
    // low, which is 0 or 1 in the calls here.
    if (!value->is_number_integer() || value->get<int64_t>() < low || value->get<int64_t>() > high) {
        const JsonAt here = where / name;
        file.at(here).fail(here.shown + " is " + shown(*value) + ", not a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high));
    }
    return static_cast<int>(value->get<int64_t>());
}

std::string stringMember(const JsonFile& file, const Json& object, const char* name, const JsonAt& where) {
    const Json* value = member(object, name);
    // Absent and empty look the same to the caller, which suits members such as "source" and
    // "image", where both mean there is none.
    if (!value) return "";
    if (!value->is_string()) {
        const JsonAt here = where / name;
        file.at(here).fail(here.shown + " is " + shown(*value) + ", not a string");
    }
    return value->get<std::string>();
}

const Json& arrayMember(const JsonFile& file, const Json& object, const char* name, const JsonAt& where) {
    // Static because a reference is returned: an absent list must still refer to something after
    // the call, and callers then simply loop zero times.
    static const Json empty = Json::array();
    const Json* value = member(object, name);
    if (!value) return empty;
    if (!value->is_array()) {
        const JsonAt here = where / name;
        file.at(here).fail(here.shown + " is " + shown(*value) + ", not an array");
    }
    return *value;
}

Properties readProperties(const JsonFile& file, const Json& owner, const JsonAt& where) {
    Properties properties;
    const Json& list = arrayMember(file, owner, "properties", where);
    // Values end up as text whatever their JSON type: true is stored as "true" and 5 as "5".
    // Strings are stored whole and not through shown(), which would quote and shorten them. When a
    // name is repeated the last value wins, and an entry without a value is skipped.
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string name = stringMember(file, list[i], "name", where / "properties" / i);
        const Json* value = member(list[i], "value");
        if (!value) continue;
        // A class property's value is an object: its kind, as a refusal of it would name it.
        properties[name] = value->is_string() ? value->get<std::string>() : shown(*value);
    }
    return properties;
}

double numberMember(const JsonFile& file, const Json& object, const char* name, const JsonAt& where, double fallback) {
    const Json* value = member(object, name);
    if (!value) return fallback;
    // Whole numbers pass as well and are converted, so "x": 4 and "x": 4.5 are both accepted.
    if (!value->is_number()) {
        const JsonAt here = where / name;
        file.at(here).fail(here.shown + " is " + shown(*value) + ", not a number");
    }
    return value->get<double>();
}

// A tile's collision shapes: the objects of its "objectgroup".
std::vector<Shape> readShapes(const JsonFile& file, const Json& tile, const JsonAt& where) {
    std::vector<Shape> shapes;
    const Json* group = member(tile, "objectgroup");
    if (!group) return shapes;
    const JsonAt at = where / "objectgroup";
    const Json& objects = arrayMember(file, *group, "objects", at);
    size_t corners = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        const JsonAt here = at / "objects" / i;
        Shape shape;
        shape.x = numberMember(file, o, "x", here, 0);
        shape.y = numberMember(file, o, "y", here, 0);
        shape.width = numberMember(file, o, "width", here, 0);
        shape.height = numberMember(file, o, "height", here, 0);
        shape.rotation = numberMember(file, o, "rotation", here, 0);
        shape.properties = readProperties(file, o, here);
        // An ellipse counts only when the member is the boolean true, while for the other kinds it
        // is enough that the member exists. An object with none of them keeps the kind a new Shape
        // starts with.
        const Json* flag = member(o, "ellipse");
        if (flag && flag->is_boolean() && flag->get<bool>()) {
            shape.kind = Shape::Ellipse;
        } else if (member(o, "polygon")) {
            shape.kind = Shape::Polygon;
            const Json& points = arrayMember(file, o, "polygon", here);
            for (size_t k = 0; k < points.size(); ++k) {
                const JsonAt point = here / "polygon" / k;
                shape.points.emplace_back(numberMember(file, points[k], "x", point, 0), numberMember(file, points[k], "y", point, 0));
            }
        } else if (member(o, "polyline") || member(o, "point") || member(o, "text")) {
            shape.kind = Shape::NoArea;
        }
        // Each shape costs one besides its points, so shapes without points use up the budget too:
        // a rectangle and a triangle come to 1 + (3 + 1) = 5. The check runs before the shape is
        // stored, with the count it would bring.
        corners += shape.points.size() + 1;
        checkShapeBudget(shapes.size() + 1, corners, file.at(here));
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// Serves both a tileset written inside a map and one in a file of its own. It leaves firstGid
// alone, since that number belongs to the map's reference to the tileset; readJsonMap sets it
// afterwards.
Tileset readTileset(const JsonFile& file, const Json& node, const JsonAt& where) {
    if (!node.is_object()) file.fail(where, "a tileset that is " + shown(node) + ", not an object");
    Tileset set;
    set.place = file.at(where);
    set.name = stringMember(file, node, "name", where);
    set.tileWidth = intMember(file, node, "tilewidth", where, 0, 1, MaxTileSide, true);
    set.tileHeight = intMember(file, node, "tileheight", where, 0, 1, MaxTileSide, true);
    // The tile sizes above are required and at least 1, but the count, columns, margin and spacing
    // may be absent and are then 0. Whoever uses them has to expect that.
    set.tileCount = intMember(file, node, "tilecount", where, 0, 0, MaxTilesetCount);
    set.columns = intMember(file, node, "columns", where, 0, 0, MaxTilesetCount);
    set.margin = intMember(file, node, "margin", where, 0, 0, MaxTileSide);
    set.spacing = intMember(file, node, "spacing", where, 0, 0, MaxTileSide);
    std::string image = stringMember(file, node, "image", where);
    // Image paths are taken relative to the file that names them, so a tileset in its own file
    // resolves against its own path and not the map's.
    if (!image.empty()) set.image = besideFile(file.path, image);
    const Json& tiles = arrayMember(file, node, "tiles", where);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const JsonAt at = where / "tiles" / i;
        int id = intMember(file, tiles[i], "id", at, 0, 0, MaxTileId, true);
        // The key is the tile's own id and not its position in the list, as a list may name only
        // some of the tiles.
        Tile& tile = set.tiles[id];
        tile.properties = readProperties(file, tiles[i], at);
        std::string own = stringMember(file, tiles[i], "image", at);
        if (!own.empty()) tile.image = besideFile(file.path, own);
        tile.shapes = readShapes(file, tiles[i], at);
        const Json& frames = arrayMember(file, tiles[i], "animation", at);
        for (size_t k = 0; k < frames.size(); ++k) {
            const JsonAt frame = at / "animation" / k;
            // Both members are required, and braces evaluate from left to right, so a frame
            // lacking both is refused for its tileid first.
            tile.animation.push_back(Frame{intMember(file, frames[k], "tileid", frame, 0, 0, MaxTileId, true),
                                           intMember(file, frames[k], "duration", frame, 0, 0, MaxFrameDuration, true)});
        }
    }
    return set;
}

// How Tiled shows a layer or group, within its group's look.
Look readLook(const JsonFile& file, const Json& node, const JsonAt& at, const std::string& name, const Look& group) {
    Look look;
    const Json* visible = member(node, "visible");
    // Only an explicit false hides a layer; an absent member or one of another type leaves it
    // visible.
    look.visible = !(visible && visible->is_boolean() && !visible->get<bool>());
    look.opacity = checkOpacity(numberMember(file, node, "opacity", at, 1), file.at(at));
    look.tint = parseTint(stringMember(file, node, "tintcolor", at), file.at(at));
    look.offsetX = numberMember(file, node, "offsetx", at, 0);
    look.offsetY = numberMember(file, node, "offsety", at, 0);
    // Parallax is checked but not kept in the look; an absent factor counts as 1.
    checkParallax(numberMember(file, node, "parallaxx", at, 1), numberMember(file, node, "parallaxy", at, 1), name, file.at(at));
    // The group's look passed in is already combined with the groups around it, so one step here
    // covers any depth of nesting.
    return look.inside(group);
}

void readLayers(const JsonFile& file, const Json& parent, const JsonAt& where, Map& map, std::vector<Layer>& layers,
                const Look& group = Look{}, int depth = 0) {
    // The map's own list is depth 0 and each group adds one. The limit also bounds the recursion,
    // which would otherwise go as deep as the file asks.
    if (depth > MaxGroupDepth) file.fail(where, "groups nested more than " + std::to_string(MaxGroupDepth) + " deep");
    // Widened before multiplying, so the product is not computed in int.
    const size_t count = size_t(map.width) * size_t(map.height);
    const Json& list = arrayMember(file, parent, "layers", where);
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& node = list[i];
        const JsonAt at = where / "layers" / i;
        std::string name = stringMember(file, node, "name", at);
        std::string type = stringMember(file, node, "type", at);
        if (type == "group") {
            // A group gets no entry of its own. Its tile layers are appended to the same vector at
            // the point where the group stands, which keeps the file's order, and its look reaches
            // them through the argument.
            readLayers(file, node, at, map, layers, readLook(file, node, at, name, group), depth + 1);
            continue;
        }
        if (type == "objectgroup" || type == "imagelayer") {
            // Left out without an error, but recorded by name so that it can be reported. A layer
            // of a type not known here is skipped without a record.
            map.leftOut.push_back(std::string(type == "objectgroup" ? "object" : "image") + " layer " + tiled::quoted(name));
            continue;
        }
        if (type != "tilelayer") continue;
        // Checked before any cells are read, so a layer over the budget costs no memory for its
        // cells.
        checkLayerBudget(map, layers.size() + 1, file.at(at));
        Layer layer;
        layer.place = file.at(at);
        layer.name = name;
        layer.properties = readProperties(file, node, at);
        layer.look = readLook(file, node, at, name, group);
        if (member(node, "chunks")) layer.place.fail("layer data in chunks (an infinite map); Quazo reads fixed-size maps");
        const Json* data = member(node, "data");
        // Carries the place of the data member itself, so that messages about cells point there
        // and not at the start of the layer.
        const LayerData cells{file.at(at / "data"), name, map.width};
        if (!data) cells.fail("no data");
        if (data->is_array()) {
            // Comes before the reserve and the loop, so a list of the wrong length is refused
            // before its cells are parsed.
            checkCellCount(data->size(), count, cells);
            layer.cells.reserve(count);
            for (size_t k = 0; k < data->size(); ++k) {
                const Json& gid = (*data)[k];
                // A number's JSON text is its digits; a sign or a fraction is refused as text, anything else by its kind.
                if (!gid.is_number()) cells.failAt(k, "holds " + shown(gid) + ", not a tile number");
                // Going through text gives numbers in an array the same checks as parseGid makes
                // on written ones: -1 arrives as "-1" and 1.5 as "1.5".
                layer.cells.push_back(parseGid(gid.dump(), cells, k));
            }
        } else if (data->is_string()) {
            // String data without an encoding is read as comma-separated numbers.
            std::string encoding = stringMember(file, node, "encoding", at);
            layer.cells = decodeLayerData(encoding.empty() ? "csv" : encoding, stringMember(file, node, "compression", at),
                                          data->get<std::string>(), count, cells);
        } else {
            cells.fail("data is " + shown(*data) + ", neither an array nor a string");
        }
        layers.push_back(std::move(layer));
    }
}

}  // namespace

Map readJsonMap(const std::string& path, std::string text) {
    // The text is moved into shared ownership because the places stored in the map's layers and
    // tilesets need it after this function returns, when the parsed document no longer exists.
    const JsonFile file{path, std::make_shared<const std::string>(std::move(text))};
    const JsonAt top;
    const Json root = parse(file);
    if (!root.is_object()) file.fail(top, "not a Tiled map (no JSON object)");
    Map map;
    map.place = Place{path};
    if (stringMember(file, root, "type", top) != "map") map.place.fail("not a Tiled map (type is not \"map\")");
    const Json* infinite = member(root, "infinite");
    checkMapKind(stringMember(file, root, "orientation", top), infinite && infinite->is_boolean() && infinite->get<bool>(), map.place);
    // Width and height are limited one by one here and then together by checkMapSize, before
    // readLayers multiplies them into the cell count each layer must match.
    map.width = intMember(file, root, "width", top, 0, 1, MaxMapSide, true);
    map.height = intMember(file, root, "height", top, 0, 1, MaxMapSide, true);
    checkMapSize(map);
    map.tileWidth = intMember(file, root, "tilewidth", top, 0, 1, MaxTileSide, true);
    map.tileHeight = intMember(file, root, "tileheight", top, 0, 1, MaxTileSide, true);
    map.properties = readProperties(file, root, top);
    const Json& sets = arrayMember(file, root, "tilesets", top);
    for (size_t i = 0; i < sets.size(); ++i) {
        const JsonAt at = top / "tilesets" / i;
        // Starts at 1 because gid 0 stands for an empty cell in Tiled, and ends at GidMask so that
        // the number fits in the bits a gid has for its tile.
        int firstGid = intMember(file, sets[i], "firstgid", at, 1, 1, int(GidMask), true);
        std::string source = stringMember(file, sets[i], "source", at);
        // A tileset with a source is read from that file, found relative to the map. The place of
        // the reference goes along.
        Tileset set = source.empty() ? readTileset(file, sets[i], at) : readTilesetFile(besideFile(path, source), file.at(at));
        set.firstGid = firstGid;
        map.tilesets.push_back(std::move(set));
    }
    readLayers(file, root, top, map, map.layers);
    return map;
}

// The empty JsonAt makes the tileset the top of its file, so messages show paths such as
// "tiles[3].id" without a prefix.
Tileset readJsonTileset(const std::string& path, std::string text) {
    const JsonFile file{path, std::make_shared<const std::string>(std::move(text))};
    return readTileset(file, parse(file), JsonAt{});
}

}  // namespace tiled
