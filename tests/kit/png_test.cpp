// tests/kit/png_test.cpp -- surfaces as RGB bytes, and PNG files written and read back.
#include <gtest/gtest.h>

#include <vector>

#include "bmp_writer.h"
#include "kit/pixel_format.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/png.h"
#include "kit/soft/soft_testing.h"

namespace {

TEST(Png, SurfaceRoundTripsThroughAFile) {
    for (int depth : {8, 16, 32}) {
        Screen screen;
        headless::setDesktopDepth(screen, depth);
        ASSERT_EQ(screen.openWindowed(nullptr, 5, 3), 1);
        Surface& back = screen.backBuffer();
        // At depth 8 the pixels are palette indices, at most 4 * 50 + 2 = 202. At the other depths
        // they are packed colours whose components stay within a byte, the largest being 4 * 60 =
        // 240.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                softtest::setPixel(back, x, y,
                                   depth == 8 ? static_cast<uint32_t>(x * 50 + y)
                                              : kit::packRgb(screen.pixelFormat(), static_cast<uint8_t>(x * 60),
                                                             static_cast<uint8_t>(y * 100), 200));
        std::vector<uint8_t> rgb;
        // The bytes are taken before the present, because the present takes over the back buffer's
        // memory.
        ASSERT_TRUE(soft::surfaceToRgb(back, rgb));
        ASSERT_EQ(screen.present(1), KitOk);
        // The comparison is with the presented picture and not with the colours drawn above, since
        // packing at depth 16 drops low bits.
        EXPECT_EQ(rgb, headless::lastPicture(screen)) << "the same picture as presented";
        const std::string path = kittest::testFileName("kit_png_test.png");
        ASSERT_TRUE(soft::writePng(path, 5, 3, rgb));
        int width = 0, height = 0;
        std::vector<uint8_t> back_rgb;
        ASSERT_TRUE(soft::readPng(path, width, height, back_rgb)) << depth;
        EXPECT_EQ(width, 5);
        EXPECT_EQ(height, 3);
        EXPECT_EQ(back_rgb, rgb) << depth;
        // Each depth uses the same file name, so the file is removed before the next pass; a read
        // that found an old file could hide a failed write.
        std::remove(path.c_str());
    }
}

TEST(Png, DamagedFilesAreRefused) {
    std::vector<uint8_t> rgb(4 * 4 * 3, 77), png;
    ASSERT_TRUE(soft::encodePng(4, 4, rgb, png));
    int w, h;
    std::vector<uint8_t> out;
    // Each proper prefix is tried, from no bytes at all to one byte short of the whole file.
    for (size_t size = 0; size < png.size(); ++size)
        EXPECT_FALSE(soft::decodePng(png.data(), size, w, h, out)) << "cut at " << size;
    // One bit is flipped in three places: byte 1 lies in the PNG signature, byte 20 in the height
    // field of IHDR, and byte 40 in the type of the chunk that follows IHDR.
    for (size_t at : {size_t{1}, size_t{20}, size_t{40}}) {
        std::vector<uint8_t> bad = png;
        bad[at] ^= 0x40;
        EXPECT_FALSE(soft::decodePng(bad.data(), bad.size(), w, h, out)) << "byte " << at;
    }
    // A 4 by 4 picture needs 4 * 4 * 3 = 48 bytes, so 10 must be refused before the encoder reads
    // past them.
    EXPECT_FALSE(soft::encodePng(4, 4, std::vector<uint8_t>(10), png)) << "too few bytes for the size";
}

}  // namespace

namespace {

// The map tools' pictures: a palette picture keeps its indices and palette as written, even where
// two entries hold the same colour; any other keeps its alpha.
TEST(PngPicture, IndexedAndRgbaPicturesComeBackAsWritten) {
    soft::PngPicture indexed;
    indexed.width = 4;
    indexed.height = 2;
    indexed.indexed = true;
    indexed.paletteSize = 256;
    // Halving the index makes entries 2k and 2k + 1 equal, for example 254 and 255 both give 127,
    // 0, 127. The palette is a flat list of three bytes an entry, 768 in all.
    for (int i = 0; i < 256; ++i) indexed.palette.insert(indexed.palette.end(), {uint8_t(i / 2), 0, uint8_t(i / 2)});
    // The pixels come in pairs that share a colour. A writer or reader that merged equal entries,
    // or went through RGB, would change these indices.
    indexed.pixels = {0, 1, 2, 3, 254, 255, 128, 129};
    soft::PngPicture rgba;
    rgba.width = 2;
    rgba.height = 2;
    // Four bytes a pixel, alpha last. The second pixel is fully transparent yet green, so a writer
    // that clears the colour under zero alpha would be caught.
    rgba.pixels = {255, 0, 0, 255, 0, 255, 0, 0, 1, 2, 3, 128, 9, 9, 9, 255};
    for (const soft::PngPicture* written : {&indexed, &rgba}) {
        const std::string path = kittest::testFileName("kit_png_picture.png");
        ASSERT_TRUE(soft::writePngPicture(path, *written));
        soft::PngPicture read;
        std::string error;
        ASSERT_TRUE(soft::readPngPicture(path, read, error)) << error;
        EXPECT_EQ(read.indexed, written->indexed);
        EXPECT_EQ(read.width, written->width);
        EXPECT_EQ(read.pixels, written->pixels);
        // An RGBA picture has no palette to compare, so these checks run for the indexed one only.
        if (written->indexed) {
            EXPECT_EQ(read.paletteSize, 256);
            EXPECT_EQ(read.palette, written->palette);
        }
        std::remove(path.c_str());
    }
}

}  // namespace
