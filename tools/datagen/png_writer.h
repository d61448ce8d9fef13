// tools/datagen/png_writer.h -- indexed PNG files, for the desktop icons.
#pragma once

#include <vector>

#include "tools/datagen/bytes.h"
#include "tools/datagen/image.h"
#include "tools/datagen/palette.h"

namespace datagen {

// An 8-bit palette PNG of the picture; index 0 is transparent. The image data is stored, not
// compressed, so the bytes depend on nothing but the picture.
Bytes encodeIndexedPng(const Image& image, const std::vector<Rgb>& palette);

}  // namespace datagen
