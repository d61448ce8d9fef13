// kit/cover_mask.h -- the pixels of a view that the sprites drawn in front have covered, for a crowd
// sorted front to back: a sprite with every pixel covered is hidden, and its draw may be left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CoverMask {
public:
    // Every pixel of a width x height view uncovered; keeps its memory from one view to the next.
    void reset(int width, int height);

    // Covers the pixels of a frame at (x, y) of the view, clipped to it: rows holds frameHeight masks,
    // bit c for column c (frames at most 64 pixels wide). Answers whether any of them was uncovered.
    bool cover(const uint64_t* rows, int frameHeight, int64_t x, int64_t y);

private:
    int width_ = 0;
    int height_ = 0;
    // A column of 64 pixels at a time, its rows one after another, so that a frame's rows are
    // consecutive words (and the loop over them vector code). One more column than the view's is
    // always covered, so a frame's mask spread over two columns never needs a check at the right
    // edge; the bits past the width are covered too.
    std::vector<uint64_t> bits_;
};
