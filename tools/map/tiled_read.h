// tools/map/tiled_read.h -- what the XML and JSON readers of Tiled's files share: the files, the
// ranges and refusals of their numbers, and the layer data.
#pragma once

#include "tiled_model.h"

namespace tiled {

Map readXmlMap(const std::string& path, const std::string& text);
// The JSON readers keep the text for the lines of their messages.
Map readJsonMap(const std::string& path, std::string text);
// An external tileset (.tsx XML, or .tsj/.json JSON), its picture paths resolved.
Tileset readTilesetFile(const std::string& path, const Place& from);
Tileset readXmlTileset(const std::string& path, const std::string& text);
Tileset readJsonTileset(const std::string& path, std::string text);

// A path named inside file, seen from the folder the program runs in.
std::string besideFile(const std::string& file, const std::string& path);
// The whole file as text; refused at from when it is missing or not a regular file (a named pipe,
// a folder), cannot be read, or is larger than 256 MiB.
std::string readText(const std::string& path, const Place& from);
// The line (from 1) of a byte offset into text; an offset past the end is on the last line.
int lineAt(const std::string& text, size_t offset);

// The ranges the readers hold a map's and a tileset's numbers to, before the level's own limits.
constexpr int MaxMapSide = 1 << 20;        // cells across and down; checkMapSize then holds them to 4095
constexpr int MaxTileSide = 4096;          // pixels: tile sizes, margin, spacing
constexpr int MaxTilesetCount = 1 << 24;   // tiles and columns of a tileset
constexpr int MaxTileId = (1 << 28) - 1;   // a tile's id within its tileset, as a gid holds it
constexpr int MaxFrameDuration = 1 << 30;  // milliseconds

// Group layers inside groups, at most.
constexpr int MaxGroupDepth = 64;
// Refuses at place a map that is not orthogonal, or is infinite.
void checkMapKind(const std::string& orientation, bool infinite, const Place& place);
// Refuses a map whose tile layers would hold more cells in all than any level needs (a few small
// compressed layers could otherwise inflate to gigabytes).
void checkLayerBudget(const Map& map, size_t layers, const Place& place);
// Refuses at place a tile with more collision shapes, or polygon corners, than any tile needs.
void checkShapeBudget(size_t shapes, size_t corners, const Place& place);
// Refuses, before any layer is read, a map larger than the map format's 16-bit pixel sizes hold.
void checkMapSize(const Map& map);

// A layer's data, for its refusals: where it is, the layer's name, and the map's width to name a cell.
struct LayerData {
    Place place;
    std::string layer;
    int width = 1;
    // "FILE:LINE: layer 'NAME': what".
    [[noreturn]] void fail(const std::string& what) const;
    // "FILE:LINE: layer 'NAME', cell (X, Y) what", for the cell'th cell of the data.
    [[noreturn]] void failAt(size_t cell, const std::string& what) const;
};

// One layer's data as Tiled stores it: "csv", "base64" (compression "", "zlib" or "gzip"), into
// exactly count cells. Anything else, or data of another size, is refused.
std::vector<uint32_t> decodeLayerData(const std::string& encoding, const std::string& compression,
                                      const std::string& text, size_t count, const LayerData& at);
// The cell'th tile number, written as text (CSV, a <tile gid="...">, a JSON array's number): decimal
// digits below 2^32, else refused naming the cell.
uint32_t parseGid(const std::string& text, const LayerData& at, size_t cell);
// Tiled's "#RRGGBB" or "#AARRGGBB" as alpha, red, green, blue; "" is white. Anything else is refused at place.
uint32_t parseTint(const std::string& text, const Place& place);
// A layer's opacity, 0 to 1, refused at place otherwise.
double checkOpacity(double opacity, const Place& place);
// Refuses at place a layer whose parallax factors are not 1: the game scrolls every layer with the view.
void checkParallax(double x, double y, const std::string& name, const Place& place);

// Refuses layer data of cells cells for a map of count.
void checkCellCount(size_t cells, size_t count, const LayerData& at);

}  // namespace tiled
