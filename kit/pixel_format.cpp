// kit/pixel_format.cpp -- display formats, channel packing and nearest-colour search.
#include "kit/pixel_format.h"

namespace kit {

PixelFormat pixelFormatForDepth(int depth) {
    PixelFormat format;
    switch (depth) {
        case 8:
            format.bitsPerPixel = 8;
            break;
        case 15:
            // A 15-bit display also stores 16 bits per pixel, so only the masks tell it from depth
            // 16: green has five bits here and six there.
            format = PixelFormat{16, 0x7C00u, 0x03E0u, 0x001Fu};
            break;
        case 16:
            format = PixelFormat{16, 0xF800u, 0x07E0u, 0x001Fu};
            break;
        case 24:
            format = PixelFormat{24, 0xFF0000u, 0x00FF00u, 0x0000FFu};
            break;
        case 32:
            format = PixelFormat{32, 0xFF0000u, 0x00FF00u, 0x0000FFu};
            break;
        default:
            break;
    }
    return format;
}

ChannelLayout channelOf(uint32_t mask) {
    ChannelLayout layout;
    // Without this return the search for the lowest set bit would never end on an empty mask, and
    // the shift would run past 31.
    if (mask == 0) return layout;
    while (((mask >> layout.shift) & 1u) == 0) ++layout.shift;
    while (layout.shift + layout.width < 32 && ((mask >> (layout.shift + layout.width)) & 1u) != 0) ++layout.width;
    // Only the lowest unbroken run of set bits is measured: 0x07E0 gives shift 5 and width 6.
    return layout;
}

namespace {

uint32_t packChannel(uint32_t mask, uint8_t component) {
    const ChannelLayout layout = channelOf(mask);
    if (layout.width == 0) return 0;
    uint32_t value = component;
    // For mask 0x07E0, component 200 becomes 200 >> 2 = 50, then 50 << 5 = 0x0640. A channel wider
    // than 8 bits gets zeros in its extra low bits.
    value = layout.width <= 8 ? value >> (8 - layout.width) : value << (layout.width - 8);
    return (value << layout.shift) & mask;
}

}  // namespace

uint32_t packRgb(const PixelFormat& format, uint8_t red, uint8_t green, uint8_t blue) {
    return packChannel(format.redMask, red) | packChannel(format.greenMask, green) |
           packChannel(format.blueMask, blue);
}

void unpackRgb(const PixelFormat& format, uint32_t value, uint8_t& red, uint8_t& green, uint8_t& blue) {
    RgbUnpacker(format).unpack(value, red, green, blue);
}

int nearestPaletteIndex(const PaletteEntry* palette, int count, uint8_t red, uint8_t green, uint8_t blue) {
    int best = 0;
    // A negative distance means no candidate yet, so the first entry is taken however far off it
    // is; a count of 0 answers index 0.
    int bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        const int dr = palette[i].red - red;
        const int dg = palette[i].green - green;
        const int db = palette[i].blue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance == 0) return i;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void fillDefaultPalette(PaletteEntry palette[256]) {
    // Index bits RRRGGGBB, each field widened to 8 bits as unpackRgb does.
    const PixelFormat rgb332{8, 0xE0u, 0x1Cu, 0x03u};
    for (int i = 0; i < 256; ++i) {
        PaletteEntry& entry = palette[i];
        // Index 0x49 holds red 2, green 2 and blue 1, which widen to 73, 73 and 85.
        unpackRgb(rgb332, static_cast<uint32_t>(i), entry.red, entry.green, entry.blue);
        entry.flags = 0;
    }
}

}  // namespace kit
