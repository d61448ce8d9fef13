// tools/map/tiled_import.cpp -- a Tiled map turned into the game's blocks, graphics and animations.
#include "tiled_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "tiled_tiles.h"

namespace tiled {

namespace {

constexpr int CellPixels = Cell * Cell;
// Cells are signed 16-bit: animated cells count down from -16 in steps of 16.
constexpr int MaxAnimationCount = 32768 / AnimRecordSize;

// What a cell shows in one frame: pictures (-1: none) and flag bits.
struct Show {
    int background = -1;
    int foreground[3] = {-1, -1, -1};
    uint8_t flags = 0;
    auto key() const { return std::make_tuple(background, foreground[0], foreground[1], foreground[2], flags); }
    bool operator<(const Show& other) const { return key() < other.key(); }
};

struct Record {
    std::vector<int> frames;  // shows
    AnimType type = AnimLoopForward;
    int delay = 0;
    long order = 0;
};

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

uint8_t flagBits(const Properties& properties) {
    return static_cast<uint8_t>((propertyIsTrue(properties, names::StopsWalkers) ? BlockStopsWalkers : 0) |
                                (propertyIsTrue(properties, names::StopsBullets) ? BlockStopsBullets : 0));
}

std::string cellName(int x, int y) { return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

class Builder {
public:
    Builder(const Map& map, int depth) : map_(map), depth_(depth), tiles_(map) {}
    CMapWriter build();

private:
    enum Role { Background, Foreground1, Foreground2, Foreground3, RoleCount };

    void assignRoles();
    const Tile* tileOf(const TileRef& ref) const { return tiles_.tileOf(ref); }
    std::vector<TileRef> framesOf(const TileRef& ref, const Place& place);
    int pictureOf(const TileRef& ref, const TileUse& use);
    int blackPicture();
    int showIndex(const Show& show);
    void scanCells();
    void readSeeds();
    void encodeGraphics(CMapWriter& writer);
    void encodeIndexed(CMapWriter& writer, const std::vector<int>& used);
    // The map's colorTable property, false when it has none; a damaged one is refused.
    bool colorTableProperty(std::array<uint8_t, ColorTableSize>& bytes) const;

    const Map& map_;
    int depth_;
    std::array<int, RoleCount> roles_{{-1, -1, -1, -1}};
    std::vector<int> flagLayers_;

    TileSource tiles_;
    std::vector<TilePicture> pictures_;
    std::map<std::tuple<int, int, uint32_t>, int> pictureByTile_;
    int black_ = -1;

    std::vector<Show> shows_;
    std::map<Show, int> showByKey_;
    std::vector<Record> records_;
    std::map<std::vector<uint32_t>, int> recordByTiles_;
    std::vector<int32_t> cells_;  // show index, or -(record + 1)

    std::vector<int> seedPictures_;
    std::vector<int> seedShows_;
    std::vector<std::vector<uint8_t>> encoded_;  // by picture
};

void Builder::assignRoles() {
    std::vector<std::pair<int, bool>> others;  // layer, marked above the actors
    for (int i = 0; i < int(map_.layers.size()); ++i) {
        const Layer& layer = map_.layers[size_t(i)];
        const std::string name = lower(layer.name);
        auto take = [&](Role role) {
            if (roles_[role] >= 0) layer.place.fail("layer '" + layer.name + "' has the role of layer '" + map_.layers[size_t(roles_[role])].name + "' too");
            roles_[role] = i;
        };
        if (name == names::Background) {
            take(Background);
        } else if (name == names::Foreground[0] || name == "foreground") {
            take(Foreground1);
        } else if (name == names::Foreground[1]) {
            take(Foreground2);
        } else if (name == names::Foreground[2]) {
            take(Foreground3);
        } else if (name == names::Flags || name == "collision" || propertyIsTrue(layer.properties, names::Flags)) {
            flagLayers_.push_back(i);
        } else {
            others.emplace_back(i, propertyIsTrue(layer.properties, names::AboveActors));
        }
    }
    // Layers marked above the actors fill the free foregrounds in their order; the first other layer
    // is the background.
    for (const auto& [i, above] : others) {
        const Layer& layer = map_.layers[size_t(i)];
        if (above) {
            int role = Foreground1;
            while (role < RoleCount && roles_[size_t(role)] >= 0) ++role;
            if (role == RoleCount) layer.place.fail("more than three foreground layers ('" + layer.name + "')");
            roles_[size_t(role)] = i;
        } else if (roles_[Background] < 0) {
            roles_[Background] = i;
        } else {
            layer.place.fail("layer '" + layer.name + "' has no role: name it background, foreground1, foreground2, "
                             "foreground3 or flags, or give it the bool property aboveActors");
        }
    }
    if (roles_[Background] < 0 && roles_[Foreground1] < 0 && flagLayers_.empty()) map_.place.fail("no tile layer");
}

std::vector<TileRef> Builder::framesOf(const TileRef& ref, const Place& place) {
    const Tile* tile = tileOf(ref);
    if (!tile || tile->animation.empty()) return {ref};
    std::vector<TileRef> frames;
    for (const Frame& frame : tile->animation) {
        if (frame.tileId >= tiles_.tileCount(ref.set)) {
            place.fail("the animation of tile " + std::to_string(ref.id) + " of tileset '" + map_.tilesets[size_t(ref.set)].name +
                       "' names tile " + std::to_string(frame.tileId) + ", which the tileset does not have");
        }
        frames.push_back(TileRef{ref.set, frame.tileId, ref.flips});
    }
    return frames;
}

int Builder::blackPicture() {
    if (black_ < 0) {
        black_ = int(pictures_.size());
        pictures_.emplace_back();
    }
    return black_;
}

int Builder::pictureOf(const TileRef& ref, const TileUse& use) {
    auto key = std::make_tuple(ref.set, ref.id, ref.flips);
    auto found = pictureByTile_.find(key);
    if (found != pictureByTile_.end()) return found->second;
    int index = int(pictures_.size());
    pictures_.push_back(tiles_.picture(ref, use));
    pictureByTile_[key] = index;
    return index;
}

int Builder::showIndex(const Show& show) {
    auto found = showByKey_.find(show);
    if (found != showByKey_.end()) return found->second;
    int index = int(shows_.size());
    shows_.push_back(show);
    showByKey_[show] = index;
    return index;
}

void Builder::scanCells() {
    std::vector<int> layers(roles_.begin(), roles_.end());
    layers.insert(layers.end(), flagLayers_.begin(), flagLayers_.end());
    const int width = map_.width;
    cells_.resize(size_t(map_.width) * size_t(map_.height));
    std::vector<TileRef> tiles(layers.size());
    std::vector<std::vector<TileRef>> frames(layers.size());
    std::vector<uint32_t> gids(layers.size());
    for (size_t i = 0; i < cells_.size(); ++i) {
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        size_t frameCount = 1;
        int animatedLayer = -1;
        for (size_t l = 0; l < layers.size(); ++l) {
            gids[l] = layers[l] < 0 ? 0 : map_.layers[size_t(layers[l])].cells[i];
            const TileUse use{layers[l] < 0 ? nullptr : &map_.layers[size_t(layers[l])], x, y};
            tiles[l] = gids[l] == 0 ? TileRef{} : tiles_.resolve(gids[l], use);
            frames[l] = tiles[l].empty() ? std::vector<TileRef>{TileRef{}} : framesOf(tiles[l], map_.layers[size_t(layers[l])].place);
            const Tile* tile = tiles[l].empty() ? nullptr : tileOf(tiles[l]);
            if (!tile || tile->animation.empty()) continue;
            if (animatedLayer < 0) {
                animatedLayer = int(l);
                frameCount = frames[l].size();
            } else if (frames[l].size() != frameCount) {
                map_.layers[size_t(layers[l])].place.fail(cellName(x, y) + " shows animated tiles of " + std::to_string(frameCount) +
                                                         " and " + std::to_string(frames[l].size()) + " frames; they must have as many");
            }
        }
        if (animatedLayer >= 0) {
            auto found = recordByTiles_.find(gids);
            if (found != recordByTiles_.end()) {
                cells_[i] = -(found->second + 1);
                continue;
            }
        }
        std::vector<int> showsOfCell;
        for (size_t f = 0; f < frameCount; ++f) {
            Show show;
            for (size_t l = 0; l < layers.size(); ++l) {
                if (tiles[l].empty()) continue;
                const TileRef& ref = frames[l].size() == 1 ? frames[l][0] : frames[l][f];
                const Tile* own = tileOf(tiles[l]);
                const Tile* frame = tileOf(ref);
                show.flags |= static_cast<uint8_t>((own ? flagBits(own->properties) : 0) | (frame ? flagBits(frame->properties) : 0));
                if (l >= RoleCount) continue;  // a flag layer draws nothing
                bool none = frame && propertyIsTrue(frame->properties, names::NoGraphic);
                int picture = none ? -1 : pictureOf(ref, TileUse{&map_.layers[size_t(layers[l])], x, y});
                if (l == Background) show.background = picture;
                else show.foreground[l - 1] = picture;
            }
            if (show.background < 0) show.background = blackPicture();
            showsOfCell.push_back(showIndex(show));
        }
        if (animatedLayer < 0) {
            cells_[i] = showsOfCell[0];
            continue;
        }
        const Tile& tile = *tileOf(tiles[size_t(animatedLayer)]);
        const Place& place = map_.layers[size_t(layers[size_t(animatedLayer)])].place;
        Record record;
        record.frames = showsOfCell;
        record.type = static_cast<AnimType>(propertyInt(tile.properties, names::AnimType, AnimLoopForward, 0, AnimOnceFinished, place));
        record.delay = propertyInt(tile.properties, names::Delay, delayOfDuration(tile.animation[0].duration), 0, 255, place);
        record.order = propertyInt(tile.properties, names::Animation, -1, 0, INT_MAX - 1, place);
        if (record.order < 0) record.order = long(INT_MAX) + long(records_.size());
        int index = int(records_.size());
        records_.push_back(record);
        recordByTiles_[gids] = index;
        cells_[i] = -(index + 1);
    }
}

// A level that export wrote names its graphics and blocks in their order, so that importing it again
// gives the same numbering.
void Builder::readSeeds() {
    if (map_.tilesets.empty()) return;
    const Place& place = map_.place;
    int graphics = propertyInt(map_.properties, names::Graphics, 0, 0, MaxGraphicCount, place);
    int count = graphics > 0 ? tiles_.tileCount(0) : 0;
    if (graphics > count) place.fail("property graphics is " + std::to_string(graphics) + " but the first tileset has " + std::to_string(count) + " tiles");
    for (int id = 0; id < graphics; ++id) seedPictures_.push_back(pictureOf(TileRef{0, id, 0}, TileUse{}));

    auto found = map_.properties.find(names::Blocks);
    if (found == map_.properties.end() || found->second.empty()) return;
    const char* p = found->second.c_str();
    while (*p) {
        long values[5];
        for (int k = 0; k < 5; ++k) {
            char* end = nullptr;
            values[k] = std::strtol(p, &end, 10);
            bool last = k == 4;
            if (end == p || (!last && *end != ',') || (last && *end != ';' && *end != '\0') || values[k] < -1 ||
                values[k] >= (k == 4 ? 256 : graphics) || (k == 0 && values[k] < 0)) {
                place.fail("property blocks is damaged near '" + std::string(p).substr(0, 20) + "'");
            }
            p = *end ? end + 1 : end;
        }
        Show show;
        show.background = seedPictures_[size_t(values[0])];
        for (int k = 0; k < 3; ++k) show.foreground[k] = values[k + 1] < 0 ? -1 : seedPictures_[size_t(values[k + 1])];
        show.flags = static_cast<uint8_t>(values[4]);
        seedShows_.push_back(showIndex(show));
    }
}

// 8-bit graphics: the indices of one palette shared by every picture, else a colour table (the
// map's own, when it holds every colour, or one made of the pictures' colours when they fit).
void Builder::encodeIndexed(CMapWriter& writer, const std::vector<int>& used) {
    bool direct = !used.empty();
    const soft::PngPicture* first = nullptr;
    for (int p : used) {
        const TilePicture& picture = pictures_[size_t(p)];
        if (picture.image < 0) continue;  // the black of empty cells is index 0 in every table
        const soft::PngPicture& png = tiles_.imageAt(picture.image);
        if (!picture.indexed) direct = false;
        else if (!first) first = &png;
        else if (png.paletteSize != first->paletteSize || png.palette != first->palette) direct = false;
    }
    if (direct && first) {
        for (int i = 0; i < 256; ++i) {
            writer.setColor(i, i < first->paletteSize ? MapRgb{first->palette[3u * i], first->palette[3u * i + 1], first->palette[3u * i + 2]} : MapRgb{});
        }
        for (int p : used) {
            const TilePicture& picture = pictures_[size_t(p)];
            encoded_[size_t(p)].assign(picture.index.begin(), picture.index.end());
        }
        return;
    }

    auto rgbKey = [](const uint8_t* c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; };
    std::map<uint32_t, int> table;
    std::array<uint8_t, ColorTableSize> bytes{};
    bool fromProperty = false;
    if (colorTableProperty(bytes)) {
        for (int i = 255; i >= 0; --i) table[rgbKey(&bytes[size_t(3 * i)])] = i;  // the first index of a colour
        fromProperty = true;
        for (int p : used) {
            const TilePicture& picture = pictures_[size_t(p)];
            for (int k = 0; k < CellPixels && fromProperty; ++k) fromProperty = table.count(rgbKey(&picture.rgb[size_t(3 * k)])) != 0;
        }
        if (fromProperty) {
            for (int i = 0; i < 256; ++i) writer.setColor(i, MapRgb{bytes[size_t(3 * i)], bytes[size_t(3 * i) + 1], bytes[size_t(3 * i) + 2]});
        } else {
            table.clear();
        }
    }
    if (!fromProperty) {
        // Black first: index 0 is the transparent colour of foregrounds on an 8-bit display.
        table[0] = 0;
        std::vector<uint32_t> colors = {0};
        for (int p : used) {
            const TilePicture& picture = pictures_[size_t(p)];
            for (int k = 0; k < CellPixels; ++k) {
                uint32_t c = rgbKey(&picture.rgb[size_t(3 * k)]);
                if (table.emplace(c, int(colors.size())).second) colors.push_back(c);
            }
        }
        if (colors.size() > 256) {
            map_.place.fail("the tile pictures have " + std::to_string(colors.size()) +
                            " colours; an 8-bit map holds 256 (use an indexed PNG, fewer colours, or --depth 16 or 24)");
        }
        writer.setColor(0, MapRgb{});
        for (size_t i = 0; i < colors.size(); ++i) {
            writer.setColor(int(i), MapRgb{uint8_t(colors[i] >> 16), uint8_t(colors[i] >> 8), uint8_t(colors[i])});
        }
    }
    for (int p : used) {
        const TilePicture& picture = pictures_[size_t(p)];
        std::vector<uint8_t>& bytes = encoded_[size_t(p)];
        bytes.resize(CellPixels);
        for (int k = 0; k < CellPixels; ++k) bytes[size_t(k)] = static_cast<uint8_t>(table[rgbKey(&picture.rgb[size_t(3 * k)])]);
    }
}

bool Builder::colorTableProperty(std::array<uint8_t, ColorTableSize>& bytes) const {
    auto found = map_.properties.find(names::ColorTable);
    if (found == map_.properties.end()) return false;
    const std::string& hex = found->second;
    if (hex.size() != ColorTableSize * 2 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        map_.place.fail("property colorTable is not 1536 hex digits");
    }
    for (size_t i = 0; i < ColorTableSize; ++i) bytes[i] = static_cast<uint8_t>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
    return true;
}

void Builder::encodeGraphics(CMapWriter& writer) {
    std::vector<int> used;
    std::vector<bool> seen(pictures_.size(), false);
    auto use = [&](int p) {
        if (p >= 0 && !seen[size_t(p)]) {
            seen[size_t(p)] = true;
            used.push_back(p);
        }
    };
    for (int p : seedPictures_) use(p);
    for (const Show& show : shows_) {
        use(show.background);
        for (int f : show.foreground) use(f);
    }
    encoded_.assign(pictures_.size(), {});
    if (depth_ == 8) {
        encodeIndexed(writer, used);
    } else {
        // A colour table beside hi-colour graphics is the palette an 8-bit display is given.
        std::array<uint8_t, ColorTableSize> table{};
        if (colorTableProperty(table)) {
            for (int i = 0; i < 256; ++i) writer.setColor(i, MapRgb{table[size_t(3 * i)], table[size_t(3 * i) + 1], table[size_t(3 * i) + 2]});
        }
        const int bpp = bytesPerPixelOf(depth_);
        for (int p : used) {
            std::vector<uint8_t>& bytes = encoded_[size_t(p)];
            bytes.resize(size_t(CellPixels * bpp));
            for (int k = 0; k < CellPixels; ++k) {
                const uint8_t* c = &pictures_[size_t(p)].rgb[size_t(3 * k)];
                CMapWriter::encodePixel(depth_, MapRgb{c[0], c[1], c[2]}, &bytes[size_t(k * bpp)]);
            }
        }
    }

    // Graphics are the distinct pictures as the map stores them; graphic 0 cannot be a foreground
    // (a foreground of 0 means none), so a foreground of that picture gets a copy of its own.
    std::map<std::vector<uint8_t>, int> graphicOf;
    std::vector<int> graphicOfPicture(pictures_.size(), -1);
    for (int p : used) {
        auto found = graphicOf.find(encoded_[size_t(p)]);
        if (found != graphicOf.end()) {
            graphicOfPicture[size_t(p)] = found->second;
            continue;
        }
        int g = writer.addRawGraphic(encoded_[size_t(p)]);
        graphicOf[encoded_[size_t(p)]] = g;
        graphicOfPicture[size_t(p)] = g;
    }
    int foregroundZero = -1;
    std::map<std::tuple<int, int, int, int, int>, int> blockOf;
    std::vector<int> blockOfShow(shows_.size(), -1);
    auto block = [&](int s) {
        if (blockOfShow[size_t(s)] >= 0) return;
        const Show& show = shows_[size_t(s)];
        MapBlock b;
        b.background = graphicOfPicture[size_t(show.background)];
        int* fields[3] = {&b.foreground1, &b.foreground2, &b.foreground3};
        for (int k = 0; k < 3; ++k) {
            int g = show.foreground[k] < 0 ? 0 : graphicOfPicture[size_t(show.foreground[k])];
            if (show.foreground[k] >= 0 && g == 0) {
                if (foregroundZero < 0) foregroundZero = writer.addRawGraphic(writer.graphics[0]);
                g = foregroundZero;
            }
            *fields[k] = g;
        }
        b.flags = show.flags;
        auto key = std::make_tuple(b.background, b.foreground1, b.foreground2, b.foreground3, int(b.flags));
        auto found = blockOf.find(key);
        blockOfShow[size_t(s)] = found != blockOf.end() ? found->second : (blockOf[key] = writer.addBlock(b));
    };
    for (int s : seedShows_) block(s);
    for (size_t s = 0; s < shows_.size(); ++s) block(int(s));

    if (writer.graphics.size() > size_t(MaxGraphicCount)) {
        map_.place.fail("the level needs " + std::to_string(writer.graphics.size()) + " distinct graphics; the map format holds " +
                        std::to_string(MaxGraphicCount));
    }
    if (writer.blocks.size() > size_t(MaxBlockCount)) {
        map_.place.fail("the level needs " + std::to_string(writer.blocks.size()) + " distinct blocks (graphics and flags of a cell); the map format holds " +
                        std::to_string(MaxBlockCount));
    }
    if (records_.size() > size_t(MaxAnimationCount)) {
        map_.place.fail("the level needs " + std::to_string(records_.size()) + " animations; the map format holds " +
                        std::to_string(MaxAnimationCount));
    }

    std::vector<int> order(records_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return records_[size_t(a)].order < records_[size_t(b)].order; });
    std::vector<int> recordIndex(records_.size());
    for (int r : order) {
        const Record& record = records_[size_t(r)];
        MapAnimation a;
        a.type = record.type;
        a.delay = static_cast<uint8_t>(record.delay);
        for (int s : record.frames) a.frames.push_back(blockOfShow[size_t(s)]);
        recordIndex[size_t(r)] = writer.addAnimation(a);
    }
    for (int y = 0; y < map_.height; ++y) {
        for (int x = 0; x < map_.width; ++x) {
            int32_t v = cells_[size_t(y) * size_t(map_.width) + size_t(x)];
            if (v >= 0) writer.setBlock(x, y, blockOfShow[size_t(v)]);
            else writer.setAnimation(x, y, recordIndex[size_t(-v - 1)]);
        }
    }
}

CMapWriter Builder::build() {
    if (map_.tileWidth != Cell || map_.tileHeight != Cell) {
        map_.place.fail("the map's tiles are " + std::to_string(map_.tileWidth) + " x " + std::to_string(map_.tileHeight) +
                        " pixels; Quazo's cells are 16 x 16");
    }
    if (map_.width < MinMapCells || map_.height < MinMapCells) map_.place.fail("a map smaller than 3 x 3 cells");
    if (depth_ == 0) depth_ = propertyInt(map_.properties, names::BlockDepth, DefaultImportDepth, 8, 32, map_.place);
    if (!isBlockDepth(depth_)) map_.place.fail("block depth " + std::to_string(depth_) + "; the map format has 8, 15, 16, 24 and 32");
    assignRoles();
    readSeeds();
    scanCells();
    CMapWriter writer;
    writer.header.blockDepth = depth_;
    writer.resize(map_.width, map_.height);
    encodeGraphics(writer);
    return writer;
}

}  // namespace

int frameDuration(int delay) { return ((delay + 1) * 1000 + 30) / 60; }

int delayOfDuration(int milliseconds) {
    int64_t ticks = (int64_t(milliseconds) * 60 + 500) / 1000;
    return static_cast<int>(std::clamp<int64_t>(ticks - 1, 0, 255));
}

CMapWriter buildLevel(const Map& map, int depth) { return Builder(map, depth).build(); }

}  // namespace tiled
