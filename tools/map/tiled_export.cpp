// tools/map/tiled_export.cpp -- quazo-map export: a map file as a Tiled map, its tileset and pictures,
// shown in Tiled as the game draws it, with all the map holds that Tiled has no place for.
#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

#include "kit/bytes.h"
#include "kit/screen.h"
#include "kit/soft/png.h"
#include "map/map_format.h"
#include "map/tile_map.h"
#include "map_tool.h"
#include "output_files.h"
#include "tiled_import.h"

namespace {

using tiled::Cell;
// Turns a loaded map into four files: two tile pictures, a tileset and a Tiled map. readLevel
// first converts the map's raw records and pixels into a Level; runExport then numbers the tiles,
// draws them with putTile, builds both XML documents and fills five layers with tile numbers. The
// numbering must be finished before the pictures are sized and before the flag tileset gets its
// first number. All output passes through one COutputFiles, so a failure part way replaces
// nothing.
constexpr int Columns = 32;      // tiles across the tileset picture
constexpr int FlagColumns = 16;  // across the flag tileset's picture
constexpr const char* TiledVersion = "1.8.2";

// The flag tiles: 0 free, 1 bit 0 (stops walkers), 2 bit 1 alone, 3 both; colours as quazo-map flags,
// half seen through so the pictures show under them. The free tile is clear.
const uint8_t FlagAlpha[4] = {0, 110, 110, 130};

// The map in the form export works on: blocks hold graphic numbers instead of byte offsets, and
// pixels are decoded. colorTable is borrowed from the CTileMap, so a Level must not outlive the
// map it was read from.
struct Level {
    int width = 0, height = 0, depth = 0, graphics = 0;
    std::vector<MapBlock> blocks;
    std::vector<std::vector<uint8_t>> rgba;  // by graphic, 16 x 16 x 4
    std::vector<uint8_t> indices;            // depth 8: every graphic's palette indices
    const uint8_t* colorTable = nullptr;
};

// One pixel of a graphic as red, green, blue; low bits repeat the high ones so that white is white.
void decodePixel(int depth, const uint8_t* p, const uint8_t* colorTable, uint8_t* out) {
    // Five bits: 16 becomes 128 | 4 = 132 and 31 becomes 248 | 7 = 255. Six bits: 63 becomes 252 |
    // 3 = 255.
    auto widen = [](unsigned v, int bits) { return static_cast<uint8_t>((v << (8 - bits)) | (v >> (2 * bits - 8))); };
    // Two-byte pixels are stored high byte first. The second byte is read for those depths alone;
    // at depth 8 it would lie past the end on the last pixel.
    unsigned v = unsigned(p[0]) << 8 | (depth == 15 || depth == 16 ? p[1] : 0);
    switch (depth) {
    case 8: std::copy(colorTable + 3 * p[0], colorTable + 3 * p[0] + 3, out); break;
    case 15: out[0] = widen((v >> 10) & 31, 5), out[1] = widen((v >> 5) & 31, 5), out[2] = widen(v & 31, 5); break;
    case 16: out[0] = widen((v >> 11) & 31, 5), out[1] = widen((v >> 5) & 63, 6), out[2] = widen(v & 31, 5); break;
    case 24: std::copy(p, p + 3, out); break;
    // Four bytes a pixel: the first is not a colour and is skipped.
    default: std::copy(p + 1, p + 4, out); break;
    }
}

Level readLevel(const CTileMap& map) {
    Level level;
    level.width = map.widthInCells();
    level.height = map.heightInCells();
    level.depth = map.blockDepth();
    level.graphics = map.graphicCount();
    level.colorTable = map.colorTable();
    const int bpp = bytesPerPixelOf(level.depth);
    // Block records refer to graphics by byte offset, so dividing by this size gives the graphic's
    // number. At two bytes a pixel it is 16 * 16 * 2 = 512, and offset 1536 is graphic 3.
    const int graphicSize = Cell * Cell * bpp;
    for (int n = 0; n < map.blockRecordCount(); ++n) {
        const uint8_t* r = map.blockData() + BlockRecordSize * n;
        MapBlock b;
        b.background = kit::leInt32(r + BlockBackgroundAt) / graphicSize;
        b.foreground1 = kit::leInt32(r + BlockForegroundAt[0]) / graphicSize;
        b.foreground2 = kit::leInt32(r + BlockForegroundAt[1]) / graphicSize;
        b.foreground3 = kit::leInt32(r + BlockForegroundAt[2]) / graphicSize;
        b.flags = r[BlockFlagsAt] & FlagBits;  // the game reads no other bit
        // Appended in record order, so the index here is the block number that cells and animation
        // frames use.
        level.blocks.push_back(b);
    }
    for (int g = 0; g < level.graphics; ++g) {
        const uint8_t* source = map.graphicsData() + size_t(g) * size_t(graphicSize);
        // decodePixel sets three bytes of each pixel; the fourth keeps this 255, which makes
        // graphics opaque.
        std::vector<uint8_t> rgba(Cell * Cell * 4, 255);
        for (int k = 0; k < Cell * Cell; ++k) decodePixel(level.depth, source + k * bpp, level.colorTable, &rgba[size_t(4 * k)]);
        level.rgba.push_back(std::move(rgba));
        // One byte a pixel, end to end: graphic g starts at g * 256.
        if (level.depth == 8) level.indices.insert(level.indices.end(), source, source + Cell * Cell);
    }
    return level;
}

// Tile pictures laid out in rows; each entry copies one 16 x 16 picture into its slot.
soft::PngPicture tilePicture(int slots, int columns, bool indexed) {
    soft::PngPicture png;
    png.width = columns * Cell;
    // Rounded up to whole rows: 33 slots in 32 columns give (33 + 31) / 32 = 2. No slots still
    // give one row, so the picture is never without height.
    png.height = std::max(1, (slots + columns - 1) / columns) * Cell;
    png.indexed = indexed;
    // Slots that putTile does not fill stay zero: clear in an RGBA picture, palette index 0 in an
    // indexed one.
    png.pixels.assign(size_t(png.width) * size_t(png.height) * (indexed ? 1u : 4u), 0);
    return png;
}

// columns must be the number the picture was made with, and pixels must match its format: one byte
// a pixel when indexed, else four. Slot 33 in 32 columns lands at x 16, y 16.
void putTile(soft::PngPicture& png, int slot, int columns, const uint8_t* pixels) {
    const size_t bytes = png.indexed ? 1 : 4;
    const int x0 = (slot % columns) * Cell, y0 = (slot / columns) * Cell;
    for (int y = 0; y < Cell; ++y) {
        std::copy(pixels + size_t(y * Cell) * bytes, pixels + size_t(y * Cell + Cell) * bytes,
                  &png.pixels[(size_t(y0 + y) * size_t(png.width) + size_t(x0)) * bytes]);
    }
}

void addProperty(pugi::xml_node owner, const char* name, const char* type, const std::string& value) {
    pugi::xml_node properties = owner.child("properties");
    // Put in front of children already there, so a tile's properties precede its animation even
    // though the animation is added first.
    if (!properties) properties = owner.prepend_child("properties");
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    // Without a type attribute Tiled takes the value as a string.
    if (type) p.append_attribute("type") = type;
    p.append_attribute("value") = value.c_str();
}

// Of png only the size is used, so a tileset node can be made before the animated tiles are drawn
// into the picture.
pugi::xml_node tilesetNode(pugi::xml_node parent, const std::string& name, int tiles, int columns, const std::string& image,
                           const soft::PngPicture& png) {
    pugi::xml_node set = parent.append_child("tileset");
    set.append_attribute("name") = name.c_str();
    set.append_attribute("tilewidth") = Cell;
    set.append_attribute("tileheight") = Cell;
    set.append_attribute("tilecount") = tiles;
    set.append_attribute("columns") = columns;
    pugi::xml_node picture = set.append_child("image");
    picture.append_attribute("source") = image.c_str();
    picture.append_attribute("width") = png.width;
    picture.append_attribute("height") = png.height;
    return set;
}

// A tile with an animation over the given tile ids, each frame the record's delay long.
pugi::xml_node animatedTile(pugi::xml_node set, int id, const std::vector<int>& frames, int delay) {
    pugi::xml_node tile = set.append_child("tile");
    tile.append_attribute("id") = id;
    pugi::xml_node animation = tile.append_child("animation");
    for (int frame : frames) {
        pugi::xml_node f = animation.append_child("frame");
        f.append_attribute("tileid") = frame;
        // The record's delay goes through tiled::frameDuration; runExport also stores it
        // unconverted as a property.
        f.append_attribute("duration") = tiled::frameDuration(delay);
    }
    return tile;
}

std::string xmlText(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, " ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void layerNode(pugi::xml_node map, int id, const char* name, const std::vector<uint32_t>& cells, int width, int height,
               bool visible, double opacity) {
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = id;
    layer.append_attribute("name") = name;
    layer.append_attribute("width") = width;
    layer.append_attribute("height") = height;
    // Visible and fully opaque are Tiled's defaults, so these attributes are written only when
    // they differ.
    if (!visible) layer.append_attribute("visible") = 0;
    if (opacity < 1) layer.append_attribute("opacity") = opacity;
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    std::string text = "\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            text += std::to_string(cells[size_t(y) * size_t(width) + size_t(x)]);
            // A comma follows every cell but the very last, row ends included: a 2 x 2 layer reads
            // "1,2," and then "3,4".
            if (x + 1 < width || y + 1 < height) text += ',';
        }
        text += '\n';
    }
    data.append_child(pugi::node_pcdata).set_value(text.c_str());
}

}  // namespace

int runExport(const std::string& path, const std::string& tmx) {
    namespace names = tiled::names;
    // The length test comes first because size() - 4 is unsigned and would wrap round on a shorter
    // name.
    if (tmx.size() < 5 || tmx.compare(tmx.size() - 4, 4, ".tmx") != 0) return refuse(tmx + ": export writes a .tmx file");
    const size_t slash = tmx.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : tmx.substr(0, slash + 1);
    // "maps/a.tmx" gives folder "maps/" and name "a". "maps/.tmx" passes the ending test but
    // leaves the name empty, which is refused next.
    const std::string name = tmx.substr(folder.size(), tmx.size() - folder.size() - 4);
    if (name.empty()) return refuse(tmx + ": export needs a name before .tmx");

    Screen screen;
    if (!openHeadlessScreen(screen, 32, 64, 64)) return refuse("cannot open the headless screen");
    CTileMap map;
    map.setColorKey(0);
    if (map.load(screen, path.c_str(), 0, 0, 64, 64) != 0) {
        return refuse(path + ": status " + std::to_string(map.status()) + ": " + map.failureReason());
    }
    // The reader takes blocks of any size; Tiled's tiles here, and import, are 16 x 16.
    if (map.blockWidthField() != Cell || map.blockHeightField() != Cell) {
        return refuse(path + ": the map's blocks are " + std::to_string(map.blockWidthField()) + " x " +
                    std::to_string(map.blockHeightField()) + " pixels; export takes blocks of 16 x 16, the only size import makes");
    }
    // Only after the block size is checked: readLevel works out graphic numbers and pixel
    // positions from 16 x 16 blocks.
    const Level level = readLevel(map);
    // This and frameList refer to lists inside map, which therefore has to stay loaded until the
    // export is done.
    const std::vector<CTileMap::AnimRecord>& records = map.animations();
    const std::vector<int32_t>& frameList = map.frameList();

    // The graphics tileset: graphics 0..G-1, then the tile that shows no graphic, then one animated
    // tile per record for its background, and one per foreground whose graphic changes.
    const int noGraphic = level.graphics;
    // With 100 graphics, ids 0 to 99 are the graphics, 100 is the tile without one, and the first
    // record's background gets 101.
    int nextTile = noGraphic + 1;
    // Ids 0 to 3 are the four flag combinations, so a tile's id equals its flag bits; changing
    // flags are numbered after them.
    int nextFlagTile = 4;
    // One animation record in tile terms. The ids are kept plus one so that 0 can mean an empty
    // cell. For the foregrounds that sum is already the number a layer stores, since the graphics
    // tileset starts at 1; the flags still need their own tileset's start added.
    struct Animated {
        std::vector<int> blocks;
        int background = 0;
        int foreground[3] = {0, 0, 0};  // tile id + 1, 0 for an empty cell
        int flags = 0;                  // flag tile id + 1, 0 for an empty cell
        bool foregroundAnimated[3] = {false, false, false};
        bool flagsAnimated = false;
    };
    std::vector<Animated> animated(records.size());
    for (size_t r = 0; r < records.size(); ++r) {
        const CTileMap::AnimRecord& record = records[r];
        Animated& a = animated[r];
        // A record with no frames shows its current entry for good.
        if (record.first == record.end) a.blocks.push_back(frameList[size_t(record.current)]);
        // The range excludes end: first 3 and end 6 take entries 3, 4 and 5. For an empty range
        // the loop does nothing, and the entry pushed above keeps blocks[0] valid.
        for (int32_t e = record.first; e < record.end; ++e) a.blocks.push_back(frameList[size_t(e)]);
        // The background gets a tile of its own even when its graphic never changes, because this
        // tile carries the record's number, delay and type.
        a.background = nextTile++;
        const MapBlock& first = level.blocks[size_t(a.blocks[0])];
        const int firstForeground[3] = {first.foreground1, first.foreground2, first.foreground3};
        for (int k = 0; k < 3; ++k) {
            bool changes = false;
            for (int b : a.blocks) {
                const MapBlock& block = level.blocks[size_t(b)];
                const int fg[3] = {block.foreground1, block.foreground2, block.foreground3};
                // Compared with the first frame, which is enough: if no frame differs from it, all
                // are the same.
                changes = changes || fg[k] != firstForeground[k];
            }
            a.foregroundAnimated[k] = changes;
            // A changing foreground takes the next free id: 102 is stored as 103. A steady one
            // reuses the plain graphic, so 7 is stored as 8, and graphic 0, which means nothing
            // drawn, gives an empty cell.
            a.foreground[k] = changes ? 1 + nextTile++ : firstForeground[k] == 0 ? 0 : 1 + firstForeground[k];
        }
        bool flagsChange = false;
        for (int b : a.blocks) flagsChange = flagsChange || level.blocks[size_t(b)].flags != first.flags;
        a.flagsAnimated = flagsChange;
        // Steady flags reuse one of the four fixed tiles: bits 3 are stored as 4. The first
        // changing set gets id 4, stored as 5.
        a.flags = flagsChange ? 1 + nextFlagTile++ : first.flags == 0 ? 0 : 1 + first.flags;
    }
    // Final from here on. Both pictures are sized by these counts, and the flag tileset's first
    // number depends on tileCount, so a tile numbered later would have no slot.
    const int tileCount = nextTile;
    const int flagTileCount = nextFlagTile;

    // Pictures: depth 8 keeps the palette indices and the colour table as the PNG's palette.
    const bool indexed = level.depth == 8;
    soft::PngPicture tiles = tilePicture(tileCount, Columns, indexed);
    if (indexed) {
        // The whole table is copied in its own order, so the indices keep their meaning and equal
        // colours are not merged.
        tiles.palette.assign(level.colorTable, level.colorTable + ColorTableSize);
        tiles.paletteSize = 256;
    }
    // Gives pixels in the format of the tiles picture, as putTile expects: palette indices at
    // depth 8, RGBA otherwise.
    auto graphicPixels = [&](int g) {
        return indexed ? &level.indices[size_t(g) * Cell * Cell] : level.rgba[size_t(g)].data();
    };
    // Slot g holds graphic g, so a tile's id is also the graphic's number.
    for (int g = 0; g < level.graphics; ++g) putTile(tiles, g, Columns, graphicPixels(g));
    soft::PngPicture flags = tilePicture(flagTileCount, FlagColumns, false);
    std::vector<uint8_t> flagPixels[4];
    for (int f = 0; f < 4; ++f) {
        flagPixels[f].resize(Cell * Cell * 4);
        uint8_t color[4] = {0, 0, 0, FlagAlpha[f]};
        if (f != 0) std::copy(FlagColors[f], FlagColors[f] + 3, color);
        for (int k = 0; k < Cell * Cell; ++k) {
            bool edge = k % Cell == 0 || k % Cell == Cell - 1 || k / Cell == 0 || k / Cell == Cell - 1;
            // The outer ring of pixels gets half the colour and a stronger alpha, as an outline:
            // {230, 200, 40} becomes {115, 100, 20} at 230, around an inside at 110. Combination 0
            // stays clear, ring included.
            for (int c = 0; c < 4; ++c) flagPixels[f][size_t(4 * k + c)] = c < 3 && edge ? color[c] / 2 : color[c];
            if (edge && f != 0) flagPixels[f][size_t(4 * k + 3)] = 230;
        }
        putTile(flags, f, FlagColumns, flagPixels[f].data());
    }

    pugi::xml_document tsx;
    tsx.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
    // The declaration is still the sole node here, so first_child() finds it.
    tsx.first_child().append_attribute("encoding") = "UTF-8";
    pugi::xml_node set = tilesetNode(tsx, name, tileCount, Columns, name + ".png", tiles);
    // Black is the game's transparent colour in the foregrounds; under the background lies the map's
    // black background colour, so the background looks the same either way.
    set.child("image").insert_attribute_after("trans", set.child("image").attribute("source")) = "000000";
    set.insert_attribute_before("version", set.first_attribute()) = "1.8";
    set.insert_attribute_after("tiledversion", set.attribute("version")) = TiledVersion;
    {
        // Stands for an empty foreground inside an animation, where a frame has to name some tile.
        // Nothing is drawn into its slot.
        pugi::xml_node none = set.append_child("tile");
        none.append_attribute("id") = noGraphic;
        addProperty(none, names::NoGraphic, "bool", "true");
    }

    pugi::xml_document tmxDocument;
    tmxDocument.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
    tmxDocument.first_child().append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = tmxDocument.append_child("map");
    root.append_attribute("version") = "1.8";
    root.append_attribute("tiledversion") = TiledVersion;
    root.append_attribute("orientation") = "orthogonal";
    root.append_attribute("renderorder") = "right-down";
    root.append_attribute("width") = level.width;
    root.append_attribute("height") = level.height;
    root.append_attribute("tilewidth") = Cell;
    root.append_attribute("tileheight") = Cell;
    root.append_attribute("infinite") = 0;
    // Black behind everything: the background's black pixels then look as in the game.
    root.append_attribute("backgroundcolor") = "#000000";
    // The five layers take ids 1 to 5; a further layer needs this raised with it.
    root.append_attribute("nextlayerid") = 6;
    root.append_attribute("nextobjectid") = 1;
    addProperty(root, names::BlockDepth, "int", std::to_string(level.depth));
    addProperty(root, names::Graphics, "int", std::to_string(level.graphics));
    std::string blocks;
    for (const MapBlock& b : level.blocks) {
        // Foreground 0 means no graphic and is written as -1. A background of 0 is a real graphic
        // and stays 0, so a block may read "0,-1,7,-1,3": background, three foregrounds, flags.
        auto fg = [](int g) { return g == 0 ? std::string("-1") : std::to_string(g); };
        if (!blocks.empty()) blocks += ';';
        blocks += std::to_string(b.background) + "," + fg(b.foreground1) + "," + fg(b.foreground2) + "," + fg(b.foreground3) + "," +
                  std::to_string(b.flags);
    }
    // Keeps the full block list in record order, including blocks no cell uses and those that look
    // alike, which the layers alone could not show.
    addProperty(root, names::Blocks, nullptr, blocks);
    if (level.colorTable) {
        static const char hex[] = "0123456789abcdef";
        std::string table;
        for (size_t i = 0; i < ColorTableSize; ++i) {
            // Two lower-case digits a byte, high half first: 0x3F becomes "3f".
            table += hex[level.colorTable[i] >> 4];
            table += hex[level.colorTable[i] & 15];
        }
        addProperty(root, names::ColorTable, nullptr, table);
    }
    pugi::xml_node graphicsRef = root.append_child("tileset");
    // Tiled reads 0 in a layer as an empty cell, so numbering starts at 1 and tile id n is stored
    // as n + 1.
    graphicsRef.append_attribute("firstgid") = 1;
    // The name without its folder, since the tileset is written beside the map.
    graphicsRef.append_attribute("source") = (name + ".tsx").c_str();
    // The first number after the graphics tileset: with 105 tiles, those use 1 to 105 and the
    // flags start at 106.
    const int flagFirstGid = 1 + tileCount;
    pugi::xml_node flagSet = tilesetNode(root, names::Flags, flagTileCount, FlagColumns, name + "-flags.png", flags);
    flagSet.prepend_attribute("firstgid") = flagFirstGid;
    for (int f = 1; f < 4; ++f) {
        pugi::xml_node tile = flagSet.append_child("tile");
        tile.append_attribute("id") = f;
        // Combination 3 gets both properties. Tile 0 has none and is left out of the loop.
        if (f & BlockStopsWalkers) addProperty(tile, names::StopsWalkers, "bool", "true");
        if (f & BlockStopsBullets) addProperty(tile, names::StopsBullets, "bool", "true");
    }

    // The records' animated tiles, in both tilesets.
    for (size_t r = 0; r < records.size(); ++r) {
        const Animated& a = animated[r];
        const CTileMap::AnimRecord& record = records[r];
        std::vector<int> frames;
        for (int b : a.blocks) frames.push_back(level.blocks[size_t(b)].background);
        pugi::xml_node tile = animatedTile(set, a.background, frames, record.delay);
        // The record's position in the map's list, which the order of tiles alone does not state.
        addProperty(tile, names::Animation, "int", std::to_string(r));
        addProperty(tile, names::Delay, "int", std::to_string(record.delay));
        addProperty(tile, names::AnimType, "int", std::to_string(record.type));
        // The slot itself shows the first frame, as a still picture of the animation.
        putTile(tiles, a.background, Columns, graphicPixels(frames[0]));
        for (int k = 0; k < 3; ++k) {
            // A steady foreground points at a plain graphic or at nothing, so it has no tile to
            // describe.
            if (!a.foregroundAnimated[k]) continue;
            frames.clear();
            for (int b : a.blocks) {
                const MapBlock& block = level.blocks[size_t(b)];
                const int fg[3] = {block.foreground1, block.foreground2, block.foreground3};
                frames.push_back(fg[k] == 0 ? noGraphic : fg[k]);
            }
            // Undoes the plus one of Animated to get back the tile id.
            animatedTile(set, a.foreground[k] - 1, frames, record.delay);
            // When the first frame is empty there is no graphic to copy, and the slot stays as
            // tilePicture left it.
            if (frames[0] != noGraphic) putTile(tiles, a.foreground[k] - 1, Columns, graphicPixels(frames[0]));
        }
        if (a.flagsAnimated) {
            frames.clear();
            // Flag bits serve directly as tile ids here; a frame without flags shows the clear
            // tile 0.
            for (int b : a.blocks) frames.push_back(level.blocks[size_t(b)].flags);
            animatedTile(flagSet, a.flags - 1, frames, record.delay);
            putTile(flags, a.flags - 1, FlagColumns, flagPixels[frames[0]].data());
        }
    }

    // The layers, bottom to top in the game's draw order; the game draws foreground1 only.
    const size_t cellCount = size_t(level.width) * size_t(level.height);
    // Index 0 is the background, 1 to 3 the foregrounds and 4 the flags; cells not set below stay
    // empty.
    std::vector<uint32_t> layers[5];
    for (auto& layer : layers) layer.assign(cellCount, 0);
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            const size_t i = size_t(y) * size_t(level.width) + size_t(x);
            int16_t v = map.cellValue(x, y);
            if (isAnimatedCell(v)) {
                const Animated& a = animated[size_t(animationOfCell(v))];
                // The background id is kept without the plus one, unlike the foregrounds on the
                // next line, so it is added here.
                layers[0][i] = uint32_t(1 + a.background);
                for (int k = 0; k < 3; ++k) layers[1 + k][i] = a.foreground[k] == 0 ? 0 : uint32_t(a.foreground[k]);
                // With the flag tileset starting at 106, a stored 5 gives 106 + 5 - 1 = 110, which
                // is flag tile 4.
                layers[4][i] = a.flags == 0 ? 0 : uint32_t(flagFirstGid + a.flags - 1);
                continue;
            }
            const MapBlock& b = level.blocks[size_t(blockOfReference(v))];
            layers[0][i] = uint32_t(1 + b.background);
            const int fg[3] = {b.foreground1, b.foreground2, b.foreground3};
            for (int k = 0; k < 3; ++k) layers[1 + k][i] = fg[k] == 0 ? 0 : uint32_t(1 + fg[k]);
            // Here the bits are the tile id itself, with no plus one to take off: 106 + 3 = 109
            // for both bits.
            layers[4][i] = b.flags == 0 ? 0 : uint32_t(flagFirstGid + b.flags);
        }
    }
    layerNode(root, 1, names::Background, layers[0], level.width, level.height, true, 1);
    // The second and third foregrounds are exported but hidden, so Tiled's first view matches the
    // game's.
    for (int k = 0; k < 3; ++k) layerNode(root, 2 + k, names::Foreground[k], layers[1 + k], level.width, level.height, k == 0, 1);
    layerNode(root, 5, names::Flags, layers[4], level.width, level.height, true, 1);

    // The folder is made when it is missing; none of the four files may replace the map.
    COutputFiles out({path}, true);
    std::string error;
    // The pictures are saved under temporary names. Any return before the commit lets the
    // destructor of out remove them, along with a folder made for them.
    std::string tilesPath = out.temporaryFor(folder + name + ".png", error);
    // error is still empty when the temporary file was made but the picture could not be saved,
    // hence the message of its own.
    if (tilesPath.empty() || !soft::writePngPicture(tilesPath, tiles)) return refuse(error.empty() ? "cannot write " + folder + name + ".png" : error);
    std::string flagsPath = out.temporaryFor(folder + name + "-flags.png", error);
    if (flagsPath.empty() || !soft::writePngPicture(flagsPath, flags)) return refuse(error.empty() ? "cannot write " + folder + name + "-flags.png" : error);
    // The commit is reached only when both documents are written. It renames in the order the
    // files were asked for, so the .tmx comes last, after the tileset and pictures it refers to.
    if (!out.write(folder + name + ".tsx", xmlText(tsx), error) || !out.write(tmx, xmlText(tmxDocument), error) || !out.commit(error)) {
        return refuse(error);
    }
    return 0;
}
