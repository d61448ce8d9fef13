// kit/win32/surface.cpp -- off-screen images on IDirectDrawSurface4: named bitmaps copied in through
// GDI, BltFast with and without the source colour key, colour fill, locks, restore and reload.
#include "kit/win32/win32_kit.h"

#include <vector>

#include "kit/bitmap.h"

namespace {

// Any placement other than the two named ones leaves the choice of memory to DirectDraw.
DWORD placementCaps(int placement) {
    switch (placement) {
    case PlacementVideo:
        return DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    case PlacementSystem:
        return DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    default:
        return DDSCAPS_OFFSCREENPLAIN;
    }
}

// Returns null for a missing DirectDraw object, an empty size or a failed creation. No pixel
// format is requested, so the surface takes the display's; the caller owns the reference.
IDirectDrawSurface4* createPlain(Screen& screen, int width, int height, int placement) {
    IDirectDraw4* directDraw = win32kit::directDraw(screen);
    if (!directDraw || width <= 0 || height <= 0) return nullptr;
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = placementCaps(placement);
    IDirectDrawSurface4* surface = nullptr;
    if (FAILED(directDraw->CreateSurface(&desc, &surface, nullptr))) return nullptr;
    return surface;
}

// A top-down 24-bit DIB section holding a picture the kit's own reader decoded.
HBITMAP dibFromBitmap(const kit::Bitmap& bitmap) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bitmap.width;
    // A negative height makes the rows run from the top down, so row y of the picture is row y in
    // memory.
    info.bmiHeader.biHeight = -bitmap.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!handle || !bits) return handle;
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets a stride
    // of 16.
    const size_t stride = (static_cast<size_t>(bitmap.width) * 3 + 3) & ~size_t(3);
    auto* rows = static_cast<uint8_t*>(bits);
    for (int y = 0; y < bitmap.height; ++y) {
        uint8_t* out = rows + stride * static_cast<size_t>(y);
        // A 24-bit DIB pixel lies in memory as blue, green, red, hence the outputs in reverse
        // order.
        for (int x = 0; x < bitmap.width; ++x, out += 3) bitmap.colorAt(x, y, out[2], out[1], out[0]);
    }
    GdiFlush();
    return handle;
}

// The named picture: the program's bitmap resource (LoadImage, as a DIB section), else the bitmap
// file of that name through the kit's reader, which refuses damaged files cleanly.
HBITMAP loadPicture(const char* name) {
    // The bitmap belongs to the caller, who must free it with DeleteObject whichever of the two
    // ways produced it.
    HBITMAP handle = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (handle) return handle;
    kit::Bitmap bitmap;
    if (!kit::loadBitmap(name, bitmap)) return nullptr;
    return dibFromBitmap(bitmap);
}

// Copies the picture in at 1:1 through GDI, which converts it to the surface's format.
bool copyPicture(IDirectDrawSurface4* surface, HBITMAP picture, int width, int height) {
    HDC surfaceDc = nullptr;
    if (FAILED(surface->GetDC(&surfaceDc))) return false;
    HDC pictureDc = CreateCompatibleDC(nullptr);
    // The bitmap that was in the DC is kept and selected back before DeleteDC, so the picture is
    // free of the DC when the caller deletes it.
    HGDIOBJ previous = SelectObject(pictureDc, picture);
    BOOL copied = StretchBlt(surfaceDc, 0, 0, width, height, pictureDc, 0, 0, width, height, SRCCOPY);
    SelectObject(pictureDc, previous);
    DeleteDC(pictureDc);
    // GetDC holds the surface locked until ReleaseDC, so the DC must be given back whether or not
    // the copy worked, or later blits and locks would fail.
    surface->ReleaseDC(surfaceDc);
    return copied != FALSE;
}

// Succeeds only for a picture with a real area. The sign of the height tells the row order and not
// the size, so it is dropped.
bool pictureSize(HBITMAP picture, int& width, int& height) {
    BITMAP info = {};
    if (!GetObjectA(picture, sizeof info, &info)) return false;
    width = info.bmWidth;
    height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    return width > 0 && height > 0;
}

// A null surface counts as not lost, so callers may pass an Impl's surface untested.
bool isSurfaceLost(IDirectDrawSurface4* surface) { return surface && surface->IsLost() == DDERR_SURFACELOST; }

}  // namespace

namespace win32kit {
IDirectDrawSurface4* ddSurface(Surface& surface) { return surface.impl().surface; }
}  // namespace win32kit

// When creation fails the object still exists, with hasImage false and a size of 0 by 0. Callers
// have to test hasImage, since nothing is thrown for a failed DirectDraw call.
Surface::Surface(Screen& screen, int width, int height, int placement) : impl_(std::make_unique<Impl>()) {
    impl_->screen = &screen;
    impl_->placement = placement;
    impl_->surface = createPlain(screen, width, height, placement);
    if (impl_->surface) {
        impl_->width = width;
        impl_->height = height;
    }
}

// The size comes from the picture. Any failure, from a missing name to a failed copy, leaves no
// surface and a size of 0 by 0, because width and height are set only once the pixels are in.
Surface::Surface(Screen& screen, const char* bitmapName, int placement) : impl_(std::make_unique<Impl>()) {
    impl_->screen = &screen;
    impl_->placement = placement;
    if (!bitmapName) return;
    // The name is stored before loading, for reload to find the picture again after a loss.
    impl_->bitmapName = bitmapName;
    HBITMAP picture = loadPicture(bitmapName);
    if (!picture) return;
    int width = 0, height = 0;
    if (pictureSize(picture, width, height)) {
        impl_->surface = createPlain(screen, width, height, placement);
        if (impl_->surface && copyPicture(impl_->surface, picture, width, height)) {
            impl_->width = width;
            impl_->height = height;
        } else if (impl_->surface) {
            // A surface without its picture is not kept, so hasImage also tells that the picture
            // was copied.
            impl_->surface->Release();
            impl_->surface = nullptr;
        }
    }
    DeleteObject(picture);
}

// Takes over a ready Impl together with its surface reference, which the destructor will release.
Surface::Surface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Surface::~Surface() {
    if (impl_->surface) {
        // A lock still open is ended first, so the surface is not released while its memory is
        // mapped.
        if (impl_->locked) impl_->surface->Unlock(nullptr);
        impl_->surface->Release();
    }
}

bool Surface::hasImage() const { return impl_->surface != nullptr; }
int Surface::width() const { return impl_->width; }
int Surface::height() const { return impl_->height; }
Screen& Surface::screen() const { return *impl_->screen; }

bool Surface::pixelFormat(PixelFormat& format) const { return win32kit::readPixelFormat(impl_->surface, format); }

// The value is a raw pixel in the surface's own format, or a palette index at 8 bits, and not an
// RGB colour. The fill covers the whole surface.
KitResult Surface::clear(uint32_t value) {
    if (!impl_->surface) return KitFailed;
    DDBLTFX effects = {};
    effects.dwSize = sizeof effects;
    effects.dwFillColor = value;
    return impl_->surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects);
}

// Copies the whole image and ignores the colour key. BltFast does no clipping, so the image must
// fit inside dest at x, y.
KitResult Surface::drawOpaque(int x, int y, Surface& dest) {
    if (!impl_->surface || !dest.impl_->surface) return KitFailed;
    RECT whole = {0, 0, impl_->width, impl_->height};
    HRESULT result = dest.impl_->surface->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), impl_->surface,
                                                  &whole, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
    // Only this surface is reloaded, and only if it is the one that was lost; dest is left to its
    // owner. The blit is not repeated: the caller still gets the loss code and the picture shows
    // from the next draw on.
    if (result == DDERR_SURFACELOST && isSurfaceLost(impl_->surface)) reload();
    return result;
}

// Here the object is the target and source is what gets copied, the reverse of drawOpaque.
KitResult Surface::blitFast(int x, int y, Surface& source, const Rect& sourceRect, bool useSourceKey) {
    Impl& target = *impl_;
    Impl& from = *source.impl_;
    if (!target.surface || !from.surface) return KitFailed;
    // BltFast does not clip: refuse here what DirectDraw would refuse, so no driver sees it.
    if (sourceRect.isEmpty() || sourceRect.left < 0 || sourceRect.top < 0 || sourceRect.right > from.width ||
        sourceRect.bottom > from.height || x < 0 || y < 0 || x > target.width - sourceRect.width() ||
        y > target.height - sourceRect.height()) {
        return KitInvalidRect;
    }
    // Subtracting the size from the target's, rather than adding it to x, keeps a huge x from
    // overflowing in the test above. A 32-pixel cell on a 640-pixel target passes at x = 608 and
    // is refused at 609.
    RECT rect = {sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom};
    DWORD flags = (useSourceKey ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY) | DDBLTFAST_WAIT;
    return target.surface->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), from.surface, &rect, flags);
}

// DirectDraw blits a rectangle at a time; the map blits the row's cells one by one.
KitResult Surface::blitRow(int, int, Surface* const*, int, const Rect&) { return KitFailed; }

// The key is remembered even without a surface, so hasSourceColorKey and sourceColorKey still
// answer. Both ends of the range get the same value, which makes exactly one pixel value
// transparent.
void Surface::setSourceColorKey(uint32_t value) {
    impl_->hasKey = true;
    impl_->key = value;
    if (!impl_->surface) return;
    DDCOLORKEY key = {value, value};
    impl_->surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

bool Surface::hasSourceColorKey() const { return impl_->hasKey; }
uint32_t Surface::sourceColorKey() const { return impl_->key; }

// One lock at a time: a second call fails until unlock. The lock is write-only, so the pixels must
// not be read back through it. Rows are pitch bytes apart, which can be more than the width needs.
bool Surface::lock(LockedPixels& locked) {
    if (!impl_->surface || impl_->locked) return false;
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    if (FAILED(impl_->surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) return false;
    impl_->locked = true;
    locked.pixels = static_cast<uint8_t*>(desc.lpSurface);
    locked.pitch = static_cast<int32_t>(desc.lPitch);
    return true;
}

// Does nothing without an open lock, so an extra call is harmless.
void Surface::unlock() {
    if (!impl_->surface || !impl_->locked) return;
    impl_->surface->Unlock(nullptr);
    impl_->locked = false;
}

// DirectDraw's blitter does its own colour keying.
void Surface::setFrameGrid(int frameWidth, int frameHeight) {
    impl_->gridWidth = frameWidth;
    impl_->gridHeight = frameHeight;
}

// The blitter keys each copy itself and keeps no plans to read the masks from.
const uint64_t* Surface::frameOpaqueRows(int) { return nullptr; }

// The grid is the source's, set through its setFrameGrid, and the index picks a cell of it. An
// index without a cell gives KitInvalidRect; a valid one goes through blitFast with the source's
// colour key on, under the same bounds rules.
KitResult Surface::blitFrame(int x, int y, Surface& source, int index) {
    const Impl& s = *source.impl_;
    Rect rect;
    if (!frameRectOf(s.gridWidth, s.gridHeight, s.width, s.height, index, rect)) return KitInvalidRect;
    return blitFast(x, y, source, rect, true);
}

// Fills the top left width by height pixels from top-down rows of blue, green, red bytes. A lost
// surface, a picture larger than the surface or a stride shorter than a row is refused before
// anything is drawn.
bool Surface::uploadBgr24(const uint8_t* rows, int width, int height, int stride) {
    Impl& impl = *impl_;
    if (!impl.surface || !rows || width <= 0 || height <= 0 || width > impl.width || height > impl.height ||
        stride < width * 3 || isSurfaceLost(impl.surface)) {
        return false;
    }
    // A DIB's rows are 4-byte aligned; a picture with another stride is copied into that shape.
    const int dibStride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> aligned;
    const uint8_t* bits = rows;
    // For a width of 3 a row has 9 bytes and a DIB stride of 12; rows packed at 9 are spread out
    // here, while rows already 12 apart are used in place.
    if (stride != dibStride) {
        aligned.resize(static_cast<size_t>(dibStride) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            std::copy(rows + static_cast<size_t>(stride) * y, rows + static_cast<size_t>(stride) * y + width * 3,
                      aligned.begin() + static_cast<ptrdiff_t>(dibStride) * y);
        }
        bits = aligned.data();
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    HDC memoryDc = CreateCompatibleDC(nullptr);
    if (!memoryDc) return false;
    HDC surfaceDc = nullptr;
    if (FAILED(impl.surface->GetDC(&surfaceDc))) {
        DeleteDC(memoryDc);
        return false;
    }
    bool done = false;
    // The bitmap is made for the surface's DC, so GDI converts the 24-bit colours to the surface's
    // format at this point and BitBlt then copies like to like.
    HBITMAP picture = CreateDIBitmap(surfaceDc, &info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS);
    if (picture) {
        HGDIOBJ previous = SelectObject(memoryDc, picture);
        done = BitBlt(surfaceDc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY) != FALSE;
        // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
        // first.
        SelectObject(memoryDc, previous);
        DeleteObject(picture);
    }
    impl.surface->ReleaseDC(surfaceDc);
    DeleteDC(memoryDc);
    return done;
}

bool Surface::isLost() const { return isSurfaceLost(impl_->surface); }

// Brings back the memory only; the old pixels are gone and must be drawn or uploaded again. reload
// does both for a surface made from a named bitmap.
KitResult Surface::restore() {
    if (!impl_->surface) return KitFailed;
    return impl_->surface->Restore();
}

// Restores the memory, then copies the named picture in again. A surface without a name counts as
// done after the restore, its pixels still undefined.
bool Surface::reload() {
    Impl& impl = *impl_;
    if (!impl.surface || FAILED(impl.surface->Restore())) return false;
    if (impl.bitmapName.empty()) return true;
    HBITMAP picture = loadPicture(impl.bitmapName.c_str());
    if (!picture) return false;
    int width = 0, height = 0;
    // The surface keeps its size, so a picture whose size has changed since it was first loaded is
    // refused.
    bool done = pictureSize(picture, width, height) && width == impl.width && height == impl.height &&
                copyPicture(impl.surface, picture, width, height);
    DeleteObject(picture);
    return done;
}

// DirectDraw blits a rectangle at a time: the map blits a grid's cells one by one.
struct SurfaceSet::Impl {};
// The set holds nothing on this back end: assign and clear do nothing and blitGrid reports
// KitFailed, which sends the caller to blitting cell by cell.
SurfaceSet::SurfaceSet() : impl_(std::make_unique<Impl>()) {}
SurfaceSet::~SurfaceSet() = default;
void SurfaceSet::assign(Surface* const*, int) {}
void SurfaceSet::clear() {}
KitResult SurfaceSet::blitGrid(Surface&, int, int, const uint16_t*, int, int, const Rect&, const Rect&) {
    return KitFailed;
}
