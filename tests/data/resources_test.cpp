// tests/data/resources_test.cpp -- the built-in SPLASH and APPICON decode and match their files.
#include <gtest/gtest.h>

#include "data_files.h"
#include "kit/bitmap.h"
#include "kit/resources.h"
#include "app/builtin_resources.h"

namespace {

// Checks the built-in pictures in two ways: byte for byte against the files on disk, and by
// decoding them with the kit and looking at header fields and pixels. The resources are state
// shared by the whole process, so the fixture clears and registers them before each test and
// clears them again afterwards. Header sizes are asserted before fixed offsets are read, and
// picture sizes before pixels are.
class BuiltinResources : public testing::Test {
protected:
    void SetUp() override {
        kit::clearResources();
        registerBuiltinResources();
    }
    void TearDown() override { kit::clearResources(); }
};

TEST_F(BuiltinResources, AreTheFilesTheBuildWrote) {
    for (auto [name, file] : {std::pair{"SPLASH", "SPLASH.bmp"}, std::pair{"APPICON", "APPICON.ico"}}) {
        const std::vector<uint8_t>* resource = kit::findResource(name);
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(resource, nullptr) << name;
        EXPECT_EQ(*resource, datatest::fileBytes(file)) << name;
    }
}

TEST_F(BuiltinResources, SplashIsAnRle8TitlePicture) {
    const std::vector<uint8_t>& bytes = *kit::findResource("SPLASH");
    // 14 bytes of file header and 40 of info header, which cover the offsets read below.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(datatest::le16(bytes, 28), 8);  // bits per pixel
    EXPECT_EQ(datatest::le32(bytes, 30), 1u);  // BI_RLE8
    kit::Bitmap splash;
    std::string why;
    ASSERT_TRUE(kit::readBitmap(bytes.data(), bytes.size(), splash, &why)) << why;
    ASSERT_EQ(splash.width, 640);
    ASSERT_EQ(splash.height, 480);
    ASSERT_EQ(splash.colors.size(), 256u);

    // A one-pixel blue border round a black picture with blue lettering.
    auto isBlue = [&](int x, int y) {
        uint8_t r, g, b;
        splash.colorAt(x, y, r, g, b);
        // Blue must clearly lead red: (40, 90, 200) passes, while white fails because 255 is not
        // above 255 + 32.
        return b > 96 && b > r + 32 && b > g;
    };
    auto isBlack = [&](int x, int y) {
        uint8_t r, g, b;
        splash.colorAt(x, y, r, g, b);
        return r + g + b == 0;
    };
    for (int x = 0; x < 640; x += 13) EXPECT_TRUE(isBlue(x, 0) && isBlue(x, 479)) << x;
    for (int y = 0; y < 480; y += 13) EXPECT_TRUE(isBlue(0, y) && isBlue(639, y)) << y;
    // Black just inside two opposite corners shows that the border is one pixel thick there.
    EXPECT_TRUE(isBlack(1, 1) && isBlack(638, 478));
    int blue = 0, other = 0;
    for (int y = 1; y < 479; ++y)
        for (int x = 1; x < 639; ++x) {
            if (isBlack(x, y)) continue;
            (isBlue(x, y) ? blue : other)++;
        }
    EXPECT_GT(blue, 10000) << "the lettering";
    // The limit grows with the lettering: 10001 blue pixels allow at most 2499 of other colours.
    EXPECT_LT(other, blue / 4) << "lettering that is not blue";
}

TEST_F(BuiltinResources, IconIsA16Colour32x32WithItsMask) {
    const std::vector<uint8_t>& bytes = *kit::findResource("APPICON");
    // A 6-byte icon header, one 16-byte directory entry and the 40-byte image header.
    ASSERT_GE(bytes.size(), 22u + 40u);
    EXPECT_EQ(datatest::le16(bytes, 4), 1);  // one image
    EXPECT_EQ(bytes[6], 32);
    EXPECT_EQ(bytes[7], 32);
    EXPECT_EQ(bytes[8], 16);                   // colours
    EXPECT_EQ(datatest::le16(bytes, 12), 4);   // bits per pixel in the directory
    const uint32_t offset = datatest::le32(bytes, 18);
    EXPECT_EQ(datatest::le16(bytes, offset + 14), 4);  // and in the image's own header
    // The height field counts both parts, 32 rows of colour and 32 of mask.
    EXPECT_EQ(datatest::le32(bytes, offset + 8), 64u);  // XOR image and AND mask

    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string why;
    ASSERT_TRUE(kit::readIcon(bytes.data(), bytes.size(), width, height, rgba, &why)) << why;
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 32);
    // Four bytes per pixel with alpha last: (15, 3) reads byte (3 * 32 + 15) * 4 + 3 = 447.
    auto alpha = [&](int x, int y) { return rgba[size_t(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << "the corners are masked out";
    EXPECT_EQ(alpha(31, 0), 0);
    EXPECT_NE(alpha(15, 3), 0) << "the ring is drawn";
}

}  // namespace
