// kit/bitmap.h -- the project's own reader of Windows bitmaps (BMP) and icons (ICO).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/types.h"

namespace kit {

// A decoded bitmap, rows from the top. Palettised pictures (1, 4 and 8 bits) keep their indices
// and colour table; 24- and 32-bit pictures are held as red, green, blue triplets.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;               // as stored in the file
    std::vector<PaletteEntry> colors;   // the colour table; empty for 24 and 32 bits
    std::vector<uint8_t> indices;       // width * height palette indices, when colors is not empty
    std::vector<uint8_t> rgb;           // width * height * 3 bytes, when colors is empty

    bool isPalettised() const { return !colors.empty(); }
    // The colour of pixel (x, y) whatever the storage.
    void colorAt(int x, int y, uint8_t& red, uint8_t& green, uint8_t& blue) const;
};

// Reads a BMP file held in memory: 1-, 4-, 8- and 24-bit pixels (and 32-bit BI_RGB), uncompressed,
// RLE8 or RLE4, bottom-up or top-down. A damaged or truncated file, or one larger than 4096 pixels
// in either direction or than 2^21 pixels in all, is refused with a reason.
bool readBitmap(const uint8_t* data, size_t size, Bitmap& bitmap, std::string* why = nullptr);

// The named bitmap: the resource of that name, else the file (a regular file of at most 16 MB).
bool loadBitmap(const char* name, Bitmap& bitmap, std::string* why = nullptr);

// The first image of an ICO file as width * height * 4 bytes of red, green, blue, alpha, the AND
// mask turned into alpha. Refused cleanly when damaged.
bool readIcon(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
              std::string* why = nullptr);

}  // namespace kit
