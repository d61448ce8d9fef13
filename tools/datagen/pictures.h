// tools/datagen/pictures.h -- the two built-in resources: the title picture and the program icon.
#pragma once

#include <array>

#include "tools/datagen/image.h"
#include "tools/datagen/palette.h"

namespace datagen {

// 640 x 480 in the game palette: blue lettering on black inside a one-pixel blue border.
Image makeSplash();

// size x size (32, 64, 128 or 256) in the icon's own 16 colours; index 0 is transparent. Each size is
// drawn at that size from the same shapes, not enlarged; 32 is the Windows program's icon.
constexpr int IconSizes[] = {32, 64, 128, 256};
Image makeIcon(int size = 32);
const std::array<Rgb, 16>& iconPalette();

}  // namespace datagen
