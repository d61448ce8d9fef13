// tests/kit/cover_mask_test.cpp -- the covered pixels of a view against a plain grid of them, for
// frames at every kind of place: inside, across the 64-pixel columns, cut by each edge, off the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kit/cover_mask.h"

namespace {

// One bool a pixel: what CoverMask must answer and keep.
struct PlainCover {
    PlainCover(int w, int h) : width(w), height(h), covered(static_cast<size_t>(w) * h, false) {}
    bool cover(const std::vector<uint64_t>& rows, int frameWidth, int64_t x, int64_t y) {
        bool fresh = false;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            for (int c = 0; c < frameWidth; ++c) {
                const int64_t px = x + c, py = y + r;
                if (!((rows[static_cast<size_t>(r)] >> c) & 1) || px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const size_t at = static_cast<size_t>(py * width + px);
                fresh = fresh || !covered[at];
                covered[at] = true;
            }
        }
        return fresh;
    }
    int width;
    int height;
    std::vector<bool> covered;
};

TEST(CoverMask, AnswersAsAPlainGridOfPixels) {
    struct View {
        int width, height;
    };
    // A width of whole columns, one with a part column, and one narrower than a column.
    for (const View view : {View{128, 40}, View{100, 30}, View{40, 20}}) {
        std::mt19937 random(static_cast<uint32_t>(view.width));
        for (int frameWidth : {64, 48, 16, 1}) {
            CoverMask mask;
            mask.reset(view.width, view.height);
            PlainCover plain(view.width, view.height);
            for (int i = 0; i < 300; ++i) {
                const int frameHeight = 1 + static_cast<int>(random() % 20);
                std::vector<uint64_t> rows(static_cast<size_t>(frameHeight));
                const uint64_t width = frameWidth == 64 ? ~uint64_t{0} : (uint64_t{1} << frameWidth) - 1;
                // Sparse frames, so that the view fills slowly and both answers come up.
                auto draw = [&random] { return uint64_t{random()} << 32 | random(); };
                for (uint64_t& row : rows) row = draw() & draw() & width;
                const int64_t x = static_cast<int64_t>(random() % static_cast<uint32_t>(view.width + 2 * 70)) - 70;
                const int64_t y = static_cast<int64_t>(random() % static_cast<uint32_t>(view.height + 40)) - 20;
                ASSERT_EQ(mask.cover(rows.data(), frameHeight, x, y), plain.cover(rows, frameWidth, x, y))
                    << view.width << " x " << view.height << ", " << frameWidth << "-pixel frame " << i << " at " << x
                    << ", " << y;
            }
            // Every pixel is covered now or not: a one-pixel frame on each asks.
            const uint64_t one = 1;
            for (int py = 0; py < view.height; ++py)
                for (int px = 0; px < view.width; ++px)
                    ASSERT_EQ(mask.cover(&one, 1, px, py), !plain.covered[static_cast<size_t>(py * view.width + px)])
                        << "pixel " << px << ", " << py;
        }
    }
}

TEST(CoverMask, StartsEachViewUncovered) {
    CoverMask mask;
    const uint64_t all = ~uint64_t{0};
    mask.reset(100, 10);
    EXPECT_TRUE(mask.cover(&all, 1, 36, 3));
    EXPECT_FALSE(mask.cover(&all, 1, 36, 3));
    EXPECT_FALSE(mask.cover(&all, 1, 100, 3)) << "right of the view";
    EXPECT_FALSE(mask.cover(&all, 1, -64, 3)) << "left of the view";
    mask.reset(100, 10);
    EXPECT_TRUE(mask.cover(&all, 1, 36, 3));
}

}  // namespace
