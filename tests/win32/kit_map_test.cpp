// tests/win32/kit_map_test.cpp -- a map fixture loaded and drawn through DirectDraw surfaces: every
// graphics depth converts to the display's format, and the foreground key stays transparent.
#include <gtest/gtest.h>

#include "map/map_writer.h"
#include "map/tile_map.h"
#include "test_window.h"

using testwin::expectedPixel;
using testwin::pixelAt;

namespace {

// Top bits a graphic of that depth keeps of each 8-bit component.
struct DepthCase {
    int depth;
    uint8_t redKeep, greenKeep, blueKeep;
};

// Depth 15 keeps five bits of each component and depth 16 a sixth bit of green, so green 0x5D
// counts as 0x58 or 0x5C. Depth 8 keeps all bits because the colours stand in full in the palette.
const DepthCase depthCases[] = {
    {8, 0xFF, 0xFF, 0xFF}, {15, 0xF8, 0xF8, 0xF8}, {16, 0xF8, 0xFC, 0xF8}, {24, 0xFF, 0xFF, 0xFF}, {32, 0xFF, 0xFF, 0xFF},
};

const MapRgb floorColour = {0x9F, 0x5D, 0x2B};
const MapRgb wallColour = {0x13, 0xE7, 0x71};
const MapRgb roofColour = {0xFF, 0x22, 0x88};

// 4 x 4 cells: block 0 floor everywhere, block 1 (cell (2, 1)) a wall with a roof whose left half
// is black, the key colour.
std::string writeFixture(int depth) {
    CMapWriter writer;
    writer.header.blockDepth = depth;
    writer.resize(4, 4);
    // At depth 8 a pixel is a palette index, so the three colours need entries. Black takes index
    // 0, the value the test sets as colour key.
    if (depth == 8) {
        writer.setColor(0, MapRgb{0, 0, 0});
        writer.setColor(1, floorColour);
        writer.setColor(2, wallColour);
        writer.setColor(3, roofColour);
    }
    // The inner lambda captures c by value because it outlives the call of colour that made it.
    auto colour = [](MapRgb c) { return [c](int, int) { return c; }; };
    int floor = writer.addGraphic(colour(floorColour));
    int wall = writer.addGraphic(colour(wallColour));
    int roof = writer.addGraphic([](int x, int) { return x < 8 ? MapRgb{0, 0, 0} : roofColour; });
    writer.addBlock(MapBlock{floor, 0, 0, 0, 0});
    writer.addBlock(MapBlock{wall, roof, 0, 0, 1});
    writer.setBlock(2, 1, 1);
    // The depth in the name keeps the parameter cases from overwriting each other's file.
    std::string name = "kit_test_depth" + std::to_string(depth) + ".fmp";
    EXPECT_TRUE(writer.writeFile(name));
    return name;
}

class DirectDrawMap : public ::testing::TestWithParam<DepthCase> {
protected:
    void SetUp() override {
        if (screen.pixelFormat().isPalettised()) GTEST_SKIP() << "needs a display of 16 or 32 bits";
    }

    Screen& screen = testwin::screen();

    // Cuts the colour to what the graphic could store before placing it in the display's channels.
    // Wall green 0xE7 at depth 15 becomes 0xE0, which gives 0x38 in a 6-bit channel, where the
    // uncut value would give 0x39.
    uint32_t expected(MapRgb c) const {
        const DepthCase& d = GetParam();
        return expectedPixel(screen.pixelFormat(), c.red & d.redKeep, c.green & d.greenKeep, c.blue & d.blueKeep);
    }
};

TEST_P(DirectDrawMap, LayersShowTheGraphicsInTheDisplayFormat) {
    std::string name = writeFixture(GetParam().depth);
    CTileMap map;
    map.setColorKey(0);
    ASSERT_EQ(map.load(screen, name.c_str(), 0, 0, 640, 480), 0) << "status " << map.status();
    Surface& back = screen.backBuffer();
    back.clear(0);
    ASSERT_EQ(map.drawBackground(back), 0);
    EXPECT_EQ(pixelAt(back, 8, 8), expected(floorColour));
    // With 16-pixel cells the 4 x 4 map ends at pixel 63, so this is its last corner.
    EXPECT_EQ(pixelAt(back, 63, 63), expected(floorColour));
    EXPECT_EQ(pixelAt(back, 32 + 3, 16 + 3), expected(wallColour));
    EXPECT_EQ(pixelAt(back, 32 + 12, 16 + 12), expected(wallColour));

    // The back buffer is not cleared in between: the roof goes over the drawn background, so its
    // key pixels must show the wall at offset 3 and its coloured half must cover offset 12.
    ASSERT_EQ(map.drawForeground(back, 0), 0);
    EXPECT_EQ(pixelAt(back, 32 + 3, 16 + 3), expected(wallColour)) << "key pixels leave the wall";
    EXPECT_EQ(pixelAt(back, 32 + 12, 16 + 12), expected(roofColour));
    EXPECT_EQ(pixelAt(back, 8, 8), expected(floorColour));
}

INSTANTIATE_TEST_SUITE_P(GraphicsDepths, DirectDrawMap, ::testing::ValuesIn(depthCases),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                             return "depth" + std::to_string(info.param.depth);
                         });

}  // namespace
