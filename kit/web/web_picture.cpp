// kit/web/web_picture.cpp -- back buffer pixels as RGBA, once per frame before the canvas takes them.
#include "kit/web/web_picture.h"

#include <cstring>

#include "kit/pixel_format.h"
#include "kit/soft/blit.h"

namespace webkit {

namespace {

bool isXrgb8888(const PixelFormat& format) {
    return format.bitsPerPixel == 32 && format.redMask == 0xFF0000u && format.greenMask == 0x00FF00u &&
           format.blueMask == 0x0000FFu;
}

}  // namespace

bool isCanvasOrder(const PixelFormat& format) {
    return format.bitsPerPixel == 32 && format.redMask == 0x0000FFu && format.greenMask == 0x00FF00u &&
           format.blueMask == 0xFF0000u;
}

void toRgba(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
            const PaletteEntry* palette, uint8_t* rgba) {
    if (!isXrgb8888(format)) {
        soft::pixelsToColourBytes(soft::ConstPixelRows{pixels, pitch}, width, height, format, palette, 4, rgba);
        return;
    }
    // Bytes B, G, R, X in memory become R, G, B, 255: one byte shuffle of four pixels at a time
    // (a single instruction with WebAssembly's vectors), the last few pixels of a row one by one.
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    const Bytes16 opaque = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* out = rgba + static_cast<ptrdiff_t>(y) * width * 4;
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            Bytes16 quad;
            std::memcpy(&quad, row + x * 4, 16);
            const Bytes16 swapped =
                __builtin_shufflevector(quad, quad, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15) | opaque;
            std::memcpy(out + x * 4, &swapped, 16);
        }
        for (; x < width; ++x) {
            out[x * 4 + 0] = row[x * 4 + 2];
            out[x * 4 + 1] = row[x * 4 + 1];
            out[x * 4 + 2] = row[x * 4 + 0];
            out[x * 4 + 3] = 0xFF;
        }
    }
}

}  // namespace webkit
