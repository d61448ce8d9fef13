// tests/map/map_format_test.cpp -- cell values and record offsets decode to the blocks and records they name.
#include <gtest/gtest.h>

#include "map/map_format.h"
#include "map_fixtures.h"

using namespace maptest;

namespace {

struct CellCase {
    int16_t value;
    bool animated;
    int32_t index;  // the block, or the animation record counted from the end of "ANDT"
};

const CellCase cells[] = {
    {0, false, 0},
    {32, false, 1},
    {32736, false, 1023},  // the last block a cell can show
    {-16, true, 0},        // the record in the last 16 bytes
    {-32, true, 1},
    {-32768, true, 2047},
};

}  // namespace

TEST(MapFormat, CellValuesNameTheirBlockOrRecord) {
    for (const CellCase& c : cells) {
        EXPECT_EQ(isAnimatedCell(c.value), c.animated) << c.value;
        if (c.animated) {
            EXPECT_EQ(animationOfCell(c.value), c.index) << c.value;
            EXPECT_EQ(cellOfAnimation(c.index), c.value) << c.value;
        } else {
            EXPECT_EQ(blockOfReference(c.value), c.index) << c.value;
            EXPECT_EQ(blockReference(c.index), c.value) << c.value;
        }
    }
    EXPECT_FALSE(isBlockReference(33));
    EXPECT_FALSE(isBlockReference(-32));
}

TEST(MapFormat, AnimatedCellsReachTheRecordsTheWriterPutsAtTheirOffsets) {
    // Three animations of one frame each, on blocks 1 to 3 (flags 1 to 3), read back cell by cell.
    CMapWriter w = gradientMap(4, 4, 4);
    for (int a = 0; a < 3; ++a) {
        w.addAnimation(MapAnimation{AnimNone, 0, {1 + a}, 0});
        w.setAnimation(a, 0, a);
    }
    std::vector<uint8_t> body = w.animationBody();
    EXPECT_EQ(body[animRecordAt(body.size(), 3)], AnimEndMarker);
    EXPECT_EQ(animRecordAt(body.size(), 0), body.size() - 16);
    TestScreen s(16);
    CTileMap map;
    ASSERT_EQ(loadBytes(map, s.screen, w.bytes()), 0) << map.failureReason();
    for (int a = 0; a < 3; ++a) EXPECT_EQ(map.blockAt(a, 0).flags, 1 + a) << a;
}
