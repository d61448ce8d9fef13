// kit/sprite.h -- a position and a frame on a TileSheet: the base of every actor.
#pragma once

#include <cstdint>

#include "kit/tile_sheet.h"
#include "kit/types.h"

class CoverMask;
class Surface;

// The copy variant the game uses for every actor: a colour-keyed, clipped copy.
constexpr int BlitTransparent = 100;

class Sprite {
public:
    // Stores the sheet without owning it; position and frame start at 0.
    explicit Sprite(TileSheet* sheet);
    virtual ~Sprite();

    // Paints the current frame at (x - cameraX, y - cameraY) of dest, clipped to dest, with the
    // sheet's colour key. blitType BlitTransparent is the only copy this kit offers; any other code
    // draws nothing and answers KitFailed, as does a sheet without an image or a frame that falls
    // wholly outside the sheet or dest. Called for every actor every frame; nobody reads the result.
    KitResult draw(Surface& dest, int32_t cameraX, int32_t cameraY, int blitType);
    // False when draw onto a destination of that size cannot paint a pixel: no sheet, frames without
    // a positive size, or the frame wholly off it. The test draw makes first, for a caller that sorts
    // out a crowd while its actors are in cache.
    bool mayShowIn(int32_t cameraX, int32_t cameraY, int destWidth, int destHeight) const {
        if (sheet == nullptr) return false;
        const int64_t frameWidth = sheet->frameWidth();
        const int64_t frameHeight = sheet->frameHeight();
        if (frameWidth <= 0 || frameHeight <= 0) return false;
        const int64_t destX = static_cast<int64_t>(x) - cameraX;
        const int64_t destY = static_cast<int64_t>(y) - cameraY;
        return destX < destWidth && destY < destHeight && destX + frameWidth > 0 && destY + frameHeight > 0;
    }

    // For a crowd drawn front to back: covers in `mask` (the destination's view) the pixels draw
    // would paint and answers whether any was uncovered; false means the sprites in front paint over
    // all of it, or draw paints nothing. A frame whose pixels the sheet cannot give answers true and
    // covers nothing.
    bool coverIn(CoverMask& mask, int32_t cameraX, int32_t cameraY, int destWidth, int destHeight) const;

    int32_t x = 0;
    int32_t y = 0;
    uint32_t frame = 0;  // holds an unsigned 16-bit frame number
    TileSheet* sheet = nullptr;
};
