// kit/web/web_picture.h -- back buffer pixels as the canvas's RGBA bytes. Plain C++, so the native
// tests check the fast path against the reference.
#pragma once

#include <cstdint>

#include "kit/types.h"

namespace webkit {

// Rows of pixels in a format (pitch bytes apart) as width * height * 4 bytes of red, green, blue and
// an opaque alpha; palettised pixels go through the 256 entries (black without them). 32-bit 8-8-8
// pixels take a fast path; every other format the soft kit's pixel-at-a-time conversion.
void toRgba(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
            const PaletteEntry* palette, uint8_t* rgba);

// 32-bit pixels whose bytes are red, green, blue and one unused: the canvas takes them as they are.
bool isCanvasOrder(const PixelFormat& format);

}  // namespace webkit
