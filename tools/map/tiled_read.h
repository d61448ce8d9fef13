// tools/map/tiled_read.h -- what the XML and JSON readers of Tiled's files share: the files, the
// refusals of their sizes, and the layer data.
#pragma once

#include "tiled_model.h"

namespace tiled {

Map readXmlMap(const std::string& path, const std::string& text);
Map readJsonMap(const std::string& path, const std::string& text);
// An external tileset (.tsx XML, or .tsj/.json JSON), its picture paths resolved.
Tileset readTilesetFile(const std::string& path, const Place& from);
Tileset readXmlTileset(const std::string& path, const std::string& text);
Tileset readJsonTileset(const std::string& path, const std::string& text);

// A path named inside file, seen from the folder the program runs in.
std::string besideFile(const std::string& file, const std::string& path);
// The whole file as text; refused at from when it is missing or not a regular file (a named pipe,
// a folder), cannot be read, or is larger than 256 MiB.
std::string readText(const std::string& path, const Place& from);

// Group layers inside groups, at most.
constexpr int MaxGroupDepth = 64;
// Refuses a map whose tile layers would hold more cells in all than any level needs (a few small
// compressed layers could otherwise inflate to gigabytes).
void checkLayerBudget(const Map& map, size_t layers, const Place& place);
// Refuses, before any layer is read, a map larger than the map format's 16-bit pixel sizes hold.
void checkMapSize(const Map& map);

// One layer's data as Tiled stores it: "csv", "base64" (compression "", "zlib" or "gzip"), into
// exactly count cells. Anything else, or data of another size, is refused at place.
std::vector<uint32_t> decodeLayerData(const std::string& encoding, const std::string& compression,
                                      const std::string& text, size_t count, const Place& place);
// A tile number written as text (CSV, a <tile gid="...">, a JSON array's number): decimal digits
// below 2^32, else refused at place.
uint32_t parseGid(const std::string& text, const Place& place);
// Refuses at place layer data of cells cells for a map of count.
void checkCellCount(size_t cells, size_t count, const Place& place);

}  // namespace tiled
