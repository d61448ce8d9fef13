// kit/cover_mask.cpp -- a bit per pixel of the view, set once a sprite in front has painted it.
#include "kit/cover_mask.h"

#include <algorithm>

void CoverMask::reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const size_t columns = (static_cast<size_t>(width_) + 63) / 64;
    const size_t rows = static_cast<size_t>(height_);
    bits_.assign((columns + 1) * rows, 0);
    const int tail = width_ % 64;
    uint64_t* const last = bits_.data() + columns * rows;
    if (tail != 0) std::fill_n(last - rows, rows, ~uint64_t{0} << tail);
    std::fill_n(last, rows, ~uint64_t{0});
}

bool CoverMask::cover(const uint64_t* rows, int frameHeight, int64_t x, int64_t y) {
    if (rows == nullptr || x >= width_ || x <= -64 || y >= height_ || y + frameHeight <= 0) return false;
    const int first = static_cast<int>(std::max<int64_t>(0, -y));
    const int end = static_cast<int>(std::min<int64_t>(frameHeight, height_ - y));
    // A frame left of the view keeps only its columns from -x on; one on it starts in column x / 64.
    const int drop = x < 0 ? static_cast<int>(-x) : 0;
    const int64_t column = x < 0 ? 0 : x;
    const int shift = static_cast<int>(column % 64);
    const size_t at = static_cast<size_t>(column / 64) * static_cast<size_t>(height_) + static_cast<size_t>(y + first);
    uint64_t* __restrict low = &bits_[at];
    uint64_t* __restrict high = low + height_;
    const uint64_t* __restrict mask = rows + first;
    const int count = end - first;
    uint64_t fresh = 0;
    if (shift == 0) {
        for (int r = 0; r < count; ++r) {
            const uint64_t m = mask[r] >> drop;
            fresh |= m & ~low[r];
            low[r] |= m;
        }
    } else {
        for (int r = 0; r < count; ++r) {
            const uint64_t m = mask[r] >> drop;
            const uint64_t l = m << shift;
            const uint64_t h = m >> (64 - shift);
            fresh |= (l & ~low[r]) | (h & ~high[r]);
            low[r] |= l;
            high[r] |= h;
        }
    }
    return fresh != 0;
}
