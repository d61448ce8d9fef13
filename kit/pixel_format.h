// kit/pixel_format.h -- the pixel formats the game meets and the arithmetic every back end shares.
#pragma once

#include "kit/types.h"

namespace kit {

// The format of a display of the given depth: 8 (palettised), 15 (5-5-5 in 16 bits), 16 (5-6-5),
// 24 or 32 (8-8-8). Any other depth answers a format with 0 bits.
PixelFormat pixelFormatForDepth(int depth);

// Shift and width of a channel mask; a zero mask answers (0, 0).
ChannelLayout channelOf(uint32_t mask);

// A colour of 8-bit components packed into a format of more than 8 bits: the top bits of each
// component placed at its channel. Used for colour keys and for converting pictures.
uint32_t packRgb(const PixelFormat& format, uint8_t red, uint8_t green, uint8_t blue);

// The inverse of packRgb, widening each channel back to 8 bits by repeating its top bits.
void unpackRgb(const PixelFormat& format, uint32_t value, uint8_t& red, uint8_t& green, uint8_t& blue);

// unpackRgb with the channel layouts worked out once, for loops over whole pictures.
class RgbUnpacker {
public:
    explicit RgbUnpacker(const PixelFormat& format)
        : red_(format.redMask), green_(format.greenMask), blue_(format.blueMask) {}

    void unpack(uint32_t value, uint8_t& red, uint8_t& green, uint8_t& blue) const {
        red = red_.widen(value);
        green = green_.widen(value);
        blue = blue_.widen(value);
    }

private:
    struct Channel {
        explicit Channel(uint32_t channelMask) : mask(channelMask), layout(channelOf(channelMask)) {}
        uint8_t widen(uint32_t pixel) const {
            if (layout.width == 0) return 0;
            const uint32_t value = (pixel & mask) >> layout.shift;
            if (layout.width >= 8) return static_cast<uint8_t>(value >> (layout.width - 8));
            // Repeat the top bits downwards so that a full channel widens to 255.
            uint32_t out = value << (8 - layout.width);
            for (int bits = layout.width; bits < 8; bits *= 2) out |= out >> bits;
            return static_cast<uint8_t>(out);
        }
        uint32_t mask;
        ChannelLayout layout;
    };
    Channel red_;
    Channel green_;
    Channel blue_;
};

// The index of the palette colour nearest to (red, green, blue), by squared distance. An entry
// equal to the colour wins at once; of several equally near entries the lowest index wins.
int nearestPaletteIndex(const PaletteEntry* palette, int count, uint8_t red, uint8_t green, uint8_t blue);

// The default palette of an 8-bit display: 3 bits red, 3 bits green, 2 bits blue.
void fillDefaultPalette(PaletteEntry palette[256]);

}  // namespace kit
