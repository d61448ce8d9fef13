// tools/datagen/bitmap_writer.cpp -- BMP and ICO encoders.
#include "tools/datagen/bitmap_writer.h"

#include <cstdio>

namespace datagen {

namespace {

void putInfoHeader(Bytes& out, int width, int height, int bits, int compression, uint32_t imageSize,
                   int colors) {
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, static_cast<uint32_t>(compression));
    put32(out, imageSize);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, static_cast<uint32_t>(colors));
    put32(out, 0);
}

}  // namespace

bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

Bytes encodeRle8(const Image& image) {
    Bytes out;
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = &image.pixels[size_t(y) * image.width];
        int x = 0;
        while (x < image.width) {
            int run = 1;
            while (x + run < image.width && run < 255 && row[x + run] == row[x]) ++run;
            if (run >= 3 || image.width - x < 3) {
                put8(out, static_cast<uint32_t>(run));
                put8(out, row[x]);
                x += run;
                continue;
            }
            // Absolute mode: gather pixels until a run of three starts.
            int count = 0;
            while (x + count < image.width && count < 255) {
                const int at = x + count;
                if (at + 2 < image.width && row[at] == row[at + 1] && row[at] == row[at + 2]) break;
                ++count;
            }
            if (count < 3) {
                for (int i = 0; i < count; ++i) {
                    put8(out, 1);
                    put8(out, row[x + i]);
                }
            } else {
                put8(out, 0);
                put8(out, static_cast<uint32_t>(count));
                for (int i = 0; i < count; ++i) put8(out, row[x + i]);
                if (count & 1) put8(out, 0);
            }
            x += count;
        }
        put8(out, 0);
        put8(out, y == 0 ? 1 : 0);  // end of line, or end of bitmap after the top row
    }
    return out;
}

Bytes encodeBitmap8(const Image& image, const std::array<Rgb, 256>& palette, bool rle8) {
    const int stride = (image.width + 3) & ~3;
    Bytes pixels;
    if (rle8) {
        pixels = encodeRle8(image);
    } else {
        for (int y = image.height - 1; y >= 0; --y) {
            for (int x = 0; x < stride; ++x) put8(pixels, x < image.width ? image.at(x, y) : 0);
        }
    }
    const uint32_t offset = 14 + 40 + 256 * 4;
    Bytes out;
    putText(out, "BM");
    put32(out, offset + static_cast<uint32_t>(pixels.size()));
    put32(out, 0);
    put32(out, offset);
    putInfoHeader(out, image.width, image.height, 8, rle8 ? 1 : 0, static_cast<uint32_t>(pixels.size()), 256);
    for (const Rgb& c : palette) {
        put8(out, c.b);
        put8(out, c.g);
        put8(out, c.r);
        put8(out, 0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes encodeIcon4(const Image& image, const std::array<Rgb, 16>& palette) {
    const int xorStride = ((image.width + 1) / 2 + 3) & ~3;
    const int andStride = ((image.width + 7) / 8 + 3) & ~3;
    const uint32_t imageSize = static_cast<uint32_t>((xorStride + andStride) * image.height);
    const uint32_t resourceSize = 40 + 16 * 4 + imageSize;

    Bytes out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    put8(out, static_cast<uint32_t>(image.width));
    put8(out, static_cast<uint32_t>(image.height));
    put8(out, 16);
    put8(out, 0);
    put16(out, 1);
    put16(out, 4);
    put32(out, resourceSize);
    put32(out, 6 + 16);

    putInfoHeader(out, image.width, image.height * 2, 4, 0, imageSize, 16);
    for (const Rgb& c : palette) {
        put8(out, c.b);
        put8(out, c.g);
        put8(out, c.r);
        put8(out, 0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < xorStride * 2; x += 2) {
            const int hi = x < image.width ? image.at(x, y) & 15 : 0;
            const int lo = x + 1 < image.width ? image.at(x + 1, y) & 15 : 0;
            put8(out, static_cast<uint32_t>(hi << 4 | lo));
        }
    }
    for (int y = image.height - 1; y >= 0; --y) {
        for (int byte = 0; byte < andStride; ++byte) {
            uint32_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                const bool transparent = x >= image.width || image.at(x, y) == 0;
                if (transparent) bits |= 0x80u >> bit;
            }
            put8(out, bits);
        }
    }
    return out;
}

}  // namespace datagen
