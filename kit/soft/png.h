// kit/soft/png.h -- pictures out of the software kit: a surface as RGB bytes, and RGB bytes as a PNG
// file (and back, for tests and tools that compare pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/types.h"

class Surface;

namespace soft {

// The surface's pixels as width * height * 3 bytes of red, green, blue; a palettised surface is seen
// through its screen's palette. False when it has no memory or is lost.
bool surfaceToRgb(const Surface& surface, std::vector<uint8_t>& rgb);
// The same through the given 256 palette entries (the headless display shows what it was handed).
bool surfaceToRgb(const Surface& surface, const PaletteEntry* palette, std::vector<uint8_t>& rgb);
// Rows of pixels in a format (pitch bytes apart) as red, green, blue bytes; palettised pixels go
// through the palette (black without one).
void pixelsToRgb(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
                 const PaletteEntry* palette, std::vector<uint8_t>& rgb);

// PNG files go through libpng. The largest picture written or read, across and down:
constexpr int PngMaxSide = 16384;

// RGB bytes as an 8-bit truecolour PNG, in memory or in a file. False on a size that does not match,
// or one beyond PngMaxSide.
bool encodePng(int width, int height, const std::vector<uint8_t>& rgb, std::vector<uint8_t>& png);
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

// Reads any PNG into RGB bytes (alpha is dropped). A damaged file, or one larger than PngMaxSide
// either way, is refused.
bool decodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgb);
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);

// A picture as the map tools need it: a palette picture keeps its indices (one byte a pixel) and its
// palette (red, green, blue, paletteSize entries); any other is 4 bytes a pixel, red, green, blue, alpha.
struct PngPicture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> palette;
    int paletteSize = 0;
    std::vector<uint8_t> pixels;
};

// The size a PNG's header gives, without decoding its pixels (to hold several pictures to one
// budget before any is decoded); false when the data is not a PNG.
bool pngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
// False with the reason for a damaged file or one larger than decodePng takes.
bool decodePngPicture(const uint8_t* data, size_t size, PngPicture& picture, std::string& error);
bool readPngPicture(const std::string& path, PngPicture& picture, std::string& error);
// Writes an indexed or an RGBA PNG; false on a size that does not match or a failed write.
bool writePngPicture(const std::string& path, const PngPicture& picture);

}  // namespace soft
