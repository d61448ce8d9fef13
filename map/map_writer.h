// map/map_writer.h -- builds chunked map files ("FORM"/"FMAP") from blocks, graphics, layers and animations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "map/map_format.h"

// One colour of 8-bit components.
struct MapRgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// The "MPHD" fields. A count of -1 is worked out from the writer's content when the file is built.
struct MapHeader {
    int mapWidth = 0;     // cells; set by CMapWriter::resize
    int mapHeight = 0;
    int blockWidth = 16;  // pixels
    int blockHeight = 16;
    int blockDepth = 16;  // 8, 15, 16, 24 or 32 bits per pixel of the graphics
    int blockRecordSize = BlockRecordSize;
    int blockRecordCount = -1;  // -1: blocks.size()
    int graphicCount = -1;      // -1: graphics.size()
};

// One block record, its graphics named by index (the writer turns them into byte offsets).
struct MapBlock {
    int background = 0;
    int foreground1 = 0;  // 0: no graphic
    int foreground2 = 0;
    int foreground3 = 0;
    uint8_t flags = 0;
};

// One animation record, its frames named by block index.
struct MapAnimation {
    AnimType type = AnimLoopForward;
    uint8_t delay = 0;
    std::vector<int> frames;  // block indices, first to last
    int current = 0;          // index into frames of the frame shown before the first reset
};

// One chunk as it goes into the file. declaredLength, when not -1, is written as the length in place
// of body.size(), to make chunks that claim more (or less) than they hold.
struct MapChunk {
    std::string id;  // four characters
    std::vector<uint8_t> body;
    int64_t declaredLength = -1;
};

// How the outer FORM is written: formLengthDelta is added to the true length, formType replaces "FMAP".
struct MapFormOptions {
    int64_t formLengthDelta = 0;
    std::string formType = "FMAP";
};

class CMapWriter {
public:
    MapHeader header;
    // The 256-colour table; written as "CMAP" when hasColorTable (set by setColor and by default for
    // 8-bit graphics).
    std::array<MapRgb, 256> colors{};
    bool hasColorTable = false;
    // Each graphic as its raw bytes in the file's pixel encoding, blockWidth x blockHeight pixels.
    std::vector<std::vector<uint8_t>> graphics;
    std::vector<MapBlock> blocks;
    std::vector<MapAnimation> animations;
    // Raw cell values of layers 0 ("BODY") to 7 ("LYR1".."LYR7"); an empty layer 1 to 7 is not written.
    std::array<std::vector<int16_t>, 8> layers;

    // Sets the map size in cells and sizes layer 0 (all cells block 0).
    void resize(int width, int height);

    void setColor(int index, MapRgb color);

    // Cell values: a static cell of block b is b * 32, an animated cell of animation a is -16 * (a + 1).
    static int16_t blockCell(int block) { return static_cast<int16_t>(blockReference(block)); }
    static int16_t animationCell(int animation) { return static_cast<int16_t>(cellOfAnimation(animation)); }
    void setCell(int x, int y, int16_t value, int layer = 0);
    void setBlock(int x, int y, int block, int layer = 0) { setCell(x, y, blockCell(block), layer); }
    void setAnimation(int x, int y, int animation, int layer = 0) { setCell(x, y, animationCell(animation), layer); }
    void fillLayer(int layer, int16_t value);

    // Appends a graphic and answers its index. The colour form encodes at header.blockDepth (at depth
    // 8 it takes the nearest colour of the table); the indexed form writes palette indices (depth 8).
    int addGraphic(const std::function<MapRgb(int x, int y)>& pixel);
    int addIndexedGraphic(const std::function<uint8_t(int x, int y)>& index);
    int addSolidGraphic(MapRgb color) {
        return addGraphic([color](int, int) { return color; });
    }
    int addRawGraphic(std::vector<uint8_t> bytes);
    int addBlock(const MapBlock& block);
    int addAnimation(const MapAnimation& animation);

    // Bytes per pixel and the size G of one graphic at the header's depth.
    int bytesPerPixel() const { return bytesPerPixelOf(header.blockDepth); }
    int graphicSize() const { return header.blockWidth * header.blockHeight * bytesPerPixel(); }

    // One pixel in the file's encoding at the given depth: 15/16 bits high byte first, 24 bits
    // red-green-blue, 32 bits an unused byte then red-green-blue. Depth 8 is not handled here.
    static void encodePixel(int depth, MapRgb color, uint8_t* out);

    // The chunks in their usual order: MPHD, CMAP (if any), BKDT, ANDT (if any animation), BGFX, BODY,
    // then LYR1..LYR7 that are not empty. Tests reorder, drop, duplicate, add or edit them.
    std::vector<MapChunk> chunks() const;
    // Each chunk body alone, for editing before assembling.
    std::vector<uint8_t> headerBody() const;
    std::vector<uint8_t> colorTableBody() const;
    std::vector<uint8_t> blockBody() const;
    std::vector<uint8_t> animationBody() const;
    std::vector<uint8_t> graphicsBody() const;
    std::vector<uint8_t> layerBody(int layer) const;

    // The whole file from chunks() with the normal FORM header.
    std::vector<uint8_t> bytes() const;
    // Writes bytes() to a file; false when it cannot be written.
    bool writeFile(const std::string& path) const;

    // A file from any chunk list.
    static std::vector<uint8_t> assemble(const std::vector<MapChunk>& chunks, const MapFormOptions& options = {});
    static bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

    // Byte order helpers for patching chunk bodies.
    static void putLe16(std::vector<uint8_t>& body, size_t offset, int value);
    static void putLe32(std::vector<uint8_t>& body, size_t offset, int32_t value);
};

// Finds a chunk by id in a list (the first one), or null.
MapChunk* findChunk(std::vector<MapChunk>& chunks, const std::string& id);
