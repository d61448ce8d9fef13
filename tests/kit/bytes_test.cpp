// tests/kit/bytes_test.cpp -- the byte-order readers keep high bytes unsigned and signed fields in two's complement.
#include <gtest/gtest.h>

#include "kit/bytes.h"

TEST(Bytes, ReadsEachOrderWithTheHighBitsSet) {
    const uint8_t p[4] = {0x80, 0xFF, 0x01, 0xF0};
    EXPECT_EQ(kit::le16(p), 0xFF80u);
    EXPECT_EQ(kit::be16(p), 0x80FFu);
    EXPECT_EQ(kit::le32(p), 0xF001FF80u);
    EXPECT_EQ(kit::be32(p), 0x80FF01F0u);
    EXPECT_EQ(kit::leInt16(p), -128);
    const uint8_t minus16[4] = {0xF0, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(kit::leInt32(minus16), -16);
}
