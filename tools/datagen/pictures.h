// tools/datagen/pictures.h -- the two built-in resources: the title picture and the program icon.
#pragma once

#include <array>

#include "tools/datagen/image.h"
#include "tools/datagen/palette.h"

namespace datagen {

// 640 x 480 in the game palette: blue lettering on black inside a one-pixel blue border.
Image makeSplash();

// 32 x 32 in the icon's own 16 colours; index 0 is transparent.
Image makeIcon();
const std::array<Rgb, 16>& iconPalette();

}  // namespace datagen
