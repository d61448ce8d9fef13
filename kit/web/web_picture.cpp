// kit/web/web_picture.cpp -- back buffer pixels as RGBA, once per frame before the canvas takes them.
#include "kit/web/web_picture.h"

#include <cstring>

#include "kit/pixel_format.h"

namespace webkit {

namespace {

uint32_t readPixel(const uint8_t* p, int bytesPerPixel) {
    uint32_t value = 0;
    std::memcpy(&value, p, static_cast<size_t>(bytesPerPixel));  // little-endian, as the soft kit stores
    return value;
}

bool isXrgb8888(const PixelFormat& format) {
    return format.bitsPerPixel == 32 && format.redMask == 0xFF0000u && format.greenMask == 0x00FF00u &&
           format.blueMask == 0x0000FFu;
}

}  // namespace

void toRgbaReference(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
                     const PaletteEntry* palette, uint8_t* rgba) {
    const int bytesPerPixel = format.bytesPerPixel();
    const kit::RgbUnpacker unpacker(format);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x, rgba += 4) {
            const uint32_t value = readPixel(row + x * bytesPerPixel, bytesPerPixel);
            if (format.isPalettised()) {
                const PaletteEntry entry = palette != nullptr ? palette[value & 0xFF] : PaletteEntry{};
                rgba[0] = entry.red;
                rgba[1] = entry.green;
                rgba[2] = entry.blue;
            } else {
                unpacker.unpack(value, rgba[0], rgba[1], rgba[2]);
            }
            rgba[3] = 0xFF;
        }
    }
}

void toRgba(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
            const PaletteEntry* palette, uint8_t* rgba) {
    if (!isXrgb8888(format)) {
        toRgbaReference(pixels, pitch, width, height, format, palette, rgba);
        return;
    }
    // Bytes B, G, R, X in memory become R, G, B, 255: one word swizzle per pixel.
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* out = rgba + static_cast<ptrdiff_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            uint32_t value;
            std::memcpy(&value, row + x * 4, 4);
            const uint32_t swapped = ((value >> 16) & 0xFFu) | (value & 0xFF00u) | ((value & 0xFFu) << 16) | 0xFF000000u;
            std::memcpy(out + x * 4, &swapped, 4);
        }
    }
}

}  // namespace webkit
