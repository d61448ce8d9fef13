// kit/surface.h -- off-screen images in the display's pixel format and the copies between them.
#pragma once

#include <memory>

#include "kit/types.h"

class Screen;

// Address and pitch of a locked surface.
struct LockedPixels {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;  // bytes from one row to the next
};

// An off-screen surface. Every surface is made in the pixel format of its Screen. The map builds its
// block surfaces with it, the shell its background, and TileSheet adds frames on top.
class Surface {
public:
    // A plain surface of width x height, contents undefined. hasImage() is false when the memory
    // could not be made (a zero or negative size included).
    Surface(Screen& screen, int width, int height, int placement = PlacementAny);

    // A surface holding the named bitmap converted to the screen's format: a built-in resource of
    // that name first, else a bitmap file of that name. No colour key. When neither can be read the
    // surface holds no image: width and height 0, every copy from it answers KitFailed.
    Surface(Screen& screen, const char* bitmapName, int placement = PlacementAny);

    virtual ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool hasImage() const;
    int width() const;
    int height() const;
    Screen& screen() const;

    // The surface's pixel format; false when it has no memory. Called by the map for surface 0.
    bool pixelFormat(PixelFormat& format) const;

    // Colour fill of the whole surface with a pixel value (DDBLT_COLORFILL). The shell clears the
    // back buffer with 0 each frame.
    KitResult clear(uint32_t value);

    // The whole picture copied to (x, y) of dest without transparency. When the copy answers
    // KitSurfaceLost for this surface, it restores itself and loads its picture again.
    KitResult drawOpaque(int x, int y, Surface& dest);

    // BltFast onto this surface: the rectangle sourceRect of source copied unscaled to (x, y); with
    // useSourceKey the source pixels equal to the source's colour key leave this surface as it was.
    // No clipping: a source rectangle outside the source, or a destination outside this surface,
    // answers KitInvalidRect and copies nothing. Either surface lost answers KitSurfaceLost. Used by
    // the map's layer draws (once per visible cell) and by TileSheet.
    KitResult blitFast(int x, int y, Surface& source, const Rect& sourceRect, bool useSourceKey);

    // Frame `index` of the source's frame grid (setFrameGrid; frames row by row from the top-left)
    // copied whole with the source colour key to (x, y): blitFast of that frame's rectangle with the
    // key, its checks and results, and KitInvalidRect, copying nothing, for a frame not wholly on the
    // source. The software kit goes straight to the frame's plan: a sprite's every draw.
    KitResult blitFrame(int x, int y, Surface& source, int index);

    // Opaque copies of count cells side by side: the rectangle cellRect of sources[i] to
    // (x + i * cellRect.width(), y), for every i, with blitFast's checks. KitOk when every cell went
    // through; anything else (a check that fails, a back end or test hook without the row copy) when
    // nothing was drawn, and the caller blits the cells one by one. The map's background layer draws
    // its interior rows so: the target written row by row across the cells is faster than cell by cell.
    KitResult blitRow(int x, int y, Surface* const* sources, int count, const Rect& cellRect);

    // The source colour key (low = high = value), and whether one was set.
    void setSourceColorKey(uint32_t value);
    bool hasSourceColorKey() const;
    uint32_t sourceColorKey() const;

    // Lock the whole surface for writing. False when it is lost or has no memory; the map fails
    // its load then.
    bool lock(LockedPixels& locked);
    void unlock();

    // Keyed copies from this surface come one frame of a frameWidth x frameHeight grid at a time (a
    // TileSheet's frames). The software kit keeps a drawing plan per frame for them, made again
    // whenever the pixels or the key change; DirectDraw needs none. Called by TileSheet.
    void setFrameGrid(int frameWidth, int frameHeight);
    // The pixels a keyed blitFrame of frame `index` writes, one mask a row (frameHeight of them) with
    // bit x for pixel x, for a grid at most 64 pixels wide: a crowd drawn front to back leaves out the
    // frames wholly hidden by those in front. Good until the pixels, the key or the grid change. Null
    // where there is none to give: no key, no such frame, a lost surface, or a back end that keeps no
    // plans (DirectDraw).
    const uint64_t* frameOpaqueRows(int index);

    // A 24-bit picture of width x height (rows of blue, green, red bytes, stride bytes apart) written
    // at (0, 0) in the surface's format; on a palettised surface each pixel becomes the nearest colour
    // of the screen's palette at this moment (as GDI's DIB upload does). False when the surface is
    // lost, has no memory or is smaller than the picture.
    bool uploadBgr24(const uint8_t* rows, int width, int height, int stride);

    // Lost surfaces: after a display change the memory is gone until restore() brings it back with
    // undefined contents. reload() restores and, for a surface made from a named bitmap, loads the
    // picture again (true when the surface holds its picture afterwards).
    bool isLost() const;
    KitResult restore();
    bool reload();

    // The back end's own state. Only back ends make a surface from an Impl (a Screen's back buffer)
    // or look inside one.
    struct Impl;
    explicit Surface(std::unique_ptr<Impl> impl);
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Equal-sized surfaces copied as the cells of a grid: the map's block graphics. The software kit
// keeps where each member's pixels lie and looks at the members again only after a surface was
// lost, restored or made anew, so a cell costs a look-up rather than a surface's checks. The
// members must outlive the set's use of them: clear() before destroying one.
class SurfaceSet {
public:
    SurfaceSet();
    ~SurfaceSet();
    SurfaceSet(const SurfaceSet&) = delete;
    SurfaceSet& operator=(const SurfaceSet&) = delete;

    // The members, in the order the grid's indices name them.
    void assign(Surface* const* members, int count);
    void clear();

    // Opaque copies of columns x rows cells laid from (x, y) of the target: cell (i, j) is the
    // rectangle cellRect of member indices[j * columns + i] at (x + i * cellRect.width(),
    // y + j * cellRect.height()), and every pixel of clip, which lies inside both the target and the
    // grid, is written, nothing outside it (x and y may be negative). KitOk when every cell went
    // through; anything else (a member lost or unlike the others, an index past the members, a cell
    // outside a member, a clip outside the target or the grid, the target a member, a test hook on
    // the target, a back end without the copy) when nothing was drawn, and the caller draws the
    // cells another way.
    KitResult blitGrid(Surface& target, int x, int y, const uint16_t* indices, int columns, int rows,
                       const Rect& cellRect, const Rect& clip);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
