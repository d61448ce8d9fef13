// tools/map/tiled_tiles.h -- the tiles of a Tiled map's tilesets: which tileset a gid names, and each
// tile's 16 x 16 pixels, with every picture file decoded once and all of them within one budget.
#pragma once

#include <array>
#include <map>
#include <utility>

#include "kit/soft/png.h"
#include "tiled_model.h"

namespace tiled {

// The decoded pixels one import may hold in all its tileset and tile pictures: one picture of
// 8192 x 8192, many times what the 1023 graphics of a level need.
constexpr uint64_t MaxImportPixels = uint64_t(1) << 26;

struct TileRef {
    int set = -1;  // -1: an empty cell
    int id = 0;
    uint32_t flips = 0;
    bool empty() const { return set < 0; }
};

// Who asks for a tile, for the messages: a cell of a layer, or (no layer) the map's graphics property.
struct TileUse {
    const Layer* layer = nullptr;
    int x = 0;
    int y = 0;
    std::string text() const;
    const Place& place(const Map& map) const { return layer ? layer->place : map.place; }
};

// A tile's 16 x 16 pixels as a cell shows them.
struct TilePicture {
    int image = -1;  // the picture file it came from (its palette, for indexed pictures); -1: black
    bool indexed = false;
    bool opaque = true;  // every pixel's alpha is 255
    std::array<uint8_t, Cell * Cell> index{};
    std::array<uint8_t, Cell * Cell * 3> rgb{};  // a transparent pixel is black
    std::array<uint8_t, Cell * Cell> alpha{};
};

class TileSource {
public:
    explicit TileSource(const Map& map);

    // The tile a cell's gid names, its flip bits kept; a gid that no tileset holds, a tileset of other
    // than 16 x 16 tiles, or a tile past the tileset's end is refused; an empty cell is an empty ref.
    TileRef resolve(uint32_t gid, const TileUse& use);
    // The tile's properties, animation or own picture; null when the tileset says nothing of it.
    const Tile* tileOf(const TileRef& ref) const;
    // The tiles of a tileset: its tilecount, else as many as its picture holds (or its highest tile
    // id + 1 for an image collection).
    int tileCount(int set);
    // The tile's pixels flipped as the cell shows them; a tile whose 16 x 16 pixels do not lie wholly
    // inside its picture is refused, naming the tileset, the tile and the use.
    TilePicture picture(const TileRef& ref, const TileUse& use);
    // A picture file that picture() read (its palette, for indexed graphics).
    const soft::PngPicture& imageAt(int index) const { return images_[size_t(index)]; }

private:
    const soft::PngPicture& image(const std::string& path, const Place& place, int& index);

    const Map& map_;
    std::vector<std::pair<uint32_t, int>> firstGids_;  // (first gid, tileset) rising; the first listed of equal ones
    std::vector<soft::PngPicture> images_;
    std::map<std::string, int> imageByPath_;
    // By device and inode: x.png, ./x.png and a link to it are one picture.
    std::map<std::pair<uint64_t, uint64_t>, int> imageByFile_;
    uint64_t pixels_ = 0;  // decoded so far, held to MaxImportPixels
};

}  // namespace tiled
