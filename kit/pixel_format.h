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

// The index of the palette colour nearest to (red, green, blue), by squared distance. An entry
// equal to the colour wins at once; of several equally near entries the lowest index wins.
int nearestPaletteIndex(const PaletteEntry* palette, int count, uint8_t red, uint8_t green, uint8_t blue);

// The default palette of an 8-bit display: 3 bits red, 3 bits green, 2 bits blue.
void fillDefaultPalette(PaletteEntry palette[256]);

}  // namespace kit
