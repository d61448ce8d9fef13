// tools/map/tiled_tiles.cpp -- a gid's tileset by binary search over the first gids, a tile's pixels
// from its picture with the rectangle checked in 64 bits, and each picture file decoded once.
#include "tiled_tiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/resources.h"

namespace tiled {

namespace {

// The largest PNG file read: as readPngPicture takes.
constexpr size_t MaxPngFileSize = size_t(1) << 28;

}  // namespace

std::string TileUse::text() const {
    if (!layer) return "the map's graphics property";
    return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") of layer " + quoted(layer->name);
}

// Keeps a reference to the map and indexes into its tilesets, so the map must outlive this object
// and its tileset list must stay as it is.
TileSource::TileSource(const Map& map) : map_(map) {
    for (int i = 0; i < int(map.tilesets.size()); ++i) firstGids_.emplace_back(uint32_t(map.tilesets[size_t(i)].firstGid), i);
    // The sort is stable so that tilesets with equal first gids stay in map order and the erase
    // below keeps the earliest: first gids 1, 65, 65 leave (1, 0) and (65, 1), and tileset 2 is
    // not reached by any gid.
    std::stable_sort(firstGids_.begin(), firstGids_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    firstGids_.erase(std::unique(firstGids_.begin(), firstGids_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                     firstGids_.end());
}

TileRef TileSource::resolve(uint32_t gid, const TileUse& use) {
    const uint32_t number = gid & GidMask;
    if (number == 0) return TileRef{};  // flip bits on an empty cell
    // The tileset with the highest first gid at or below the number.
    auto after = std::upper_bound(firstGids_.begin(), firstGids_.end(), number,
                                  [](uint32_t n, const std::pair<uint32_t, int>& entry) { return n < entry.first; });
    // Reached when the number lies below the lowest first gid or the map has no tilesets. The code
    // after it relies on fail() not returning, since std::prev of begin() is undefined.
    if (after == firstGids_.begin()) {
        use.place(map_).fail(use.text() + ": tile number " + std::to_string(number) + " belongs to no tileset");
    }
    // With first gids 1 and 65, number 64 finds the entry for 65 and steps back to the first
    // tileset, as tile 63; number 65 finds the end and steps back to the second, as tile 0.
    const int index = std::prev(after)->second;
    const Tileset& set = map_.tilesets[size_t(index)];
    // Checked before tileCount() is called, because that divides the picture by Cell and does not
    // look at the tileset's own tile size.
    if (set.tileWidth != Cell || set.tileHeight != Cell) {
        set.place.fail("tileset " + quoted(set.name) + " has tiles of " + std::to_string(set.tileWidth) + " x " +
                       std::to_string(set.tileHeight) + " pixels; Quazo's cells are 16 x 16");
    }
    TileRef ref;
    ref.set = index;
    ref.id = int(number - uint32_t(set.firstGid));
    ref.flips = gid & (FlipHorizontally | FlipVertically | FlipDiagonally);
    // The search gives no upper limit, so a gap between tilesets shows up here: first gids 1 and
    // 101 with 64 tiles in the first make number 80 tile 79, which is refused. May decode the
    // picture if the tileset gives no tilecount.
    if (ref.id >= tileCount(index)) {
        use.place(map_).fail(use.text() + ": tile number " + std::to_string(number) + " is tile " + std::to_string(ref.id) +
                             " of tileset " + quoted(set.name) + ", which has " + std::to_string(tileCount(index)));
    }
    return ref;
}

// Needs a ref that is not empty, as set is used as an index. The pointer leads into the map's own
// data.
const Tile* TileSource::tileOf(const TileRef& ref) const {
    const Tileset& set = map_.tilesets[size_t(ref.set)];
    auto found = set.tiles.find(ref.id);
    return found == set.tiles.end() ? nullptr : &found->second;
}

int TileSource::tileCount(int index) {
    const Tileset& set = map_.tilesets[size_t(index)];
    // Ids of a collection may have gaps: tiles 0, 2 and 7 count as 8, so tile 5 passes resolve()
    // and is refused in picture() for having no picture.
    if (set.image.empty()) return set.tiles.empty() ? 0 : set.tiles.rbegin()->first + 1;
    if (set.tileCount > 0) return set.tileCount;
    int ignored = 0;
    const soft::PngPicture& png = image(set.image, set.place, ignored);
    const int64_t step = Cell + int64_t(set.spacing);
    // Spacing lies between tiles and not after the last, so one spacing is added before dividing:
    // a width of 67 with spacing 1 and no margin gives 68 / 17 = 4 tiles. Margins wider than the
    // picture can make this negative; each factor is raised to 0 before the product, or -1 times
    // -1 would count as one tile.
    const int64_t across = (int64_t(png.width) - 2 * int64_t(set.margin) + set.spacing) / step;
    const int64_t down = (int64_t(png.height) - 2 * int64_t(set.margin) + set.spacing) / step;
    // Both at most 16384 / 16, so the product fits.
    return int(std::max<int64_t>(0, across) * std::max<int64_t>(0, down));
}

// Looks for the picture by path, then by file identity, and decodes it if both miss. index
// receives its place in images_. The returned reference holds until another picture is added,
// since push_back may move the vector's elements; the index stays valid.
const soft::PngPicture& TileSource::image(const std::string& path, const Place& place, int& index) {
    auto named = imageByPath_.find(path);
    if (named != imageByPath_.end()) {
        index = named->second;
        return images_[size_t(index)];
    }
    const std::string what = "tileset picture " + path + ": ";
    std::FILE* file = kit::openRegularFile(path.c_str());
    if (!file) place.fail(what + "cannot read the file");
    struct stat status {};
    // Without a usable identity the picture is cached by path alone, so two spellings of one file
    // are decoded twice and both count against the budget.
    const bool known = fstat(fileno(file), &status) == 0 && status.st_ino != 0;  // Windows gives no inode
    const std::pair<uint64_t, uint64_t> identity{uint64_t(status.st_dev), uint64_t(status.st_ino)};
    if (known) {
        auto same = imageByFile_.find(identity);
        if (same != imageByFile_.end()) {
            std::fclose(file);
            // The new spelling is remembered too, so the next request for it returns without
            // opening the file.
            index = imageByPath_[path] = same->second;
            return images_[size_t(index)];
        }
    }
    std::vector<uint8_t> bytes;
    const bool read = kit::readWholeStream(file, bytes, MaxPngFileSize);
    std::fclose(file);
    if (!read) place.fail(what + "cannot read the file");
    // The budget is held before the pixels are decoded: a small file can hold a large picture.
    uint32_t width = 0, height = 0;
    // The product is taken in 64 bits. A first picture of 8192 x 8192 fills the budget exactly and
    // is accepted; one more pixel after it is refused. If pngSize() cannot read a size, the
    // decoder below is left to report the error.
    if (soft::pngSize(bytes.data(), bytes.size(), width, height) && pixels_ + uint64_t(width) * height > MaxImportPixels) {
        place.fail(what + "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " after " +
                   std::to_string(pixels_) + " pixels of others: the pictures of one import hold at most " +
                   std::to_string(MaxImportPixels) + " pixels in all");
    }
    soft::PngPicture png;
    std::string error;
    if (!soft::decodePngPicture(bytes.data(), bytes.size(), png, error)) place.fail(what + error);
    pixels_ += uint64_t(png.width) * uint64_t(png.height);
    // Taken before push_back, so it is the index the new picture will get. The caches are filled
    // after decoding succeeds and hold no entry for a failed file.
    index = int(images_.size());
    images_.push_back(std::move(png));
    imageByPath_[path] = index;
    if (known) imageByFile_[identity] = index;
    return images_.back();
}

// Finds the tile's rectangle in a shared or single picture, then copies it pixel by pixel with the
// flips applied. Needs a ref that is not empty.
TilePicture TileSource::picture(const TileRef& ref, const TileUse& use) {
    const Tileset& set = map_.tilesets[size_t(ref.set)];
    int imageIndex = -1;
    int64_t x0 = 0, y0 = 0;
    const soft::PngPicture* png = nullptr;
    if (!set.image.empty()) {
        png = &image(set.image, set.place, imageIndex);
        // Every number here is in range alone, but a tile id of 2^28 times a step of 4112 is not an
        // int: the whole rectangle is placed and checked in 64 bits.
        const int64_t step = Cell + int64_t(set.spacing);
        const int64_t fit = (int64_t(png->width) - 2 * int64_t(set.margin) + set.spacing) / step;
        // At least one column, so the division below has no zero divisor. With 4 columns, spacing
        // 1 and no margin, tile 6 is column 2, row 1, at (34, 17).
        const int64_t columns = set.columns > 0 ? set.columns : std::max<int64_t>(1, fit);
        x0 = set.margin + (ref.id % columns) * step;
        y0 = set.margin + (ref.id / columns) * step;
        // This also catches a declared tilecount or column count larger than the picture holds,
        // which tileCount() does not compare with the file.
        if (x0 + Cell > png->width || y0 + Cell > png->height) {
            use.place(map_).fail(use.text() + " shows tile " + std::to_string(ref.id) + " of tileset " + quoted(set.name) +
                                 " (" + set.place.text() + "), whose 16 x 16 pixels at (" + std::to_string(x0) + ", " +
                                 std::to_string(y0) + ") lie outside its picture " + set.image + " of " +
                                 std::to_string(png->width) + " x " + std::to_string(png->height));
        }
    } else {
        const Tile* tile = tileOf(ref);
        if (!tile || tile->image.empty()) {
            set.place.fail("tile " + std::to_string(ref.id) + " of tileset " + quoted(set.name) + " has no picture");
        }
        png = &image(tile->image, set.place, imageIndex);
        if (png->width != Cell || png->height != Cell) {
            set.place.fail("tile picture " + tile->image + " is " + std::to_string(png->width) + " x " +
                           std::to_string(png->height) + " pixels; Quazo's cells are 16 x 16");
        }
    }
    TilePicture picture;
    picture.image = imageIndex;
    picture.indexed = png->indexed;
    for (int y = 0; y < Cell; ++y) {
        for (int x = 0; x < Cell; ++x) {
            // Tiled flips the diagonal first, then horizontally, then vertically.
            int u = x, v = y;
            // The loop runs over the shown pixels and looks up their source, so the flips are
            // undone in reverse order, the diagonal last. With the horizontal and diagonal bits
            // set, shown pixel (0, 0) becomes (15, 0) and then source pixel (0, 15).
            if (ref.flips & FlipVertically) v = Cell - 1 - v;
            if (ref.flips & FlipHorizontally) u = Cell - 1 - u;
            if (ref.flips & FlipDiagonally) std::swap(u, v);
            const size_t from = size_t(y0 + v) * size_t(png->width) + size_t(x0 + u);
            uint8_t* rgb = &picture.rgb[size_t(y * Cell + x) * 3];
            uint8_t& alpha = picture.alpha[size_t(y * Cell + x)];
            if (png->indexed) {
                // An indexed pixel is one byte, a palette entry three. Alpha is set to 255 for
                // each of them, so an indexed tile stays opaque.
                const uint8_t index = png->pixels[from];
                picture.index[size_t(y * Cell + x)] = index;
                std::memcpy(rgb, &png->palette[3u * index], 3);
                alpha = 255;
            } else {
                alpha = png->pixels[4 * from + 3];
                // Skipping the copy leaves the zeros the array was initialised with, whatever
                // colour the file stores under a fully transparent pixel.
                if (alpha != 0) std::memcpy(rgb, &png->pixels[4 * from], 3);
            }  // a transparent pixel is black, the game's transparent colour
            picture.opaque = picture.opaque && alpha == 255;
        }
    }
    return picture;
}

}  // namespace tiled
