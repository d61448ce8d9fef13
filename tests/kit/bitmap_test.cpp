// tests/kit/bitmap_test.cpp -- the BMP and ICO reader on small files made here, good and damaged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "kit/bitmap.h"
#include "kit/resources.h"
#include "support/not_a_file.h"

namespace {

using kittest::makeBmp;
using kittest::put16;
using kittest::put32;

// Index 0 is black, 1 red, 2 green and 3 blue; the stored bytes in the tests below are easiest to
// read with this in mind.
const std::vector<PaletteEntry> Colors4 = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};

// Goes through colorAt, so pictures with a palette and pictures with direct colours come out in
// one form: three bytes a pixel, top row first.
std::vector<uint8_t> pixelsOf(const kit::Bitmap& b) {
    std::vector<uint8_t> out;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            uint8_t r, g, bl;
            b.colorAt(x, y, r, g, bl);
            out.insert(out.end(), {r, g, bl});
        }
    return out;
}

// 3 x 2 pictures in each uncompressed depth, all showing: top row red, green, blue; bottom row
// black, blue, red.
TEST(BitmapReader, ReadsEveryUncompressedDepth) {
    const std::vector<uint8_t> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 0, 0};
    struct Case {
        const char* name;
        int bits;
        int height;  // negative: top-down
        std::vector<PaletteEntry> colors;
        std::vector<uint8_t> stored;
    };
    // Each stored row is filled up to a multiple of 4 bytes. Three 8-bit pixels take one byte
    // more; three 4-bit pixels take two bytes, as in 0x03 0x10 for 0, 3, 1 and an unused half, and
    // two more; the 9 bytes of a 24-bit row take three more. Direct colours are stored blue first,
    // so 0, 0, 255 is red. Bottom-up cases list the black, blue, red row first.
    const std::vector<Case> cases = {
        // 1 bit cannot show four colours; its table maps 0 black, 1 red and the rows are checked apart.
        {"8-bit bottom-up", 8, 2, Colors4, {0, 3, 1, 0, 1, 2, 3, 0}},
        {"8-bit top-down", 8, -2, Colors4, {1, 2, 3, 0, 0, 3, 1, 0}},
        {"4-bit bottom-up", 4, 2, Colors4, {0x03, 0x10, 0, 0, 0x12, 0x30, 0, 0}},
        {"24-bit bottom-up", 24, 2, {}, {0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}},
        {"32-bit top-down", 32, -2, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = makeBmp(3, c.height, c.bits, c.colors, c.stored);
        kit::Bitmap bitmap;
        std::string why;
        ASSERT_TRUE(kit::readBitmap(file.data(), file.size(), bitmap, &why)) << c.name << ": " << why;
        EXPECT_EQ(bitmap.width, 3) << c.name;
        // The height comes out positive for top-down files too; the sign only says in which order
        // the rows are stored.
        EXPECT_EQ(bitmap.height, 2) << c.name;
        EXPECT_EQ(bitmap.bitsPerPixel, c.bits) << c.name;
        EXPECT_EQ(bitmap.isPalettised(), c.bits <= 8) << c.name;
        EXPECT_EQ(pixelsOf(bitmap), expected) << c.name;
    }
}

TEST(BitmapReader, ReadsOneBitRowsMostSignificantBitFirst) {
    // 10 x 1: 1011000001 (stored padded to 4 bytes).
    const std::vector<uint8_t> file = makeBmp(10, 1, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {0xB0, 0x40, 0, 0});
    kit::Bitmap bitmap;
    ASSERT_TRUE(kit::readBitmap(file.data(), file.size(), bitmap));
    EXPECT_EQ(bitmap.indices, (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 0, 0, 0, 1}));
}

TEST(BitmapReader, DecodesRunLengthCodes) {
    // 6 x 3, stored from the bottom row up.
    const std::vector<uint8_t> rle8 = {
        3, 1, 0, 3, 2, 3, 1, 0,  // bottom: run of three 1s, then a literal 2 3 1 (padded)
        0, 0,                    // end of line
        0, 2, 2, 1,              // delta: two right, one up (row 2, the top)
        2, 3,                    // run of two 3s from column 2
        0, 1,                    // end of bitmap
    };
    kit::Bitmap b8;
    std::string why;
    const std::vector<uint8_t> file8 = makeBmp(6, 3, 8, Colors4, rle8, 1);
    // The 1 given to makeBmp above is the header's compression field for RLE8; the 2 further down
    // is the one for RLE4.
    ASSERT_TRUE(kit::readBitmap(file8.data(), file8.size(), b8, &why)) << why;
    // The result is top row first although the codes run from the bottom up. Pixels that the codes
    // jump over, by an early end of line or a delta, come out as index 0.
    EXPECT_EQ(b8.indices, (std::vector<uint8_t>{0, 0, 3, 3, 0, 0,  // top
                                                0, 0, 0, 0, 0, 0,  // middle, skipped
                                                1, 1, 1, 2, 3, 1}));

    // Counts are in pixels, not bytes. A run takes the two halves of its byte in turn, high half
    // first, so 5 of 0x12 is 1 2 1 2 1. The literal of three uses 0x32 and the high half of 0x10.
    const std::vector<uint8_t> rle4 = {
        5, 0x12,              // 1 2 1 2 1
        0, 3, 0x32, 0x10,     // literal 3 2 1 (two bytes, already even)
        0, 1,
    };
    kit::Bitmap b4;
    const std::vector<uint8_t> file4 = makeBmp(8, 1, 4, Colors4, rle4, 2);
    ASSERT_TRUE(kit::readBitmap(file4.data(), file4.size(), b4, &why)) << why;
    EXPECT_EQ(b4.indices, (std::vector<uint8_t>{1, 2, 1, 2, 1, 3, 2, 1}));
}

TEST(BitmapReader, RunsPastTheRowEndAreDropped) {
    // A run of 200 in a row of 4: four pixels are written and the other 196 are dropped, neither
    // carried into another row nor taken as an error.
    const std::vector<uint8_t> rle8 = {200, 1, 0, 1};
    const std::vector<uint8_t> file = makeBmp(4, 1, 8, Colors4, rle8, 1);
    kit::Bitmap bitmap;
    ASSERT_TRUE(kit::readBitmap(file.data(), file.size(), bitmap));
    EXPECT_EQ(bitmap.indices, (std::vector<uint8_t>{1, 1, 1, 1}));
}

// Tries each length from 0 to one byte short of the file, for a palette, a 24-bit and an RLE8
// picture. So the reader must also miss the final padding byte and the closing end-of-bitmap code.
TEST(BitmapReader, EveryTruncationIsRefused) {
    const std::vector<std::vector<uint8_t>> files = {
        makeBmp(3, 2, 8, Colors4, {0, 3, 1, 0, 1, 2, 3, 0}),
        makeBmp(5, 2, 24, {}, std::vector<uint8_t>(32, 7)),
        makeBmp(6, 1, 8, Colors4, {3, 1, 0, 3, 2, 3, 1, 0, 0, 1}, 1),
    };
    for (const std::vector<uint8_t>& file : files) {
        for (size_t size = 0; size < file.size(); ++size) {
            // A copy of just the cut length, so that reading past the cut leaves the buffer
            // instead of finding the rest of the file there.
            const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
            kit::Bitmap bitmap;
            std::string why;
            EXPECT_FALSE(kit::readBitmap(cut.data(), cut.size(), bitmap, &why)) << "cut at " << size;
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(BitmapReader, BadFieldsAreRefused) {
    const std::vector<uint8_t> good = makeBmp(3, 2, 8, Colors4, {0, 3, 1, 0, 1, 2, 3, 0});
    struct Case {
        const char* name;
        // Offset of the field in the file: the file header takes bytes 0 to 13 and the info header
        // starts at 14.
        size_t at;
        int bytes;
        uint32_t value;
    };
    // Sizes are signed: 0xFFFFFFFD is a width of -3, and 0xFFFFEFFF a height of -4097, a top-down
    // picture one row over the limit. The table of 200 colours keeps within 256 but needs 800
    // bytes, more than the file has.
    const Case cases[] = {
        {"tag", 0, 2, 0x4142},
        {"pixel offset past the end", 10, 4, 0xFFFFFFF0u},
        {"pixel offset inside the header", 10, 4, 20},
        {"info header size", 14, 4, 20},
        {"info header larger than the file", 14, 4, 4000},
        {"zero width", 18, 4, 0},
        {"negative width", 18, 4, 0xFFFFFFFDu},
        {"width over 4096", 18, 4, 4097},
        {"zero height", 22, 4, 0},
        {"height over 4096", 22, 4, 0xFFFFEFFFu},
        {"planes", 26, 2, 2},
        {"bits per pixel 16", 28, 2, 16},
        {"bits per pixel 0", 28, 2, 0},
        {"bit fields", 30, 4, 3},
        {"RLE4 on 8 bits", 30, 4, 2},
        {"colour table over 256", 46, 4, 257},
        {"colour table past the end", 46, 4, 200},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so exactly one field is wrong at a time and a refusal can be
        // put down to it.
        std::vector<uint8_t> file = good;
        if (c.bytes == 2)
            put16(file, c.at, c.value);
        else
            put32(file, c.at, c.value);
        kit::Bitmap bitmap;
        std::string why;
        EXPECT_FALSE(kit::readBitmap(file.data(), file.size(), bitmap, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(BitmapReader, CompressedPicturesCannotClaimHugeSizes) {
    // 16384 x 16384 in a few bytes of RLE8: refused before any buffer is made.
    std::vector<uint8_t> file = makeBmp(16384, 16384, 8, Colors4, {0, 1}, 1);
    kit::Bitmap bitmap;
    EXPECT_FALSE(kit::readBitmap(file.data(), file.size(), bitmap));
    // A few bytes of RLE8 claiming a size: what is taken is at most 2^21 pixels, so no sheet costs
    // more than a few tens of megabytes with its surface.
    const struct {
        int width, height;
        bool taken;
    } sizes[] = {{640, 480, true}, {2048, 1024, true}, {4096, 512, true}, {2048, 1025, false},
                 {4097, 1, false}, {1, 4097, false}, {4096, 4096, false}, {4096, 8192, false}};
    // The data is just an end-of-bitmap code, so the claimed size alone decides. 2048 x 1024 and
    // 4096 x 512 are both exactly 2^21 = 2097152 pixels and pass; 2048 x 1025 is 2048 over. 4097 x
    // 1 is tiny but breaks the limit of 4096 a side.
    for (const auto& size : sizes) {
        file = makeBmp(size.width, size.height, 8, Colors4, {0, 1}, 1);
        EXPECT_EQ(kit::readBitmap(file.data(), file.size(), bitmap), size.taken) << size.width << " x " << size.height;
    }
    // A top-down compressed picture does not exist.
    file = makeBmp(4, -1, 8, Colors4, {4, 1, 0, 1}, 1);
    EXPECT_FALSE(kit::readBitmap(file.data(), file.size(), bitmap));
}

TEST(BitmapReader, LoadsAResourceBeforeAFile) {
    const std::vector<uint8_t> file = makeBmp(1, 1, 8, Colors4, {2, 0, 0, 0});
    const std::vector<uint8_t> resource = makeBmp(1, 1, 8, Colors4, {3, 0, 0, 0});
    kittest::TempFile onDisk("kit_resource_test.bmp", file);
    kit::Bitmap bitmap;
    ASSERT_TRUE(kit::loadBitmap(onDisk.name.c_str(), bitmap));
    EXPECT_EQ(bitmap.indices[0], 2);
    // Registered under the file's own name while the file is still there, so index 3 can only come
    // from the resource and shows that it is looked up first.
    kit::registerResource(onDisk.name.c_str(), resource.data(), resource.size());
    ASSERT_TRUE(kit::loadBitmap(onDisk.name.c_str(), bitmap));
    EXPECT_EQ(bitmap.indices[0], 3);
    // Registered resources are shared by the whole program; left in place, they would be found by
    // later tests.
    kit::clearResources();
    EXPECT_FALSE(kit::loadBitmap("kit_no_such_file.bmp", bitmap));
}

// A named pipe in place of a data file made every reader wait for a writer forever.
TEST(Resources, OnlyRegularFilesAreOpened) {
    for (testsupport::NotAFile kind : {testsupport::NotAFile::Pipe, testsupport::NotAFile::Folder}) {
        // A new folder for each kind, so the second kind does not meet the first one under the
        // same name.
        testsupport::ScratchFolder scratch;
        const std::string path = (scratch.path() / "Hero.BMP").string();
        ASSERT_TRUE(testsupport::putInPlace(path, kind));
        testsupport::HangGuard guard;
        std::vector<uint8_t> bytes;
        kit::Bitmap bitmap;
        EXPECT_EQ(kit::openRegularFile(path.c_str()), nullptr) << testsupport::nameOf(kind);
        EXPECT_FALSE(kit::readWholeFile(path, bytes)) << testsupport::nameOf(kind);
        EXPECT_FALSE(kit::loadBitmap(path.c_str(), bitmap)) << testsupport::nameOf(kind);
    }
    kittest::TempFile file("kit_regular_file.bin", std::vector<uint8_t>(3, 7));
    std::FILE* opened = kit::openRegularFile(file.name.c_str());
    ASSERT_NE(opened, nullptr);
    uint8_t bytes[4] = {};
    // Four bytes are asked for and three arrive, so the file is open at its start and nothing
    // follows its content.
    EXPECT_EQ(std::fread(bytes, 1, 4, opened), 3u);
    std::fclose(opened);
}

TEST(Resources, WholeFileReadsRefuseWhatTheyCannotHold) {
    kittest::TempFile file("kit_whole_file.bin", std::vector<uint8_t>(100, 9));
    std::vector<uint8_t> bytes;
    // The limit is inclusive: 100 bytes fit a limit of 100, and 99 refuses them.
    EXPECT_TRUE(kit::readWholeFile(file.name, bytes, 100));
    EXPECT_EQ(bytes.size(), 100u);
    EXPECT_FALSE(kit::readWholeFile(file.name, bytes, 99)) << "larger than allowed";
    EXPECT_EQ(bytes.size(), 100u) << "a refused read leaves the buffer alone";
    EXPECT_FALSE(kit::readWholeFile(".", bytes)) << "a folder";
    EXPECT_FALSE(kit::readWholeFile("kit_no_such_file.bin", bytes));
    const uint8_t resource[3] = {1, 2, 3};
    kit::registerResource("KIT_TEST_RESOURCE", resource, 3);
    // The limit holds for resources as well as files: 3 bytes against 2.
    EXPECT_FALSE(kit::readResourceOrFile("KIT_TEST_RESOURCE", bytes, 2));
    EXPECT_TRUE(kit::readResourceOrFile("KIT_TEST_RESOURCE", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    kit::clearResources();
    EXPECT_EQ(kit::findResource("KIT_TEST_RESOURCE"), nullptr);
}

// A 32 x 32 icon with 16 colours: colour index = column / 2, the left half transparent by its mask.
std::vector<uint8_t> makeIcon4() {
    const int side = 32;
    // Colour rows take 32 x 4 bits = 16 bytes and mask rows 32 x 1 bit = 4 bytes. Both are
    // multiples of 4 already, so no row needs filling.
    const size_t xorStride = 16, andStride = 4;
    // Info header 40, palette 64, colours 512 and mask 128 make 744 bytes; with the 6 of the file
    // header and the 16 of the directory entry the icon has 766.
    const size_t imageSize = 40 + 16 * 4 + xorStride * side + andStride * side;
    std::vector<uint8_t> out(6 + 16 + imageSize, 0);
    put16(out, 2, 1);
    put16(out, 4, 1);
    out[6] = side;
    out[7] = side;
    out[8] = 16;
    put16(out, 10, 1);
    put16(out, 12, 4);
    put32(out, 14, static_cast<uint32_t>(imageSize));
    // The image starts right after the file header and its one directory entry: 6 + 16 = 22.
    put32(out, 18, 22);
    const size_t h = 22;
    put32(out, h, 40);
    put32(out, h + 4, side);
    // An icon's info header counts the colour rows and the mask rows together, so the height is 64
    // for a picture 32 high.
    put32(out, h + 8, side * 2);
    put16(out, h + 12, 1);
    put16(out, h + 14, 4);
    for (int i = 0; i < 16; ++i) out[h + 40 + i * 4 + 2] = static_cast<uint8_t>(i * 16);  // red = 16 i
    const size_t pixels = h + 40 + 64;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; x += 2) {
            // x is even here, so a and b are equal and both pixels of the byte get one index:
            // columns 20 and 21 give 0xAA. All rows are alike, so this icon does not show in which
            // order rows are read.
            const uint8_t a = static_cast<uint8_t>(x / 2), b = static_cast<uint8_t>((x + 1) / 2);
            out[pixels + static_cast<size_t>(y) * xorStride + x / 2] = static_cast<uint8_t>((a << 4) | b);
        }
    const size_t mask = pixels + xorStride * side;
    for (int y = 0; y < side; ++y) {
        // A set mask bit means transparent; two bytes of ones cover columns 0 to 15.
        out[mask + static_cast<size_t>(y) * andStride] = 0xFF;
        out[mask + static_cast<size_t>(y) * andStride + 1] = 0xFF;
    }
    return out;
}

TEST(IconReader, ReadsAFourBitIconWithItsMask) {
    const std::vector<uint8_t> icon = makeIcon4();
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string why;
    ASSERT_TRUE(kit::readIcon(icon.data(), icon.size(), width, height, rgba, &why)) << why;
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    ASSERT_EQ(rgba.size(), 32u * 32u * 4u);
    EXPECT_EQ(rgba[3], 0) << "left half masked out";
    // Row 5, column 20, four bytes a pixel. Its index is 20 / 2 = 10, whose red is 10 x 16 = 160,
    // and its mask bit is clear, so alpha is 255.
    const size_t right = (5u * 32u + 20u) * 4u;
    EXPECT_EQ(rgba[right], 10 * 16);
    EXPECT_EQ(rgba[right + 3], 255);
}

TEST(IconReader, DamagedIconsAreRefused) {
    const std::vector<uint8_t> good = makeIcon4();
    // The cuts fall in different parts: nothing at all, inside the 6-byte file header, inside the
    // directory entry that ends at 22, inside the info header that ends at 62, and one byte short
    // of the full mask.
    for (size_t size : {size_t{0}, size_t{5}, size_t{21}, size_t{60}, good.size() - 1}) {
        int w, h;
        std::vector<uint8_t> rgba;
        EXPECT_FALSE(kit::readIcon(good.data(), size, w, h, rgba)) << "cut at " << size;
    }
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    // The offset 0xFFFFFF00 plus the size of 744 wraps to 488 in 32 bits, which lies inside the
    // file, so a check that adds the two in 32 bits would let it pass.
    const Case cases[] = {{"type", 2, 2}, {"no images", 4, 0}, {"offset", 18, 0xFFFFFF00u}, {"size", 14, 0xFFFFFFu},
                          {"bits", 22 + 14, 5}};
    for (const Case& c : cases) {
        std::vector<uint8_t> icon = good;
        // These three fields are two bytes wide. Writing four at offset 2 would also clear the
        // image count at 4, and the case would no longer test the type alone.
        if (c.at == 2 || c.at == 4 || c.at == 22 + 14)
            put16(icon, c.at, c.value);
        else
            put32(icon, c.at, c.value);
        int w, h;
        std::vector<uint8_t> rgba;
        EXPECT_FALSE(kit::readIcon(icon.data(), icon.size(), w, h, rgba)) << c.name;
    }
}

}  // namespace
