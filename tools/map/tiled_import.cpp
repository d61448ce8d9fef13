// tools/map/tiled_import.cpp -- a Tiled map turned into the game's blocks, graphics and animations.
#include "tiled_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>

#include "tiled_tiles.h"

namespace tiled {

namespace {

constexpr int CellPixels = Cell * Cell;
// Cells are signed 16-bit: animated cells count down from -16 in steps of 16.
constexpr int MaxAnimationCount = 32768 / AnimRecordSize;
// Distinct stacks of tile pictures composited before import gives up counting: far past what the
// map format holds, and a bound on what one map may cost.
constexpr size_t MaxComposites = 65536;
// The smallest map: the game's view of 640 x 480 pixels (app/shell.h's display, which this library
// stands below) in cells.
constexpr int ViewWidth = 640, ViewHeight = 480;
constexpr int ViewCellsAcross = ViewWidth / Cell;
constexpr int ViewCellsDown = ViewHeight / Cell;

struct Picture : TilePicture {
    bool composite = false;  // made from several layers, or a layer's opacity or tint: no indices of its own
};

// Where a tile layer goes: the background under the actors, one of the foregrounds, or only flags.
enum Slot { Background, Foreground1, Foreground2, Foreground3, SlotCount, FlagsOnly = -1 };

// A tile layer as import uses it.
struct Use {
    int layer = 0;
    int slot = Background;
    int dx = 0, dy = 0;  // the layer's offset, in whole cells
    int style = 0;       // index of its (opacity, tint); 0 draws the tiles as they are
};

struct Style {
    double opacity = 1;
    uint32_t tint = 0xFFFFFFFFu;
    auto key() const { return std::make_tuple(opacity, tint); }
};

// One layer's tile in a cell's stack, bottom first.
struct Entry {
    TileRef ref;
    int style = 0;
    TileUse use;  // the cell and layer, for a refusal
    auto key() const { return std::make_tuple(ref.set, ref.id, ref.flips, style); }
};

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

// What a note lists: the first few, then how many more, so that a map of thousands of left-out
// layers or tiles is still said in a short line.
std::string listed(const std::vector<std::string>& items) {
    constexpr size_t Most = 8;
    std::string text;
    for (size_t k = 0; k < items.size() && k < Most; ++k) text += (k ? ", " : "") + items[k];
    if (items.size() > Most) text += " and " + std::to_string(items.size() - Most) + " more";
    return text;
}

std::string number(double v) {
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// Whether the pixel centre (u, v) of a tile lies inside a collision shape.
bool covers(const Shape& shape, double u, double v) {
    double du = u - shape.x, dv = v - shape.y;
    if (shape.rotation != 0) {
        // Tiled turns a shape clockwise about its origin; turn the point back.
        const double r = -shape.rotation * 3.14159265358979323846 / 180;
        const double ru = du * std::cos(r) - dv * std::sin(r), rv = du * std::sin(r) + dv * std::cos(r);
        du = ru;
        dv = rv;
    }
    switch (shape.kind) {
    case Shape::Rectangle: return du >= 0 && dv >= 0 && du < shape.width && dv < shape.height;
    case Shape::Ellipse: {
        const double rx = shape.width / 2, ry = shape.height / 2;
        if (!(rx > 0 && ry > 0)) return false;
        const double a = (du - rx) / rx, b = (dv - ry) / ry;
        return a * a + b * b <= 1;
    }
    case Shape::Polygon: {
        bool in = false;
        const auto& p = shape.points;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            if ((p[i].second > dv) != (p[j].second > dv) &&
                du < (p[j].first - p[i].first) * (dv - p[i].second) / (p[j].second - p[i].second) + p[i].first) {
                in = !in;
            }
        }
        return in;
    }
    case Shape::NoArea: return false;
    }
    return false;
}

class Builder {
public:
    Builder(const Map& map, int depth, std::vector<std::string>* notes) : map_(map), depth_(depth), notes_(notes), tiles_(map) {}
    CMapWriter build();

private:
    void assignLayers();
    int styleOf(const Layer& layer);
    uint8_t shapeBits(const TileRef& ref);
    int stackPicture(bool background, const std::vector<Entry>& stack);
    void note(const std::string& text) {
        if (notes_) notes_->push_back(map_.place.file.empty() ? text : map_.place.file + ": " + text);
    }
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
    std::vector<std::string>* notes_;
    std::vector<Use> uses_;
    std::vector<Style> styles_{Style{}};
    std::map<std::pair<int, int>, uint8_t> shapeBitsByTile_;
    std::vector<std::string> smallShapes_;  // tiles whose shapes cover too little to stop anyone
    std::map<std::pair<bool, std::vector<std::tuple<int, int, uint32_t, int>>>, int> compositeByStack_;

    TileSource tiles_;
    std::vector<Picture> pictures_;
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

int Builder::styleOf(const Layer& layer) {
    Style style{layer.look.opacity, layer.look.tint};
    if (style.key() == Style{}.key()) return 0;
    for (size_t i = 1; i < styles_.size(); ++i)
        if (styles_[i].key() == style.key()) return int(i);
    styles_.push_back(style);
    return int(styles_.size() - 1);
}

// Tiled's order decides: the layers before the first one above the actors make the background, that
// one and the later ones the foreground the game draws. Export's own layers keep their places.
void Builder::assignLayers() {
    std::vector<std::string> hidden;
    int above = -1;  // the first layer above the actors
    int slotTaken[SlotCount] = {-1, -1, -1, -1};
    for (int i = 0; i < int(map_.layers.size()); ++i) {
        const Layer& layer = map_.layers[size_t(i)];
        const std::string name = lower(layer.name);
        const bool flags = name == names::Flags || name == "collision" || propertyIsTrue(layer.properties, names::Flags);
        const bool background = name == names::Background;
        const bool foreground1 = name == names::Foreground[0] || name == "foreground";
        int fixed = name == names::Foreground[1] ? Foreground2 : name == names::Foreground[2] ? Foreground3 : -1;
        // Export hides foreground2 and foreground3, and authors hide the flags to see the pictures.
        if (!layer.look.visible && !flags && !background && !foreground1 && fixed < 0) {
            hidden.push_back(quoted(layer.name));
            continue;
        }
        Use use;
        use.layer = i;
        const double offsets[2] = {layer.look.offsetX, layer.look.offsetY};
        int* cells[2] = {&use.dx, &use.dy};
        for (int k = 0; k < 2; ++k) {
            const double whole = offsets[k] / Cell;
            if (whole != std::floor(whole)) {
                layer.place.fail("layer " + quoted(layer.name) + " is offset by (" + number(offsets[0]) + ", " + number(offsets[1]) +
                                 ") pixels; the game shifts layers by whole cells of 16 pixels only");
            }
            *cells[k] = int(std::clamp(whole, -65536.0, 65536.0));
        }
        if (flags) {
            use.slot = FlagsOnly;
            uses_.push_back(use);
            continue;
        }
        if (fixed < 0) {
            if (background && above >= 0) {
                layer.place.fail("layer " + quoted(layer.name) + " comes after layer " + quoted(map_.layers[size_t(above)].name) +
                                 ", which is above the actors; move it below");
            }
            if (above < 0 && (foreground1 || propertyIsTrue(layer.properties, names::AboveActors))) above = i;
            use.slot = above >= 0 ? Foreground1 : Background;
        } else {
            if (slotTaken[fixed] >= 0) {
                layer.place.fail("layer " + quoted(layer.name) + " has the role of layer " + quoted(map_.layers[size_t(slotTaken[fixed])].name) + " too");
            }
            slotTaken[fixed] = i;
            use.slot = fixed;
        }
        const double seen = layer.look.opacity * double(layer.look.tint >> 24) / 255;  // the tint's alpha counts too
        if (use.slot != Background && seen < 1) {
            layer.place.fail("layer " + quoted(layer.name) + " is above the actors and partly see-through (opacity " + number(seen) +
                             "); the game draws what is above the actors solid: set the opacity to 1, or put the layer below");
        }
        use.style = styleOf(layer);
        uses_.push_back(use);
    }
    if (!hidden.empty()) note("hidden layers left out: " + listed(hidden));
    if (!map_.leftOut.empty()) note("left out, as the game draws tile layers only: " + listed(map_.leftOut));
    if (uses_.empty()) map_.place.fail(hidden.empty() ? "no tile layer" : "no tile layer that is shown (hidden layers are left out)");
}

std::vector<TileRef> Builder::framesOf(const TileRef& ref, const Place& place) {
    const Tile* tile = tileOf(ref);
    if (!tile || tile->animation.empty()) return {ref};
    std::vector<TileRef> frames;
    for (const Frame& frame : tile->animation) {
        if (frame.tileId >= tiles_.tileCount(ref.set)) {
            place.fail("the animation of tile " + std::to_string(ref.id) + " of tileset " + quoted(map_.tilesets[size_t(ref.set)].name) +
                       " names tile " + std::to_string(frame.tileId) + ", which the tileset does not have");
        }
        frames.push_back(TileRef{ref.set, frame.tileId, ref.flips});
    }
    return frames;
}

int Builder::blackPicture() {
    if (black_ < 0) {
        black_ = int(pictures_.size());
        pictures_.emplace_back();
        pictures_.back().alpha.fill(255);
    }
    return black_;
}

// The picture a cell's stack of tiles makes, painted bottom first as Tiled paints the layers: the
// background over black, each tile's pixels blended by their alpha times the layer's opacity and
// tint; above the actors over nothing, where a pixel that any layer covers is drawn in the colour
// the stack gives it (the game's foreground has no see-through pixels) and one no layer covers is
// black, the game's transparent colour.
int Builder::stackPicture(bool background, const std::vector<Entry>& stack) {
    if (stack.size() == 1 && stack[0].style == 0) {
        const int p = pictureOf(stack[0].ref, stack[0].use);
        if (!background || pictures_[size_t(p)].opaque) return p;  // the tile itself, its indices kept
    }
    std::vector<std::tuple<int, int, uint32_t, int>> key;
    for (const Entry& e : stack) key.push_back(e.key());
    auto found = compositeByStack_.find({background, key});
    if (found != compositeByStack_.end()) return found->second;
    if (compositeByStack_.size() >= MaxComposites) {
        map_.place.fail("the level needs more than " + std::to_string(MaxComposites) +
                        " distinct graphics (the stacks of tile pictures its cells show); the map format holds " +
                        std::to_string(MaxGraphicCount));
    }
    std::array<double, CellPixels * 3> color{};
    std::array<double, CellPixels> cover{};
    if (background) cover.fill(1);
    for (const Entry& e : stack) {
        const int p = pictureOf(e.ref, e.use);
        const Picture& tile = pictures_[size_t(p)];
        const Style& style = styles_[size_t(e.style)];
        const double tint[4] = {double((style.tint >> 16) & 255) / 255, double((style.tint >> 8) & 255) / 255,
                                double(style.tint & 255) / 255, double(style.tint >> 24) / 255};
        for (int k = 0; k < CellPixels; ++k) {
            const double a = double(tile.alpha[size_t(k)]) / 255 * style.opacity * tint[3];
            if (a <= 0) continue;
            const double under = cover[size_t(k)] * (1 - a);
            const double total = a + under;
            for (int c = 0; c < 3; ++c) {
                double& out = color[size_t(3 * k + c)];
                out = (double(tile.rgb[size_t(3 * k + c)]) * tint[c] * a + out * under) / total;
            }
            cover[size_t(k)] = total;
        }
    }
    Picture picture;
    picture.composite = true;
    for (int k = 0; k < CellPixels; ++k) {
        picture.alpha[size_t(k)] = 255;
        for (int c = 0; c < 3; ++c) {
            picture.rgb[size_t(3 * k + c)] = cover[size_t(k)] > 0 ? static_cast<uint8_t>(std::lround(color[size_t(3 * k + c)])) : 0;
        }
    }
    const int index = int(pictures_.size());
    pictures_.push_back(picture);
    compositeByStack_[{background, key}] = index;
    return index;
}

// A tile whose collision shapes cover at least half of it stops walkers, and bullets too unless the
// tile, or the shapes that cover it, say stopsBullets false. Half of the 256 pixel centres decides.
uint8_t Builder::shapeBits(const TileRef& ref) {
    const Tile* tile = tileOf(ref);
    if (!tile || tile->shapes.empty()) return 0;
    const auto key = std::make_pair(ref.set, ref.id);
    auto found = shapeBitsByTile_.find(key);
    if (found != shapeBitsByTile_.end()) return found->second;
    const bool tileStopsBullets = !(tile->properties.count(names::StopsBullets) && !propertyIsTrue(tile->properties, names::StopsBullets));
    int walkers = 0, bullets = 0;
    for (int y = 0; y < Cell; ++y) {
        for (int x = 0; x < Cell; ++x) {
            bool walker = false, bullet = false;
            for (const Shape& shape : tile->shapes) {
                if (!covers(shape, x + 0.5, y + 0.5)) continue;
                walker = true;
                if (!(shape.properties.count(names::StopsBullets) && !propertyIsTrue(shape.properties, names::StopsBullets))) bullet = true;
            }
            walkers += walker;
            bullets += bullet;
        }
    }
    constexpr int Half = CellPixels / 2;
    uint8_t bits = 0;
    if (walkers >= Half) bits = BlockStopsWalkers;
    if (walkers >= Half && bullets >= Half && tileStopsBullets) bits |= BlockStopsBullets;
    if (walkers < Half) smallShapes_.push_back("tile " + std::to_string(ref.id) + " of " + quoted(map_.tilesets[size_t(ref.set)].name));
    shapeBitsByTile_[key] = bits;
    return bits;
}

int Builder::pictureOf(const TileRef& ref, const TileUse& use) {
    auto key = std::make_tuple(ref.set, ref.id, ref.flips);
    auto found = pictureByTile_.find(key);
    if (found != pictureByTile_.end()) return found->second;
    int index = int(pictures_.size());
    pictures_.push_back(Picture{tiles_.picture(ref, use)});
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
    const size_t uses = uses_.size();
    const int width = map_.width, height = map_.height;
    cells_.resize(size_t(width) * size_t(height));
    std::vector<TileRef> tiles(uses);
    std::vector<std::vector<TileRef>> frames(uses);
    std::vector<uint32_t> gids(uses);
    std::vector<TileUse> sources(uses);  // each layer's own cell, as Tiled names it, for a refusal
    std::vector<Entry> stacks[SlotCount];
    for (size_t i = 0; i < cells_.size(); ++i) {
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        size_t frameCount = 1;
        int animatedUse = -1;
        for (size_t u = 0; u < uses; ++u) {
            const Use& use = uses_[u];
            const Layer& layer = map_.layers[size_t(use.layer)];
            // An offset layer shows its cell (x - dx, y - dy) here.
            const int64_t sx = int64_t(x) - use.dx, sy = int64_t(y) - use.dy;
            const bool inside = sx >= 0 && sy >= 0 && sx < width && sy < height;
            gids[u] = inside ? layer.cells[size_t(sy) * size_t(width) + size_t(sx)] : 0;
            sources[u] = TileUse{&layer, int(sx), int(sy)};
            tiles[u] = gids[u] == 0 ? TileRef{} : tiles_.resolve(gids[u], sources[u]);
            frames[u] = tiles[u].empty() ? std::vector<TileRef>{TileRef{}} : framesOf(tiles[u], layer.place);
            const Tile* tile = tiles[u].empty() ? nullptr : tileOf(tiles[u]);
            if (!tile || tile->animation.empty()) continue;
            if (animatedUse < 0) {
                animatedUse = int(u);
                frameCount = frames[u].size();
            } else if (frames[u].size() != frameCount) {
                layer.place.fail(cellName(x, y) + " shows animated tiles of " + std::to_string(frameCount) + " and " +
                                 std::to_string(frames[u].size()) + " frames; they must have as many");
            }
        }
        if (animatedUse >= 0) {
            auto found = recordByTiles_.find(gids);
            if (found != recordByTiles_.end()) {
                cells_[i] = -(found->second + 1);
                continue;
            }
        }
        std::vector<int> showsOfCell;
        for (size_t f = 0; f < frameCount; ++f) {
            Show show;
            for (auto& stack : stacks) stack.clear();
            for (size_t u = 0; u < uses; ++u) {
                if (tiles[u].empty()) continue;
                const TileRef& ref = frames[u].size() == 1 ? frames[u][0] : frames[u][f];
                const Tile* own = tileOf(tiles[u]);
                const Tile* frame = tileOf(ref);
                show.flags |= static_cast<uint8_t>((own ? flagBits(own->properties) : 0) | (frame ? flagBits(frame->properties) : 0) |
                                                   shapeBits(tiles[u]) | shapeBits(ref));
                if (uses_[u].slot == FlagsOnly) continue;  // a flag layer draws nothing
                if (frame && propertyIsTrue(frame->properties, names::NoGraphic)) continue;
                stacks[uses_[u].slot].push_back(Entry{ref, uses_[u].style, sources[u]});
            }
            show.background = stacks[Background].empty() ? blackPicture() : stackPicture(true, stacks[Background]);
            for (int k = 0; k < 3; ++k) show.foreground[k] = stacks[1 + k].empty() ? -1 : stackPicture(false, stacks[1 + k]);
            showsOfCell.push_back(showIndex(show));
        }
        if (animatedUse < 0) {
            cells_[i] = showsOfCell[0];
            continue;
        }
        // Every record becomes an animation of its own: past the format's limit the map is refused
        // whatever the rest holds, so counting stops there instead of holding a record per cell.
        if (records_.size() == size_t(MaxAnimationCount)) {
            map_.place.fail("the level needs more than " + std::to_string(MaxAnimationCount) +
                            " animations (the distinct stacks of tiles its animated cells show); the map format holds " +
                            std::to_string(MaxAnimationCount));
        }
        const Tile& tile = *tileOf(tiles[size_t(animatedUse)]);
        const Place& place = map_.layers[size_t(uses_[size_t(animatedUse)].layer)].place;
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
    if (!smallShapes_.empty()) note("collision shapes that cover less than half of their tile stop no one: " + listed(smallShapes_));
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
        const Picture& picture = pictures_[size_t(p)];
        if (picture.composite) direct = false;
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
            const Picture& picture = pictures_[size_t(p)];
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
            const Picture& picture = pictures_[size_t(p)];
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
            const Picture& picture = pictures_[size_t(p)];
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
        const Picture& picture = pictures_[size_t(p)];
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
    if (map_.width < ViewCellsAcross || map_.height < ViewCellsDown) {
        map_.place.fail("a map of " + std::to_string(map_.width) + " x " + std::to_string(map_.height) + " cells is smaller than the game's view of " +
                        std::to_string(ViewWidth) + " x " + std::to_string(ViewHeight) + " pixels, " + std::to_string(ViewCellsAcross) +
                        " x " + std::to_string(ViewCellsDown) + " cells, which would show what lies past its edges");
    }
    if (depth_ == 0) depth_ = propertyInt(map_.properties, names::BlockDepth, DefaultImportDepth, 8, 32, map_.place);
    if (!isBlockDepth(depth_)) map_.place.fail("block depth " + std::to_string(depth_) + "; the map format has 8, 15, 16, 24 and 32");
    assignLayers();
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

CMapWriter buildLevel(const Map& map, int depth, std::vector<std::string>* notes) { return Builder(map, depth, notes).build(); }

}  // namespace tiled
