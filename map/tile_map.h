// map/tile_map.h -- one loaded map: its chunks, block surfaces, animations, queries and layer draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/surface.h"
#include "kit/types.h"
#include "map/map_format.h"

class MapSource;
class Screen;
class Surface;

// Status of the last load.
enum MapStatus : int32_t {
    MapOk = 0,
    MapOutOfMemory = 1,   // a chunk body could not be allocated
    MapBadFile = 2,
    MapCannotOpen = 3,
};

// One entry of the block table, its graphic references resolved into block surfaces.
struct BlockRecord {
    Surface* background = nullptr;   // always drawn
    Surface* foreground1 = nullptr;  // null: no graphic
    Surface* foreground2 = nullptr;
    Surface* foreground3 = nullptr;
    uint8_t flags = 0;               // bit 0 and bit 1 decide collision
    uint16_t backgroundGraphic = 0;  // the background's index among the block surfaces
};

class CTileMap {
public:
    CTileMap();
    ~CTileMap();
    CTileMap(const CTileMap&) = delete;
    CTileMap& operator=(const CTileMap&) = delete;

    // The transparent colour of foreground graphics, 0x00RRGGBB; its blue byte is the key index on
    // 8-bit surfaces. Takes effect at the next load.
    void setColorKey(uint32_t color);

    // Reads the map file, builds the block surfaces in the screen's pixel format, clamps the view and
    // hands the map's palette to the screen. 0 on success, -1 on failure with status() telling why.
    int load(Screen& screen, const char* fileName, int viewX, int viewY, int viewWidth, int viewHeight);

    // Restores lost block surfaces and writes their graphics again; 0, or -1 on a failure.
    int restoreSurfaces();
    void freeMapData();

    int32_t status() const;

    // Sizes: pixels as unsigned 16-bit values, cells as the header gives them.
    uint16_t widthInPixels() const;
    uint16_t heightInPixels() const;
    uint16_t widthInCells() const;
    uint16_t heightInCells() const;

    // Stores the scroll, held within the map.
    void setScroll(int32_t x, int32_t y);
    int32_t scrollX() const;
    int32_t scrollY() const;

    // The block a cell shows now (for an animated cell, its current frame's). The caller keeps
    // 0 <= x < widthInCells() and 0 <= y < heightInCells().
    const BlockRecord& blockAt(int32_t x, int32_t y) const;

    void resetAnimations();
    void updateAnimations();
    // Exactly what `ticks` calls of updateAnimations leave, worked out from each animation's period
    // in time independent of `ticks` (quazo-map render --ticks).
    void advanceAnimations(int64_t ticks);

    // Paint the view: 0, or -1 when a blit inside the view's interior failed.
    int drawBackground(Surface& target);
    int drawForeground(Surface& target, int layer);
    // The background layer's draw writes every pixel of the target when its blits go through: the
    // view is the whole target and the map at least as large. The shell's frame then leaves out the
    // clear and the background picture under it.
    bool coversView(const Surface& target) const;
    // Blits of the last layer draw that failed, the view's border included (a lost surface's cells
    // keep what was under them).
    int lastDrawMisses() const { return missedBlits_; }

    // (The implementation's fields and internal operations follow.)

    // Loads from bytes in memory exactly as load does from a file (the fuzz target and tools use it).
    int loadFromMemory(Screen& screen, const uint8_t* data, size_t size, int viewX, int viewY, int viewWidth,
                       int viewHeight);
    // The same from any source of bytes (map/map_source.h); tests hand it sources that fail.
    int loadFrom(Screen& screen, MapSource& source, int viewX, int viewY, int viewWidth, int viewHeight);

    // The view after the load's clamps.
    int32_t viewX() const { return viewX_; }
    int32_t viewY() const { return viewY_; }
    int32_t viewWidth() const { return viewWidth_; }
    int32_t viewHeight() const { return viewHeight_; }

    // One animation record as it stands now; positions count FrameList entries.
    struct AnimRecord {
        uint8_t type = 0;
        uint8_t delay = 0;
        int8_t countdown = 0;
        int32_t current = 0;
        int32_t first = 0;
        int32_t end = 0;
    };
    // The records from the last 16 bytes of "ANDT" towards its start, the end marker left out.
    const std::vector<AnimRecord>& animations() const { return animations_; }
    // The raw value of layer 0's cell, and whether layer n (0..7) is held.
    int16_t cellValue(int32_t x, int32_t y) const { return layers_[0][static_cast<size_t>(y) * mapWidth_ + x]; }
    bool hasLayer(int layer) const { return layer >= 0 && layer < 8 && layers_[layer] != nullptr; }
    // Header fields as read.
    int16_t blockWidthField() const { return blockWidth_; }
    int16_t blockHeightField() const { return blockHeight_; }
    int16_t blockDepth() const { return blockDepth_; }
    int16_t blockRecordCount() const { return blockRecordCount_; }
    int16_t graphicCount() const { return graphicCount_; }
    int16_t blockRecordSize() const { return blockRecordSize_; }
    // Why the last load failed, in one line ("" after a success).
    const char* failureReason() const { return reason_; }
    // The checked chunk bodies as read, for tools that write the map in another form: block record
    // n at blockData() + 32n, graphic k at graphicsData() + k * G, the colour table (null without
    // "CMAP"), and the block index of each FrameList entry.
    const uint8_t* blockData() const { return blockData_.get(); }
    const uint8_t* graphicsData() const { return graphics_.get(); }
    const uint8_t* colorTable() const { return colorTable_.get(); }
    const std::vector<int32_t>& frameList() const { return frameList_; }
    // The palette made from "CMAP", and whether the last load had one.
    const PaletteEntry* palette() const { return palette_; }
    bool hasPalette() const { return hasPalette_; }

private:
    // The block a cell's value shows now: its own, or its animation's current frame.
    int32_t blockShownBy(int32_t v) const {
        return !isAnimatedCell(v) ? blockOfReference(v) : frameList_[animations_[animationOfCell(v)].current];
    }
    int read(MapSource& source, Screen& screen);
    int readChunks(MapSource& source);
    // Loading in two steps: check refuses a bad map (false, with the reason) and changes nothing;
    // decode then resolves the animation data of a map that passed.
    bool check();
    void decode();
    int createBlockSurfaces(Screen& screen);
    int uploadBlockGraphics();
    int uploadBlockGraphicsViaGdi();
    uint32_t colorKeyValue(const PixelFormat& format) const;
    int finishLoad(Screen& screen);
    int fail(int32_t status, const char* reason);
    int drawLayer(Surface& target, int which);

    int32_t viewWidth_ = 320;
    int32_t viewHeight_ = 200;
    int32_t viewX_ = 0;
    int32_t viewY_ = 0;
    int32_t blockWidth32_ = 0;
    int32_t blockHeight32_ = 0;
    int32_t keyIndex_ = 0;
    int32_t keyRed_ = 255;
    int32_t keyGreen_ = 0;
    int32_t keyBlue_ = 255;
    int32_t status_ = MapOk;
    int16_t mapWidth_ = 0;
    int16_t mapHeight_ = 0;
    int16_t blockWidth_ = 0;
    int16_t blockHeight_ = 0;
    int16_t blockDepth_ = 0;
    int16_t blockRecordSize_ = 0;
    int16_t blockRecordCount_ = 0;
    int16_t graphicCount_ = 0;
    bool headerRead_ = false;

    // Raw chunk bodies kept for the upload: the colour table and the graphics.
    std::unique_ptr<uint8_t[]> colorTable_;
    size_t colorTableSize_ = 0;
    std::unique_ptr<uint8_t[]> graphics_;
    size_t graphicsSize_ = 0;
    std::unique_ptr<uint8_t[]> blockData_;
    size_t blockDataSize_ = 0;
    std::unique_ptr<uint8_t[]> animData_;
    size_t animDataSize_ = 0;
    std::unique_ptr<int16_t[]> layers_[8];
    size_t layerSizes_[8] = {};  // in bytes
    const int16_t* cells_ = nullptr;

    std::vector<BlockRecord> blocks_;
    std::vector<AnimRecord> animations_;
    std::vector<int32_t> frameList_;  // block index of each FrameList entry
    std::vector<std::unique_ptr<Surface>> blockSurfaces_;
    // The block surfaces as one set, for the background layer drawn as one grid; after blockSurfaces_,
    // so that it lets go of them first.
    SurfaceSet blockSet_;
    std::vector<uint16_t> gridCells_;  // the cells of a background draw, row by row
    // What the last draws read from the cells in view, kept while the view shows the same cells (a
    // still camera, or one that moves within a cell): gridCells_, and for each foreground the interior
    // cells that may show a graphic. Cells that animate are looked up again at every draw.
    struct CellAt {
        uint16_t column;
        uint16_t row;
        Surface* source;  // the cell's graphic, or null for an animated cell, looked up at each draw
    };
    struct ViewCells {
        int32_t column = 0;
        int32_t row = 0;
        int32_t columns = 0;
        int32_t rows = 0;
        bool grid = false;
        std::vector<uint32_t> animatedInGrid;  // indices into gridCells_
        bool foreground[3] = {};
        std::vector<CellAt> foregroundBorder[3];  // in the border's drawing order
        std::vector<CellAt> foregroundCells[3];
    };
    // viewCells_ for those cells, emptied when it held others.
    ViewCells& viewCellsFor(int32_t column, int32_t row, int32_t columns, int32_t rows);
    ViewCells viewCells_;

    PaletteEntry palette_[256] = {};
    bool hasPalette_ = false;
    int32_t scrollX_ = 0;
    int32_t scrollY_ = 0;
    int missedBlits_ = 0;
    const char* reason_ = "";
};
