// kit/sprite.cpp -- an actor's frame drawn from its sheet at its position relative to the camera.
#include "kit/sprite.h"

#include <cstdint>
#include <limits>

#include "kit/cover_mask.h"
#include "kit/tile_sheet.h"

Sprite::Sprite(TileSheet* sheetToDraw) : sheet(sheetToDraw) {}
Sprite::~Sprite() = default;

namespace {

// The rest of a draw whose frame reaches the destination, out of line: the test before it then needs
// no stack frame of its own, and most of a crowd is rejected there.
[[gnu::noinline]] KitResult drawOnScreen(TileSheet& sheet, uint32_t frame, Surface& dest, int64_t destX,
                                         int64_t destY) {
    const int64_t frameWidth = sheet.frameWidth();
    const int64_t frameHeight = sheet.frameHeight();
    // A frame wholly on dest, most of those drawn, goes as that frame: no rectangle to cut and find
    // the frame in again. One the sheet's image holds only in part is cut as below.
    if (frame <= 0xFFFFu && destX >= 0 && destY >= 0 && destX + frameWidth <= dest.width() &&
        destY + frameHeight <= dest.height()) {
        const KitResult result =
            sheet.drawFrame(dest, static_cast<int>(destX), static_cast<int>(destY), static_cast<int>(frame));
        if (result != KitInvalidRect) return result;
    }
    if (!sheet.hasImage()) return KitFailed;
    // Frames per row, as an unsigned 16-bit count; a frame wider than the image leaves none.
    const uint16_t perRow = static_cast<uint16_t>(sheet.width() / frameWidth);
    if (perRow == 0) return KitFailed;
    const int64_t column = frame % perRow;
    const int64_t row = frame / perRow;
    const int64_t left = column * frameWidth;
    const int64_t top = row * frameHeight;
    constexpr int64_t Largest = std::numeric_limits<int32_t>::max();
    constexpr int64_t Smallest = std::numeric_limits<int32_t>::min();
    // Anything beyond 32-bit coordinates lies wholly outside the sheet or the destination.
    if (top + frameHeight > Largest || destX > Largest || destX < Smallest || destY > Largest || destY < Smallest)
        return KitFailed;
    const Rect source{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + frameWidth),
                      static_cast<int32_t>(top + frameHeight)};
    return sheet.drawRectTransparent(dest, static_cast<int>(destX), static_cast<int>(destY), source);
}

}  // namespace

KitResult Sprite::draw(Surface& dest, int32_t cameraX, int32_t cameraY, int blitType) {
    // Most of a crowd is off screen: a frame that cannot reach the destination costs only this test.
    if (blitType != BlitTransparent || !mayShowIn(cameraX, cameraY, dest.width(), dest.height())) return KitFailed;
    return drawOnScreen(*sheet, frame, dest, static_cast<int64_t>(x) - cameraX, static_cast<int64_t>(y) - cameraY);
}

bool Sprite::coverIn(CoverMask& mask, int32_t cameraX, int32_t cameraY, int destWidth, int destHeight) const {
    if (!mayShowIn(cameraX, cameraY, destWidth, destHeight)) return false;
    // A frame the sheet has no masks for is drawn as it comes.
    const uint64_t* rows = frame <= 0xFFFFu ? sheet->frameOpaqueRows(static_cast<int>(frame)) : nullptr;
    if (rows == nullptr) return true;
    return mask.cover(rows, sheet->frameHeight(), static_cast<int64_t>(x) - cameraX, static_cast<int64_t>(y) - cameraY);
}
