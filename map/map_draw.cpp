// map/map_draw.cpp -- the background and foreground layer draws: one clipped block blit per visible cell
// (the background's interior a row of cells at a time), and whether the background layer covers the whole view.
#include <algorithm>

#include "kit/surface.h"
#include "map/map_format.h"
#include "map/tile_map.h"

int CTileMap::drawBackground(Surface& target) { return drawLayer(target, 0); }

bool CTileMap::coversView(const Surface& target) const {
    // Every pixel of the target is one of the view's, and every cell the view shows is one of the
    // map's; each block has a background graphic, drawn opaque.
    return !blocks_.empty() && viewX_ == 0 && viewY_ == 0 && viewWidth_ == target.width() &&
           viewHeight_ == target.height() && widthInPixels() >= viewWidth_ && heightInPixels() >= viewHeight_;
}

int CTileMap::drawForeground(Surface& target, int layer) {
    // Only three foreground graphics exist; any other layer has nothing to show.
    if (layer < 0 || layer > 2) return 0;
    return drawLayer(target, layer + 1);
}

// which: 0 the background, 1 to 3 foreground1 to foreground3.
int CTileMap::drawLayer(Surface& target, int which) {
    const int32_t bw = blockWidth32_, bh = blockHeight32_;
    const int32_t ox = scrollX_ % bw, oy = scrollY_ % bh;
    const int32_t c0 = scrollX_ / bw, r0 = scrollY_ / bh;
    const int32_t rightEdge = viewX_ + viewWidth_, bottomEdge = viewY_ + viewHeight_;

    // The last column is the first one from 1 on that reaches within a block of the right edge.
    int32_t lastColumn = 1;
    while (viewX_ - ox + lastColumn * bw < rightEdge - bw) ++lastColumn;
    int32_t lastRow = 1;
    while (viewY_ - oy + lastRow * bh < bottomEdge - bh) ++lastRow;

    const bool keyed = which != 0;
    const int32_t width = mapWidth_;

    // Destination and source range of column k (row j alike).
    auto columnX = [&](int32_t k) { return k == 0 ? viewX_ : viewX_ - ox + k * bw; };
    auto rowY = [&](int32_t j) { return j == 0 ? viewY_ : viewY_ - oy + j * bh; };

    auto sourceOf = [&](int32_t k, int32_t j) -> Surface* {
        int32_t v = cells_[size_t(r0 + j) * width + (c0 + k)];
        const BlockRecord& block = !isAnimatedCell(v) ? blocks_[blockOfReference(v)]
                                                      : blocks_[frameList_[animations_[animationOfCell(v)].current]];
        return which == 0   ? block.background
               : which == 1 ? block.foreground1
               : which == 2 ? block.foreground2
                            : block.foreground3;
    };
    auto blit = [&](int32_t k, int32_t j) -> KitResult {
        Surface* source = sourceOf(k, j);
        if (!source) return KitOk;
        int32_t x = columnX(k), y = rowY(j);
        Rect r;
        r.left = k == 0 ? ox : 0;
        r.right = k == lastColumn ? rightEdge - x : bw;
        r.top = j == 0 ? oy : 0;
        r.bottom = j == lastRow ? bottomEdge - y : bh;
        const KitResult result = target.blitFast(x, y, *source, r, keyed);
        if (result != KitOk) ++missedBlits_;
        return result;
    };
    missedBlits_ = 0;
    const Rect whole{0, 0, bw, bh};

    // The border first, clockwise from the top-left corner; its failures are not counted.
    blit(0, 0);
    for (int32_t j = 1; j <= lastRow; ++j) blit(0, j);
    for (int32_t k = 1; k <= lastColumn; ++k) blit(k, lastRow);
    for (int32_t j = lastRow - 1; j >= 0; --j) blit(lastColumn, j);
    for (int32_t k = lastColumn - 1; k >= 1; --k) blit(k, 0);

    // The background's interior goes to the kit as one grid of block surfaces when it takes it; else
    // a piece of a row at a time, and a piece the kit does not take (a lost surface, a back end
    // without the row copy) cell by cell, as before.
    const int32_t columns = lastColumn - 1, rows = lastRow - 1;
    if (!keyed && columns > 0 && rows > 0 && size_t(columns) * size_t(rows) <= gridCells_.size()) {
        uint16_t* out = gridCells_.data();
        for (int32_t j = 1; j < lastRow; ++j) {
            const int16_t* row = cells_ + size_t(r0 + j) * width + c0;
            for (int32_t k = 1; k < lastColumn; ++k) {
                const int32_t v = row[k];
                const int32_t block =
                    !isAnimatedCell(v) ? blockOfReference(v) : frameList_[animations_[animationOfCell(v)].current];
                *out++ = backgroundGraphics_[size_t(block)];
            }
        }
        if (blockSet_.blitGrid(target, columnX(1), rowY(1), gridCells_.data(), columns, rows, whole) == KitOk) return 0;
    }
    if (keyed) {
        // A foreground's interior, cell by cell: the cells that show nothing in this layer (0, or a
        // block without its graphic) are passed over here, in the loop, rather than in a call of the
        // blit above for each (the 1000-wanderer frame's layers: 43.7 -> 35.0 us natively at 32
        // bits, the draw in Chromium 74 -> 68 us).
        for (int32_t j = 1; j < lastRow; ++j) {
            const int16_t* row = cells_ + size_t(r0 + j) * width + c0;
            for (int32_t k = 1; k < lastColumn; ++k) {
                if (row[k] == 0) continue;
                Surface* source = sourceOf(k, j);
                if (!source) continue;
                if (target.blitFast(columnX(k), rowY(j), *source, whole, true) != KitOk) {
                    ++missedBlits_;
                    return -1;
                }
            }
        }
        return 0;
    }
    constexpr int32_t PieceCells = 64;
    Surface* sources[PieceCells];
    for (int32_t j = 1; j < lastRow; ++j) {
        for (int32_t k = 1; k < lastColumn;) {
            const int32_t count = std::min(PieceCells, lastColumn - k);
            for (int32_t i = 0; i < count; ++i) sources[i] = sourceOf(k + i, j);
            if (count > 0 && target.blitRow(columnX(k), rowY(j), sources, count, whole) == KitOk) {
                k += count;
                continue;
            }
            const int32_t end = count > 0 ? k + count : k + 1;
            for (; k < end; ++k)
                if (blit(k, j) != KitOk) return -1;
        }
    }
    return 0;
}
