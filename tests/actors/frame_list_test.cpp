// tests/actors/frame_list_test.cpp -- frame lists keep every frame in order, inline or on the heap.
#include <gtest/gtest.h>

#include <vector>

#include "actors/frame_list.h"

namespace {

TEST(FrameListTest, KeepsEveryFrameAcrossTheMoveToTheHeap) {
    // Around the inline capacity and each doubling, where a list changes its storage.
    for (int count : {0, 1, 5, 6, 7, 8, 9, 15, 16, 17, 33, 100}) {
        FrameList list;
        std::vector<uint16_t> expected;
        for (int i = 0; i < count; ++i) {
            const uint16_t frame = static_cast<uint16_t>(i * 7 + 3);
            list.push_back(frame);
            expected.push_back(frame);
            ASSERT_TRUE(list == expected) << "after " << i + 1 << " of " << count;
        }
        EXPECT_EQ(list.size(), static_cast<size_t>(count));
        EXPECT_EQ(list.empty(), count == 0);
    }
}

}  // namespace
