// kit/soft/png.cpp -- PNG pictures through libpng: screenshots, picture tests and the map tools' tilesets.
#include "kit/soft/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "kit/resources.h"
#include "kit/screen.h"
#include "kit/soft/blit.h"
#include "kit/soft/surface_impl.h"

namespace soft {

namespace {

constexpr int MaxSide = PngMaxSide;
// Limits the area as well as the sides: 8192 x 8192 is exactly 2^26 and passes, one more row does
// not.
constexpr uint64_t MaxPixels = uint64_t{1} << 26;

// Takes unsigned sizes, so callers holding an int must rule out negative values before the cast.
bool sizeAllowed(uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && uint64_t{width} * height <= MaxPixels;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and the result of fclose counts: buffered bytes
    // may reach the disk only then, and a full disk shows up there.
    return std::fclose(file) == 0 && written;
}

// libpng's simplified interface: no setjmp, errors come back as a message in the image.
bool encode(png_image& image, const void* pixels, const void* colormap, std::vector<uint8_t>& png) {
    // Two passes: with no buffer libpng only reports the size needed, then the second call fills
    // the buffer and sets size to the bytes written, to which the vector is trimmed.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap)) return false;
    png.resize(size);
    const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, colormap) != 0;
    png.resize(size);
    return ok;
}

// libpng stops once it has the pixels; a file cut short after them is still damaged.
bool hasEnd(const uint8_t* data, size_t size) {
    static const uint8_t End[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // The search starts behind the 8-byte signature and accepts the chunk at any later place, so
    // extra bytes after the end do no harm. Adding on the left of the comparison avoids an
    // unsigned underflow for tiny inputs.
    for (size_t at = 8; at + sizeof End <= size; ++at) {
        if (std::memcmp(data + at, End, sizeof End) == 0) return true;
    }
    return false;
}

}  // namespace

// Uses the palette of the screen the surface belongs to; a surface without a screen passes null.
bool surfaceToRgb(const Surface& surface, std::vector<uint8_t>& rgb) {
    const Surface::Impl& impl = surface.impl();
    return surfaceToRgb(surface, impl.screen != nullptr ? impl.screen->paletteEntries() : nullptr, rgb);
}

bool surfaceToRgb(const Surface& surface, const PaletteEntry* palette, std::vector<uint8_t>& rgb) {
    const Surface::Impl& impl = surface.impl();
    // On failure rgb is left as it was.
    if (!impl.hasMemory() || impl.lost) return false;
    pixelsToRgb(impl.memory.get(), impl.pitch, impl.width, impl.height, impl.format, palette, rgb);
    return true;
}

void pixelsToRgb(const uint8_t* pixels, int32_t pitch, int width, int height, const PixelFormat& format,
                 const PaletteEntry* palette, std::vector<uint8_t>& rgb) {
    // The output rows are packed with no padding, while pitch steps through the source rows. A
    // vector used again keeps its memory when it is large enough.
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u);
    pixelsToColourBytes(ConstPixelRows{pixels, pitch}, width, height, format, palette, 3, rgb.data());
}

bool encodePng(int width, int height, const std::vector<uint8_t>& rgb, std::vector<uint8_t>& png) {
    // The sign is tested before the casts, and the byte count must match exactly: a 4 x 2 picture
    // needs 24 bytes.
    if (width <= 0 || height <= 0 || !sizeAllowed(uint32_t(width), uint32_t(height)) ||
        rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3u)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    return encode(image, rgb.data(), nullptr, png);
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> png;
    return encodePng(width, height, rgb, png) && writeFile(path, png);
}

// Flattens either kind of picture to RGB. The outputs are touched only after decoding has
// succeeded.
bool decodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgb) {
    PngPicture picture;
    std::string error;
    if (!decodePngPicture(data, size, picture, error)) return false;
    rgb.resize(size_t(picture.width) * size_t(picture.height) * 3u);
    for (size_t i = 0; i < rgb.size() / 3u; ++i) {
        if (picture.indexed) {
            // A pixel with index 5 takes palette bytes 15 to 17.
            std::memcpy(&rgb[3 * i], &picture.palette[3u * picture.pixels[i]], 3);
        } else {
            // Pixel 2 takes bytes 8 to 10; its alpha at byte 11 is dropped, not blended.
            std::memcpy(&rgb[3 * i], &picture.pixels[4 * i], 3);
        }
    }
    width = picture.width;
    height = picture.height;
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> bytes;
    return kit::readWholeFile(path, bytes) && decodePng(bytes.data(), bytes.size(), width, height, rgb);
}

// Reads just the header, without the size limits or the end check, so it can succeed for a picture
// that decodePngPicture refuses. Both sizes are 0 on failure.
bool pngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const bool read = data != nullptr && png_image_begin_read_from_memory(&image, data, size) != 0;
    width = read ? image.width : 0;
    height = read ? image.height : 0;
    // Starting a read leaves libpng state behind the image, which has to be released since no
    // finishing call follows.
    png_image_free(&image);
    return read;
}

bool decodePngPicture(const uint8_t* data, size_t size, PngPicture& picture, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Data shorter than a signature skips this test and gets its message from the read below.
    if (data != nullptr && size >= 8 && !hasEnd(data, size)) {
        error = "PNG file cut short (no IEND chunk)";
        return false;
    }
    if (data == nullptr || !png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message[0] ? image.message : "not a PNG file";
        png_image_free(&image);
        return false;
    }
    // The size comes from the header, so an oversized picture is refused before any pixel memory
    // is allocated for it.
    if (!sizeAllowed(image.width, image.height)) {
        error = "picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels is larger than 16384 either way or 2^26 in all";
        png_image_free(&image);
        return false;
    }
    // A palette picture keeps its own indices and colours; anything else becomes straight RGBA.
    picture.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // Always the full 256 entries, whatever the file defines, so every 8-bit index stays inside:
    // index 255 reads bytes 765 to 767 of 768.
    picture.palette.assign(3u * 256u, 0);
    picture.paletteSize = 0;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer from the format: one byte a
    // pixel for indices, four for RGBA.
    image.format = picture.indexed ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGBA;
    picture.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, picture.indexed ? picture.palette.data() : nullptr)) {
        error = image.message[0] ? image.message : "damaged PNG file";
        png_image_free(&image);
        return false;
    }
    // Set only after a complete read. A failed one may already have replaced the pixels and
    // palette, so the picture is usable only when the result is true.
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.paletteSize = picture.indexed ? static_cast<int>(image.colormap_entries) : 0;
    return true;
}

bool readPngPicture(const std::string& path, PngPicture& picture, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!kit::readWholeFile(path, bytes, size_t(1) << 28)) {
        error = "cannot read the file";
        return false;
    }
    return decodePngPicture(bytes.data(), bytes.size(), picture, error);
}

bool writePngPicture(const std::string& path, const PngPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0 || !sizeAllowed(uint32_t(picture.width), uint32_t(picture.height))) return false;
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    // A 10 x 10 picture needs exactly 100 bytes when indexed, else 400.
    if (picture.pixels.size() != pixels * (picture.indexed ? 1u : 4u)) return false;
    // The palette may be longer than its used part, as decodePngPicture leaves it: 16 colours need
    // at least 48 bytes, and 768 pass as well.
    if (picture.indexed && (picture.paletteSize < 1 || picture.paletteSize > 256 ||
                            picture.palette.size() < 3u * size_t(picture.paletteSize)))
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = picture.indexed ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGBA;
    image.colormap_entries = picture.indexed ? static_cast<png_uint_32>(picture.paletteSize) : 0;
    std::vector<uint8_t> png;
    // The whole PNG is built in memory first, so a failed encode leaves a file already at path
    // untouched.
    return encode(image, picture.pixels.data(), picture.indexed ? picture.palette.data() : nullptr, png) &&
           writeFile(path, png);
}

}  // namespace soft
