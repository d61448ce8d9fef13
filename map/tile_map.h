// map/tile_map.h -- one loaded map: its chunks, block surfaces, animations, queries and layer draws.
#pragma once

#include <cstdint>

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

    // Paint the view: 0, or -1 when a blit inside the view's interior failed.
    int drawBackground(Surface& target);
    int drawForeground(Surface& target, int layer);

    // (The implementation's fields and internal operations follow.)
};
