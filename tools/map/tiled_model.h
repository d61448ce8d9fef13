// tools/map/tiled_model.h -- a Tiled map as quazo-map reads it from Tiled's XML or JSON files: only
// what a Quazo level can hold, with where each part came from for the error messages.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "map/map_format.h"

namespace tiled {

// The side of a cell in pixels: Tiled's tile size, and the block size of every map import builds.
constexpr int Cell = 16;

// Text with its control characters escaped ("\x0a"), so that a message stays one line.
std::string oneLine(const std::string& text);

// A refusal: "FILE:LINE: what is wrong" (LINE left out where the library gives none), on one line
// whatever the file's names and values hold.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what) : std::runtime_error(oneLine(what)) {}
    // The tileset files being read when the refusal came: the map does not hold them yet, and a watch
    // on the level needs them, since the fix may be saved in one of them.
    std::vector<std::string> tilesetFiles;
};

// Where a part of a file is, as the start of a message.
struct Place {
    Place() = default;
    explicit Place(std::string file, int line = 0) : file(std::move(file)), line(line) {}

    std::string file;
    int line = 0;  // 0: not known
    // A place in a JSON file finds its line only when a message needs it: that takes a pass over the file.
    std::function<int()> findLine;
    std::string text() const {
        const int known = line > 0 ? line : findLine ? findLine() : 0;
        return known > 0 ? file + ":" + std::to_string(known) : file;
    }
    // Without a file (the map named on the command line) the text says which file itself.
    [[noreturn]] void fail(const std::string& what) const { throw Error(file.empty() ? what : text() + ": " + what); }
};

// Text from a file as a message shows it: in quotes, at most a few dozen characters.
std::string quoted(const std::string& text);

// Custom properties by name; values as Tiled writes them ("true", "8", "#ff000000", text).
using Properties = std::map<std::string, std::string>;

bool propertyIsTrue(const Properties& properties, const std::string& name);
// The property as an integer, or fallback when it is not there; a value that is not a whole number
// inside [low, high] is refused at place.
int propertyInt(const Properties& properties, const std::string& name, int fallback, int low, int high, const Place& place);

struct Frame {
    int tileId = 0;
    int duration = 0;  // milliseconds
};

// One of a tile's collision shapes from Tiled's collision editor, in the tile's pixels. Points and
// polylines have no area and cover nothing.
struct Shape {
    enum Kind { Rectangle, Ellipse, Polygon, NoArea };
    Kind kind = Rectangle;
    double x = 0, y = 0, width = 0, height = 0;
    double rotation = 0;                         // degrees, clockwise about (x, y)
    std::vector<std::pair<double, double>> points;  // a polygon's corners, relative to (x, y)
    Properties properties;
};

struct Tile {
    Properties properties;
    std::vector<Frame> animation;
    std::string image;  // a tile of an image collection: its own picture (resolved path)
    std::vector<Shape> shapes;
};

struct Tileset {
    Place place;
    int firstGid = 1;
    std::string name;
    int tileWidth = 0;
    int tileHeight = 0;
    int tileCount = 0;
    int columns = 0;
    int margin = 0;
    int spacing = 0;
    std::string image;  // the tileset picture (resolved path); empty for an image collection
    std::map<int, Tile> tiles;  // tiles with properties, animations or pictures of their own
};

// Tile layer cells: global tile ids with Tiled's flip bits in the top bits, 0 for an empty cell. The
// fourth bit, 0x10000000, rotates hexagonal tiles only; the mask leaves it out of the id all the same.
constexpr uint32_t FlipHorizontally = 0x80000000u;
constexpr uint32_t FlipVertically = 0x40000000u;
constexpr uint32_t FlipDiagonally = 0x20000000u;
constexpr uint32_t GidMask = 0x0FFFFFFFu;

// How Tiled shows a layer, its groups' settings taken in: a group's opacity and tint multiply its
// layers', its offset adds to theirs, and a hidden group hides them.
struct Look {
    bool visible = true;
    double opacity = 1;
    uint32_t tint = 0xFFFFFFFFu;  // alpha, red, green, blue; white changes nothing
    double offsetX = 0, offsetY = 0;  // pixels
    Look inside(const Look& group) const;
};

struct Layer {
    Place place;
    std::string name;
    Properties properties;
    Look look;
    std::vector<uint32_t> cells;  // width x height of the map, row by row
};

struct Map {
    Place place;
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    Properties properties;
    std::vector<Tileset> tilesets;  // by firstGid, as the file lists them
    std::vector<Layer> layers;      // tile layers in drawing order, groups flattened
    std::vector<std::string> leftOut;  // the object and image layers, as "object layer 'NAME'"
};

// The largest map a level can be: the map format's 16-bit pixel sizes with 16-pixel cells.
constexpr int MaxCellsAcross = MapPixelLimit / Cell - 1;
static_assert(MaxCellsAcross == 4095, "docs/maps.md names this limit");

// Reads a map from Tiled's XML (.tmx) or JSON (.tmj, .json) file, with its external tilesets.
Map readMap(const std::string& path);

}  // namespace tiled
