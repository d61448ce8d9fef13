// kit/sprite.cpp -- an actor's frame drawn from its sheet at its position relative to the camera.
#include "kit/sprite.h"

#include <cstdint>
#include <limits>

#include "kit/tile_sheet.h"

Sprite::Sprite(TileSheet* sheetToDraw) : sheet(sheetToDraw) {}
Sprite::~Sprite() = default;

KitResult Sprite::draw(Surface& dest, int32_t cameraX, int32_t cameraY, int blitType) {
    if (blitType != BlitTransparent || sheet == nullptr || !sheet->hasImage()) return KitFailed;
    if (sheet->frameWidth() <= 0 || sheet->frameHeight() <= 0) return KitFailed;
    // Frames per row, as an unsigned 16-bit count; a frame wider than the image leaves none.
    const uint16_t perRow = static_cast<uint16_t>(sheet->width() / sheet->frameWidth());
    if (perRow == 0) return KitFailed;
    const int64_t column = frame % perRow;
    const int64_t row = frame / perRow;
    const int64_t left = column * sheet->frameWidth();
    const int64_t top = row * sheet->frameHeight();
    const int64_t destX = static_cast<int64_t>(x) - cameraX;
    const int64_t destY = static_cast<int64_t>(y) - cameraY;
    constexpr int64_t Largest = std::numeric_limits<int32_t>::max();
    constexpr int64_t Smallest = std::numeric_limits<int32_t>::min();
    // Anything beyond 32-bit coordinates lies wholly outside the sheet or the destination.
    if (top + sheet->frameHeight() > Largest || destX > Largest || destX < Smallest || destY > Largest ||
        destY < Smallest)
        return KitFailed;
    const Rect source{static_cast<int32_t>(left), static_cast<int32_t>(top),
                      static_cast<int32_t>(left + sheet->frameWidth()), static_cast<int32_t>(top + sheet->frameHeight())};
    return sheet->drawRectTransparent(dest, static_cast<int>(destX), static_cast<int>(destY), source);
}
