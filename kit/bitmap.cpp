// kit/bitmap.cpp -- the project's own BMP and ICO reader: every size and offset is checked against
// the bytes given before anything is allocated or read.
#include "kit/bitmap.h"

#include <cstring>

#include "kit/bytes.h"
#include "kit/resources.h"

namespace kit {

namespace {

// The game's largest picture is the 640 x 480 background and its sheets are smaller. A run-length
// picture can claim far more pixels than its file holds, and each one read costs its indices (or
// three bytes of colour), then a surface of up to four bytes a pixel: these limits keep any bitmap
// the game or the tools read to about 30 MB with its file, where the earlier 16384 x 16384 and
// 2^25 pixels let a 1 KB file cost 170 MB for each sheet.
constexpr int MaxSide = 4096;
constexpr int64_t MaxPixels = int64_t{1} << 21;
// The largest file such a picture needs (2^21 pixels at 32 bits, headers and colour table) with room
// to spare; a longer one is refused before it is read.
constexpr size_t MaxBitmapFileSize = 16u << 20;

constexpr uint32_t BiRgb = 0;
constexpr uint32_t BiRle8 = 1;
constexpr uint32_t BiRle4 = 2;

bool refuse(std::string* why, const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
}

// The device-independent bitmap inside a BMP or an ICO entry.
struct DibInfo {
    size_t headerSize = 0;
    int width = 0;
    int height = 0;  // rows of the picture, always positive
    bool topDown = false;
    int bitsPerPixel = 0;
    uint32_t compression = BiRgb;
    uint32_t colorsUsed = 0;
};

// Reads the info header at `offset`; heightDivisor 2 for icons, whose height counts the AND mask too.
bool readDibHeader(const uint8_t* data, size_t size, size_t offset, int heightDivisor, DibInfo& info,
                   std::string* why) {
    if (offset > size || size - offset < 4) return refuse(why, "truncated before the info header");
    const uint32_t headerSize = le32(data + offset);
    if (headerSize != 12 && headerSize < 40) return refuse(why, "unknown info header size");
    if (headerSize > size - offset) return refuse(why, "truncated info header");
    info.headerSize = headerSize;
    const uint8_t* h = data + offset;
    int64_t width = 0;
    int64_t height = 0;
    int planes = 0;
    if (headerSize == 12) {
        width = le16(h + 4);
        height = le16(h + 6);
        planes = le16(h + 8);
        info.bitsPerPixel = le16(h + 10);
    } else {
        width = static_cast<int32_t>(le32(h + 4));
        height = static_cast<int32_t>(le32(h + 8));
        planes = le16(h + 12);
        info.bitsPerPixel = le16(h + 14);
        info.compression = le32(h + 16);
        info.colorsUsed = le32(h + 32);
    }
    if (planes != 1) return refuse(why, "plane count is not 1");
    if (height < 0) {
        info.topDown = true;
        height = -height;
    }
    height /= heightDivisor;
    if (width <= 0 || height <= 0) return refuse(why, "empty picture");
    // Which limit, with the picture's own size: the author must know what to make smaller.
    if (width > MaxSide || height > MaxSide || width * height > MaxPixels) {
        if (why != nullptr) {
            *why = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels: " +
                   (width > MaxSide || height > MaxSide
                        ? "more than " + std::to_string(MaxSide) + " pixels across or down"
                        : "more than " + std::to_string(MaxPixels) + " pixels in all (2^21)");
        }
        return false;
    }
    info.width = static_cast<int>(width);
    info.height = static_cast<int>(height);
    switch (info.bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 24:
        case 32:
            break;
        default:
            return refuse(why, "unsupported bits per pixel");
    }
    if (info.compression == BiRle8 && info.bitsPerPixel != 8) return refuse(why, "RLE8 needs 8 bits per pixel");
    if (info.compression == BiRle4 && info.bitsPerPixel != 4) return refuse(why, "RLE4 needs 4 bits per pixel");
    if (info.compression != BiRgb && info.compression != BiRle8 && info.compression != BiRle4)
        return refuse(why, "unsupported compression");
    if (info.compression != BiRgb && info.topDown) return refuse(why, "compressed pictures cannot be top-down");
    return true;
}

// The colour table right after the info header; returns the offset just past it.
bool readColorTable(const uint8_t* data, size_t size, size_t offset, const DibInfo& info, Bitmap& bitmap,
                    size_t& end, std::string* why) {
    end = offset + info.headerSize;
    if (info.bitsPerPixel > 8) return true;
    const uint32_t maxColors = 1u << info.bitsPerPixel;
    const uint32_t count = info.colorsUsed == 0 ? maxColors : info.colorsUsed;
    if (count > maxColors) return refuse(why, "colour table larger than the depth allows");
    const size_t entrySize = info.headerSize == 12 ? 3 : 4;
    if (end > size || (size - end) / entrySize < count) return refuse(why, "truncated colour table");
    bitmap.colors.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* q = data + end + i * entrySize;
        bitmap.colors[i] = PaletteEntry{q[2], q[1], q[0], 0};
    }
    end += count * entrySize;
    return true;
}

size_t rowStride(int width, int bitsPerPixel) {
    return ((static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31u) / 32u) * 4u;
}

// Uncompressed rows; `rowOf(i)` is the picture row that the i-th stored row shows.
bool readUncompressed(const uint8_t* pixels, size_t available, const DibInfo& info, Bitmap& bitmap,
                      std::string* why) {
    const size_t stride = rowStride(info.width, info.bitsPerPixel);
    if (available / stride < static_cast<size_t>(info.height)) return refuse(why, "truncated pixel data");
    const size_t count = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
    if (info.bitsPerPixel <= 8)
        bitmap.indices.assign(count, 0);
    else
        bitmap.rgb.assign(count * 3u, 0);
    for (int stored = 0; stored < info.height; ++stored) {
        const int y = info.topDown ? stored : info.height - 1 - stored;
        const uint8_t* row = pixels + static_cast<size_t>(stored) * stride;
        const size_t base = static_cast<size_t>(y) * static_cast<size_t>(info.width);
        for (int x = 0; x < info.width; ++x) {
            switch (info.bitsPerPixel) {
                case 1: bitmap.indices[base + x] = (row[x >> 3] >> (7 - (x & 7))) & 1u; break;
                case 4: bitmap.indices[base + x] = (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4; break;
                case 8: bitmap.indices[base + x] = row[x]; break;
                default: {
                    const uint8_t* p = row + static_cast<size_t>(x) * (info.bitsPerPixel / 8);
                    uint8_t* out = &bitmap.rgb[(base + x) * 3u];
                    out[0] = p[2];
                    out[1] = p[1];
                    out[2] = p[0];
                    break;
                }
            }
        }
    }
    return true;
}

// RLE8 and RLE4, bottom-up. Pixels the codes skip stay index 0; pixels past a row's end are dropped.
bool readRunLength(const uint8_t* data, size_t available, const DibInfo& info, Bitmap& bitmap, std::string* why) {
    const bool four = info.compression == BiRle4;
    bitmap.indices.assign(static_cast<size_t>(info.width) * static_cast<size_t>(info.height), 0);
    int x = 0;
    int row = 0;  // stored row, from the bottom
    size_t pos = 0;
    auto put = [&](uint8_t index) {
        if (x < info.width && row < info.height)
            bitmap.indices[static_cast<size_t>(info.height - 1 - row) * static_cast<size_t>(info.width) + x] = index;
        ++x;
    };
    while (row < info.height) {
        if (available - pos < 2) return refuse(why, "truncated run-length data");
        const uint8_t count = data[pos];
        const uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < info.width; ++i)
                put(four ? static_cast<uint8_t>((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++row;
                break;
            case 1:  // end of bitmap
                return true;
            case 2:  // delta
                if (available - pos < 2) return refuse(why, "truncated run-length delta");
                x += data[pos];
                row += data[pos + 1];
                pos += 2;
                if (x > info.width) x = info.width;
                break;
            default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
                const size_t bytes = four ? (value + 1u) / 2u : value;
                const size_t padded = (bytes + 1u) & ~size_t{1};
                if (available - pos < bytes) return refuse(why, "truncated run-length literal");
                for (int i = 0; i < value; ++i) {
                    const uint8_t b = data[pos + (four ? i / 2 : i)];
                    put(four ? static_cast<uint8_t>((i & 1) ? b & 0x0F : b >> 4) : b);
                }
                pos += available - pos < padded ? available - pos : padded;
                break;
            }
        }
    }
    return true;
}

}  // namespace

void Bitmap::colorAt(int x, int y, uint8_t& red, uint8_t& green, uint8_t& blue) const {
    red = green = blue = 0;
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    if (isPalettised()) {
        if (at >= indices.size() || indices[at] >= colors.size()) return;
        const PaletteEntry& c = colors[indices[at]];
        red = c.red;
        green = c.green;
        blue = c.blue;
    } else if (at * 3u + 2u < rgb.size()) {
        red = rgb[at * 3u];
        green = rgb[at * 3u + 1u];
        blue = rgb[at * 3u + 2u];
    }
}

bool readBitmap(const uint8_t* data, size_t size, Bitmap& bitmap, std::string* why) {
    if (data == nullptr || size < 14 + 12) return refuse(why, "too short for a bitmap");
    if (data[0] != 'B' || data[1] != 'M') return refuse(why, "not a bitmap (no BM tag)");
    const uint32_t pixelOffset = le32(data + 10);
    DibInfo info;
    if (!readDibHeader(data, size, 14, 1, info, why)) return false;
    Bitmap result;
    size_t tableEnd = 0;
    if (!readColorTable(data, size, 14, info, result, tableEnd, why)) return false;
    if (pixelOffset >= size || pixelOffset < 14 + info.headerSize) return refuse(why, "pixel data offset outside the file");
    result.width = info.width;
    result.height = info.height;
    result.bitsPerPixel = info.bitsPerPixel;
    const uint8_t* pixels = data + pixelOffset;
    const size_t available = size - pixelOffset;
    const bool ok = info.compression == BiRgb ? readUncompressed(pixels, available, info, result, why)
                                              : readRunLength(pixels, available, info, result, why);
    if (!ok) return false;
    bitmap = std::move(result);
    return true;
}

bool loadBitmap(const char* name, Bitmap& bitmap, std::string* why) {
    std::vector<uint8_t> bytes;
    if (!readResourceOrFile(name, bytes, MaxBitmapFileSize)) return refuse(why, "no resource or file of that name, or one too large");
    return readBitmap(bytes.data(), bytes.size(), bitmap, why);
}

bool readIcon(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
              std::string* why) {
    if (data == nullptr || size < 6 + 16) return refuse(why, "too short for an icon");
    if (le16(data) != 0 || le16(data + 2) != 1 || le16(data + 4) == 0) return refuse(why, "not an icon file");
    const uint32_t imageSize = le32(data + 6 + 8);
    const uint32_t imageOffset = le32(data + 6 + 12);
    if (imageOffset >= size || imageSize > size - imageOffset) return refuse(why, "icon image outside the file");
    const uint8_t* image = data + imageOffset;
    if (imageSize >= 8 && std::memcmp(image, "\x89PNG", 4) == 0) return refuse(why, "PNG icons are not read");
    DibInfo info;
    if (!readDibHeader(image, imageSize, 0, 2, info, why)) return false;
    if (info.compression != BiRgb || info.topDown) return refuse(why, "icon images are uncompressed and bottom-up");
    Bitmap colour;
    size_t tableEnd = 0;
    if (!readColorTable(image, imageSize, 0, info, colour, tableEnd, why)) return false;
    colour.width = info.width;
    colour.height = info.height;
    colour.bitsPerPixel = info.bitsPerPixel;
    const size_t xorBytes = rowStride(info.width, info.bitsPerPixel) * static_cast<size_t>(info.height);
    const size_t andBytes = rowStride(info.width, 1) * static_cast<size_t>(info.height);
    if (tableEnd > imageSize || imageSize - tableEnd < xorBytes || imageSize - tableEnd - xorBytes < andBytes)
        return refuse(why, "truncated icon image");
    if (!readUncompressed(image + tableEnd, xorBytes, info, colour, why)) return false;
    const uint8_t* mask = image + tableEnd + xorBytes;
    const size_t maskStride = rowStride(info.width, 1);
    // 32-bit images carry their own alpha; the others take it from the AND mask.
    bool ownAlpha = false;
    if (info.bitsPerPixel == 32) {
        const size_t stride = rowStride(info.width, 32);
        for (int y = 0; y < info.height && !ownAlpha; ++y)
            for (int x = 0; x < info.width && !ownAlpha; ++x)
                ownAlpha = image[tableEnd + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4u + 3u] != 0;
    }
    rgba.assign(static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 4u, 0);
    for (int y = 0; y < info.height; ++y)
        for (int x = 0; x < info.width; ++x) {
            uint8_t* out = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(info.width) + static_cast<size_t>(x)) * 4u];
            colour.colorAt(x, y, out[0], out[1], out[2]);
            const int stored = info.height - 1 - y;
            if (ownAlpha) {
                const size_t stride = rowStride(info.width, 32);
                out[3] = image[tableEnd + static_cast<size_t>(stored) * stride + static_cast<size_t>(x) * 4u + 3u];
            } else {
                const bool transparent = (mask[static_cast<size_t>(stored) * maskStride + (x >> 3)] >> (7 - (x & 7))) & 1u;
                out[3] = transparent ? 0 : 255;
            }
        }
    width = info.width;
    height = info.height;
    return true;
}

}  // namespace kit
