// kit/tile_sheet.h -- a surface cut into equal frames, drawn with its colour key.
#pragma once

#include "kit/surface.h"

// Frames lie row by row from the top-left corner: a row holds width / frameWidth frames.
class TileSheet : public Surface {
public:
    // The named bitmap (resource first, then file) cut into frames. A bitmap that cannot be read
    // still gives a sheet: it holds no image and every draw from it draws nothing.
    TileSheet(Screen& screen, const char* bitmapName, int frameWidth, int frameHeight, int frameCount,
              int placement = PlacementAny);
    ~TileSheet() override;

    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    int frameCount() const { return frameCount_; }

    // Copies the rectangle source of the sheet to (left, top) of dest, leaving out pixels equal to
    // the sheet's source colour key. The source is first limited to the image, then the destination
    // to dest's bounds, and the source cut by as much as the destination lost on each side. Answers
    // KitFailed when nothing is left to draw; when the copy answers KitSurfaceLost the sheet restores
    // itself and loads its picture again, and the frame is not drawn this time. Used by Sprite::draw.
    KitResult drawRectTransparent(Surface& dest, int left, int top, const Rect& source);

    // Frame `frame` (row by row) copied whole to (left, top) of dest with the colour key, when it lies
    // wholly on the image and on dest: what drawRectTransparent of its rectangle does then. Answers
    // KitInvalidRect, drawing nothing, for a frame that does not, which that draw then cuts.
    KitResult drawFrame(Surface& dest, int left, int top, int frame);

private:
    int frameWidth_;
    int frameHeight_;
    int frameCount_;
};
