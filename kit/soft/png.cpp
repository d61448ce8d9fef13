// kit/soft/png.cpp -- a small PNG writer and reader over zlib for screenshots and picture tests.
#include "kit/soft/png.h"

#include <zlib.h>

#include <cstring>

#include "kit/bytes.h"
#include "kit/pixel_format.h"
#include "kit/resources.h"
#include "kit/screen.h"
#include "kit/soft/blit.h"
#include "kit/soft/surface_impl.h"

namespace soft {

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int MaxSide = PngMaxSide;
constexpr uint64_t MaxPixels = uint64_t{1} << 26;

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    putBig32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    putBig32(out, static_cast<uint32_t>(crc));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

bool surfaceToRgb(const Surface& surface, std::vector<uint8_t>& rgb) {
    const Surface::Impl& impl = surface.impl();
    return surfaceToRgb(surface, impl.screen != nullptr ? impl.screen->paletteEntries() : nullptr, rgb);
}

bool surfaceToRgb(const Surface& surface, const PaletteEntry* palette, std::vector<uint8_t>& rgb) {
    const Surface::Impl& impl = surface.impl();
    if (!impl.hasMemory() || impl.lost) return false;
    pixelsToRgb(impl.memory.get(), impl.pitch, impl.width, impl.height, impl.format, palette, rgb);
    return true;
}

void pixelsToRgb(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
                 const PaletteEntry* palette, std::vector<uint8_t>& rgb) {
    const int bytesPerPixel = format.bytesPerPixel();
    const kit::RgbUnpacker unpacker(format);
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u);
    uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x, out += 3) {
            const uint32_t value = readPixel(row + x * bytesPerPixel, bytesPerPixel);
            if (format.isPalettised()) {
                const PaletteEntry entry = palette != nullptr ? palette[value & 0xFF] : PaletteEntry{};
                out[0] = entry.red;
                out[1] = entry.green;
                out[2] = entry.blue;
            } else {
                unpacker.unpack(value, out[0], out[1], out[2]);
            }
        }
    }
}

bool encodePng(int width, int height, const std::vector<uint8_t>& rgb, std::vector<uint8_t>& png) {
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide ||
        rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3u)
        return false;
    // Every row with filter 0: simple, and screenshots compress well enough.
    const size_t rowBytes = static_cast<size_t>(width) * 3u;
    std::vector<uint8_t> raw((rowBytes + 1u) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw[static_cast<size_t>(y) * (rowBytes + 1u)] = 0;
        std::memcpy(&raw[static_cast<size_t>(y) * (rowBytes + 1u) + 1u], &rgb[static_cast<size_t>(y) * rowBytes], rowBytes);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
    png.assign(Signature, Signature + 8);
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, no filter set, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", packed.data(), packedSize);
    putChunk(png, "IEND", nullptr, 0);
    return true;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> png;
    if (!encodePng(width, height, rgb, png)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

bool decodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgb) {
    if (data == nullptr || size < 8 || std::memcmp(data, Signature, 8) != 0) return false;
    size_t pos = 8;
    uint32_t w = 0, h = 0;
    int channels = 0;
    std::vector<uint8_t> packed;
    bool ended = false;
    while (!ended) {
        if (size - pos < 12) return false;
        const uint32_t length = kit::be32(data + pos);
        if (length > size - pos - 12) return false;
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = data + pos + 8;
        if (crc32(0, type, length + 4) != kit::be32(body + length)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return false;
            w = kit::be32(body);
            h = kit::be32(body + 4);
            if (w == 0 || h == 0 || w > MaxSide || h > MaxSide || uint64_t{w} * h > MaxPixels) return false;
            if (body[8] != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
            if (body[9] == 2)
                channels = 3;
            else if (body[9] == 6)
                channels = 4;
            else
                return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (channels == 0) return false;
            packed.insert(packed.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        pos += 12 + length;
    }
    if (channels == 0) return false;
    const size_t stride = size_t{w} * static_cast<size_t>(channels);
    std::vector<uint8_t> raw((stride + 1u) * h);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || rawSize != raw.size())
        return false;
    std::vector<uint8_t> previous(stride, 0), current(stride);
    rgb.resize(size_t{w} * h * 3u);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* line = &raw[y * (stride + 1u)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= static_cast<size_t>(channels) ? current[i - static_cast<size_t>(channels)] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<size_t>(channels) ? previous[i - static_cast<size_t>(channels)] : 0;
            int predictor = 0;
            switch (filter) {
                case 0: predictor = 0; break;
                case 1: predictor = a; break;
                case 2: predictor = b; break;
                case 3: predictor = (a + b) / 2; break;
                case 4: predictor = paeth(a, b, c); break;
                default: return false;
            }
            current[i] = static_cast<uint8_t>(line[1 + i] + predictor);
        }
        for (uint32_t x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                rgb[(size_t{y} * w + x) * 3u + static_cast<size_t>(k)] = current[x * static_cast<size_t>(channels) + static_cast<size_t>(k)];
        previous.swap(current);
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> bytes;
    return kit::readWholeFile(path, bytes) && decodePng(bytes.data(), bytes.size(), width, height, rgb);
}

}  // namespace soft
