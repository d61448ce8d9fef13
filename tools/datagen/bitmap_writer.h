// tools/datagen/bitmap_writer.h -- Windows bitmaps (8-bit, plain or RLE8) and 4-bit icons.
#pragma once

#include <array>

#include "tools/datagen/bytes.h"
#include "tools/datagen/image.h"
#include "tools/datagen/palette.h"

namespace datagen {

// An 8-bit BMP with a 256-colour table, bottom-up; rle8 compresses it.
Bytes encodeBitmap8(const Image& image, const std::array<Rgb, 256>& palette, bool rle8);

// The RLE8 pixel data of one picture, rows from the bottom, ending with the end-of-bitmap code.
Bytes encodeRle8(const Image& image);

// A one-image .ico: 4 bits per pixel with a 16-colour table; index 0 is transparent (AND mask set).
Bytes encodeIcon4(const Image& image, const std::array<Rgb, 16>& palette);

}  // namespace datagen
