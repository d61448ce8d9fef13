// kit/tile_sheet.cpp -- a surface cut into frames, and the clipped colour-keyed copy of one frame.
#include "kit/tile_sheet.h"

#include <algorithm>
#include <cstdint>

TileSheet::TileSheet(Screen& screen, const char* bitmapName, int frameWidth, int frameHeight, int frameCount,
                     int placement)
    : Surface(screen, bitmapName, placement),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight),
      frameCount_(frameCount) {
    setFrameGrid(frameWidth, frameHeight);
}

TileSheet::~TileSheet() = default;

KitResult TileSheet::drawFrame(Surface& dest, int left, int top, int frame) {
    if (!hasImage() || !dest.hasImage()) return KitFailed;
    if (frameWidth_ <= 0 || frameHeight_ <= 0 || left < 0 || top < 0 || left > dest.width() - frameWidth_ ||
        top > dest.height() - frameHeight_)
        return KitInvalidRect;
    const KitResult result = dest.blitFrame(left, top, *this, frame);
    // A lost sheet comes back with its picture for the next frame, as drawRectTransparent does.
    if (result == KitSurfaceLost && isLost()) reload();
    return result;
}

KitResult TileSheet::drawRectTransparent(Surface& dest, int left, int top, const Rect& source) {
    if (!hasImage() || !dest.hasImage()) return KitFailed;
    // 1. The source limited to the image.
    const int64_t srcLeft = std::max<int64_t>(source.left, 0);
    const int64_t srcTop = std::max<int64_t>(source.top, 0);
    const int64_t srcRight = std::min<int64_t>(source.right, width());
    const int64_t srcBottom = std::min<int64_t>(source.bottom, height());
    if (srcRight <= srcLeft || srcBottom <= srcTop) return KitFailed;

    // 2. A rectangle of that size at (left, top), limited to the destination.
    const int64_t dstLeft = left;
    const int64_t dstTop = top;
    const int64_t dstRight = dstLeft + (srcRight - srcLeft);
    const int64_t dstBottom = dstTop + (srcBottom - srcTop);
    const int64_t clipLeft = std::max<int64_t>(dstLeft, 0);
    const int64_t clipTop = std::max<int64_t>(dstTop, 0);
    const int64_t clipRight = std::min<int64_t>(dstRight, dest.width());
    const int64_t clipBottom = std::min<int64_t>(dstBottom, dest.height());
    if (clipRight <= clipLeft || clipBottom <= clipTop) return KitFailed;

    // 3. The source cut by what the destination lost on each side.
    const Rect cut{static_cast<int32_t>(srcLeft + (clipLeft - dstLeft)), static_cast<int32_t>(srcTop + (clipTop - dstTop)),
                   static_cast<int32_t>(srcRight - (dstRight - clipRight)),
                   static_cast<int32_t>(srcBottom - (dstBottom - clipBottom))};

    const KitResult result =
        dest.blitFast(static_cast<int>(clipLeft), static_cast<int>(clipTop), *this, cut, true);
    // A lost sheet comes back with its picture for the next frame; a lost destination is not ours to mend.
    if (result == KitSurfaceLost && isLost()) reload();
    return result;
}
