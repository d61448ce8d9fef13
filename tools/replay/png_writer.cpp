// tools/replay/png_writer.cpp -- a minimal PNG encoder: one IHDR, one IDAT of unfiltered rows, IEND.
#include "tools/replay/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

namespace replay {
namespace {

// PNG stores its integers with the highest byte first: 640 is written as 00 00 02 80.
void putBe32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Appends length, type, body and CRC. The length counts the body alone, so the empty IEND has
// length 0 and a CRC over its four type bytes.
void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    putBe32(out, static_cast<uint32_t>(body.size()));
    // An index and not a pointer, because the inserts may move the vector's storage.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    // The CRC covers the type and the body.
    const uLong crc = crc32(0L, &out[typeAt], static_cast<uInt>(4 + body.size()));
    putBe32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // Tested before the casts to size_t, which would turn a negative side into a huge one.
    if (width <= 0 || height <= 0) return false;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    if (rgb.size() != rowBytes * static_cast<size_t>(height)) return false;

    // Each row starts with its filter byte, 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    // A 2 x 2 picture gives two rows of 1 + 6 bytes, 14 in all.
    for (int row = 0; row < height; ++row) {
        raw.push_back(0);
        const uint8_t* start = &rgb[static_cast<size_t>(row) * rowBytes];
        raw.insert(raw.end(), start, start + rowBytes);
    }
    // compress2 takes the buffer's capacity in packedSize and puts the real length there, hence
    // the resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    // The IHDR fields have a fixed order and come to 13 bytes.
    putBe32(header, static_cast<uint32_t>(width));
    putBe32(header, static_cast<uint32_t>(height));
    header.push_back(8);  // bits per channel
    header.push_back(2);  // colour type: RGB
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // no interlace
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});

    // Closes the file on the early return below; a failed write leaves the partial file on disk.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!out) return false;
    if (std::fwrite(file.data(), 1, file.size(), out.get()) != file.size()) return false;
    // Released first so that the file is not closed twice. The explicit fclose is needed for its
    // result, since buffered bytes may fail to reach the disk only then.
    return std::fclose(out.release()) == 0;
}

}  // namespace replay
