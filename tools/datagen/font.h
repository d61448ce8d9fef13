// tools/datagen/font.h -- the project's own 5 x 9 bitmap font (7 rows above the baseline, 2 below).
#pragma once

#include <string>

#include "tools/datagen/image.h"

namespace datagen {

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 9;
constexpr int GlyphAdvance = 6;

// 1 where glyph c has ink at (x, y); characters without a glyph are blank.
bool glyphInk(char c, int x, int y);

// A line of text as a mask (1 ink, 0 none), one pixel between letters.
Image textMask(const std::string& text);

// Doubles a mask with the EPX rule, rounding its diagonals.
Image smoothDouble(const Image& mask);

}  // namespace datagen
