// kit/types.h -- plain values that pass between the game and every kit back end.
#pragma once

#include <cstddef>
#include <cstdint>

// Opaque handles of the platform's window and module; the soft kit ignores them.
using WindowHandle = void*;
using InstanceHandle = void*;

// Results of drawing operations: the DirectDraw codes, so the Windows back end passes its own through.
using KitResult = int32_t;
constexpr KitResult KitOk = 0;
constexpr KitResult KitFailed = static_cast<KitResult>(0x80004005u);       // E_FAIL
constexpr KitResult KitInvalidRect = static_cast<KitResult>(0x88760096u);  // DDERR_INVALIDRECT
constexpr KitResult KitSurfaceLost = static_cast<KitResult>(0x887601C2u);  // DDERR_SURFACELOST

// Memory placement of off-screen surfaces. The game asks for PlacementAny everywhere.
constexpr int PlacementVideo = 0;
constexpr int PlacementSystem = 1;
constexpr int PlacementAny = 2;

// A rectangle with exclusive right and bottom edges, as Win32's RECT.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
};

// The rectangle of frame `index` of a grid of frameWidth x frameHeight frames laid row by row over a
// surface of width x height; false for a frame not wholly on it (Surface::blitFrame).
inline bool frameRectOf(int frameWidth, int frameHeight, int width, int height, int index, Rect& rect) {
    if (frameWidth <= 0 || frameHeight <= 0 || index < 0) return false;
    const int columns = width / frameWidth;
    if (columns == 0 || index / columns >= height / frameHeight) return false;
    rect.left = index % columns * frameWidth;
    rect.top = index / columns * frameHeight;
    rect.right = rect.left + frameWidth;
    rect.bottom = rect.top + frameHeight;
    return true;
}

// One palette entry, laid out as Win32's PALETTEENTRY.
struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

// The pixel format of a surface. Palettised surfaces have 8 bits and no masks; 5-5-5 surfaces
// report 16 bits with a 15-bit mask set, as DirectDraw does.
struct PixelFormat {
    int bitsPerPixel = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;

    int bytesPerPixel() const { return (bitsPerPixel + 7) / 8; }
    bool isPalettised() const { return bitsPerPixel == 8; }
};

// Position and width of one colour channel inside a pixel value, found from its mask.
struct ChannelLayout {
    int shift = 0;  // position of the mask's lowest set bit
    int width = 0;  // consecutive set bits from there
};
