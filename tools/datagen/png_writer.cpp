// tools/datagen/png_writer.cpp -- palette PNGs with stored deflate blocks.
#include "tools/datagen/png_writer.h"

#include <algorithm>
#include <array>

namespace datagen {

namespace {

// The table is built on the first call and kept. Each entry is the remainder for one byte taken
// low bit first, so the loop below handles a whole byte per step.
uint32_t crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes count; PNG readers expect this start and the
    // final inversion.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const Bytes& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half of the
        // result.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void putChunk(Bytes& out, const char* type, const Bytes& body) {
    putBe32(out, static_cast<uint32_t>(body.size()));
    // The checksum covers the type and the body but not the length, so the start is taken after
    // the length is written.
    const size_t start = out.size();
    putText(out, type);
    out.insert(out.end(), body.begin(), body.end());
    putBe32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks (at most 65535 bytes each).
Bytes storedZlib(const Bytes& raw) {
    Bytes out{0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so empty input still gets a final block. 70000 bytes give a
    // block of 65535 marked 0, then one of 4465 marked 1.
    do {
        const size_t length = std::min<size_t>(raw.size() - at, 65535);
        put8(out, at + length == raw.size() ? 1 : 0);
        put16(out, static_cast<uint32_t>(length));
        put16(out, static_cast<uint32_t>(~length & 0xFFFF));
        out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at),
                   raw.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    putBe32(out, adler32(raw));
    return out;
}

}  // namespace

Bytes encodeIndexedPng(const Image& image, const std::vector<Rgb>& palette) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBe32(header, static_cast<uint32_t>(image.width));
    putBe32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indices, deflate, no filter, no interlace
    putChunk(out, "IHDR", header);
    Bytes colours;
    for (const Rgb& rgb : palette) colours.insert(colours.end(), {rgb.r, rgb.g, rgb.b});
    putChunk(out, "PLTE", colours);
    putChunk(out, "tRNS", Bytes{0});  // index 0 see-through, the rest opaque
    Bytes raw;
    for (int y = 0; y < image.height; ++y) {
        // Each row takes width + 1 bytes, so a 32 x 32 picture makes 32 * 33 = 1056 raw bytes.
        put8(raw, 0);  // no filter
        const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width;
        raw.insert(raw.end(), row, row + image.width);
    }
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", Bytes{});
    return out;
}

}  // namespace datagen
