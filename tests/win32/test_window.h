// tests/win32/test_window.h -- a window with a windowed Screen on it, and reading pixels back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/win32/win32_kit.h"

namespace testwin {

// One window and Screen for the whole test program: DirectDraw allows one NORMAL-level owner.
Screen& screen();

// The value of pixel (x, y) of a surface, read through a plain lock.
uint32_t pixelAt(Surface& surface, int x, int y);
// Sets pixel (x, y).
void setPixel(Surface& surface, int x, int y, uint32_t value);

// A colour as the display's format holds it, worked out from the masks' definition: the top bits of
// each 8-bit component placed at its channel.
uint32_t expectedPixel(const PixelFormat& format, uint8_t red, uint8_t green, uint8_t blue);

// A 24-bit BMP file of width x height, its pixels given row by row from the top as (r, g, b) triplets.
std::string writeBmp24(const std::string& name, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace testwin
