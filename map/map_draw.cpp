// map/map_draw.cpp -- the background and foreground layer draws: the background as one grid of block
// surfaces where the kit takes it, else (and the foregrounds) one clipped block blit per visible cell;
// and whether the background layer covers the whole view.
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

CTileMap::ViewCells& CTileMap::viewCellsFor(int32_t column, int32_t row, int32_t columns, int32_t rows) {
    ViewCells& kept = viewCells_;
    if (kept.column != column || kept.row != row || kept.columns != columns || kept.rows != rows) {
        kept.column = column;
        kept.row = row;
        kept.columns = columns;
        kept.rows = rows;
        kept.grid = false;
        kept.animatedInGrid.clear();
        for (int layer = 0; layer < 3; ++layer) {
            kept.foreground[layer] = false;
            kept.foregroundBorder[layer].clear();
            kept.foregroundCells[layer].clear();
        }
    }
    return kept;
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
        const BlockRecord& block = blocks_[blockShownBy(cells_[size_t(r0 + j) * width + (c0 + k)])];
        return which == 0   ? block.background
               : which == 1 ? block.foreground1
               : which == 2 ? block.foreground2
                            : block.foreground3;
    };
    auto blitFrom = [&](Surface* source, int32_t k, int32_t j) -> KitResult {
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
    auto blit = [&](int32_t k, int32_t j) -> KitResult {
        Surface* source = sourceOf(k, j);
        return source ? blitFrom(source, k, j) : KitOk;
    };
    // The border, clockwise from the top-left corner.
    auto eachBorderCell = [&](auto&& visit) {
        visit(0, 0);
        for (int32_t j = 1; j <= lastRow; ++j) visit(0, j);
        for (int32_t k = 1; k <= lastColumn; ++k) visit(k, lastRow);
        for (int32_t j = lastRow - 1; j >= 0; --j) visit(lastColumn, j);
        for (int32_t k = lastColumn - 1; k >= 1; --k) visit(k, 0);
    };
    missedBlits_ = 0;
    const Rect whole{0, 0, bw, bh};

    // The whole background goes to the kit as one grid of block surfaces, clipped to the view, when it
    // takes it; else the cells go one by one as below.
    const int32_t columns = lastColumn + 1, rows = lastRow + 1;
    if (!keyed && size_t(columns) * size_t(rows) <= gridCells_.size()) {
        ViewCells& kept = viewCellsFor(c0, r0, columns, rows);
        if (!kept.grid) {
            uint16_t* out = gridCells_.data();
            for (int32_t j = 0; j < rows; ++j) {
                const int16_t* row = cells_ + size_t(r0 + j) * width + c0;
                for (int32_t k = 0; k < columns; ++k) {
                    if (isAnimatedCell(row[k])) kept.animatedInGrid.push_back(uint32_t(out - gridCells_.data()));
                    *out++ = blocks_[blockShownBy(row[k])].backgroundGraphic;
                }
            }
            kept.grid = true;
        } else {
            for (const uint32_t at : kept.animatedInGrid) {
                const int32_t j = int32_t(at) / columns, k = int32_t(at) % columns;
                gridCells_[at] = blocks_[blockShownBy(cells_[size_t(r0 + j) * width + (c0 + k)])].backgroundGraphic;
            }
        }
        const Rect view{viewX_, viewY_, rightEdge, bottomEdge};
        if (blockSet_.blitGrid(target, viewX_ - ox, viewY_ - oy, gridCells_.data(), columns, rows, whole, view) == KitOk)
            return 0;
    }

    // A foreground: most cells show nothing of it, so the walk over the view's cells notes those that
    // may (a graphic, or an animation), and later draws of the same cells visit only those. The
    // border goes first, and its failures are not counted.
    if (keyed) {
        Surface* BlockRecord::*const field = which == 1   ? &BlockRecord::foreground1
                                           : which == 2 ? &BlockRecord::foreground2
                                                        : &BlockRecord::foreground3;
        const BlockRecord* records = blocks_.data();
        ViewCells& kept = viewCellsFor(c0, r0, columns, rows);
        std::vector<CellAt>& border = kept.foregroundBorder[which - 1];
        std::vector<CellAt>& shown = kept.foregroundCells[which - 1];
        auto sourceAt = [&](const CellAt& cell) {
            if (cell.source) return cell.source;
            return records[blockShownBy(cells_[size_t(r0 + cell.row) * width + (c0 + cell.column)])].*field;
        };
        if (!kept.foreground[which - 1]) {
            eachBorderCell([&](int32_t k, int32_t j) {
                const int16_t value = cells_[size_t(r0 + j) * width + (c0 + k)];
                if (isAnimatedCell(value))
                    border.push_back(CellAt{uint16_t(k), uint16_t(j), nullptr});
                else if (Surface* source = records[blockOfReference(value)].*field)
                    border.push_back(CellAt{uint16_t(k), uint16_t(j), source});
            });
            for (int32_t j = 1; j < lastRow; ++j) {
                const int16_t* row = cells_ + size_t(r0 + j) * width + c0;
                for (int32_t k = 1; k < lastColumn; ++k) {
                    if (row[k] == 0) continue;
                    if (isAnimatedCell(row[k]))
                        shown.push_back(CellAt{uint16_t(k), uint16_t(j), nullptr});
                    else if (Surface* source = records[blockOfReference(row[k])].*field)
                        shown.push_back(CellAt{uint16_t(k), uint16_t(j), source});
                }
            }
            kept.foreground[which - 1] = true;
        }
        for (const CellAt& cell : border)
            if (Surface* source = sourceAt(cell)) blitFrom(source, cell.column, cell.row);
        for (const CellAt& cell : shown) {
            Surface* source = sourceAt(cell);
            if (!source) continue;
            if (target.blitFast(columnX(cell.column), rowY(cell.row), *source, whole, true) != KitOk) {
                ++missedBlits_;
                return -1;
            }
        }
        return 0;
    }

    // The background's border first, its failures not counted; then its interior rows go to the kit a
    // piece of a row at a time, and a piece the kit does not take (a lost surface, a back end without
    // the row copy) is blitted cell by cell.
    eachBorderCell(blit);
    constexpr int32_t PieceCells = 64;
    Surface* sources[PieceCells];
    for (int32_t j = 1; j < lastRow; ++j) {
        for (int32_t k = 1; k < lastColumn;) {
            const int32_t count = std::min(PieceCells, lastColumn - k);
            for (int32_t i = 0; i < count; ++i) sources[i] = sourceOf(k + i, j);
            if (target.blitRow(columnX(k), rowY(j), sources, count, whole) == KitOk) {
                k += count;
                continue;
            }
            const int32_t end = k + count;
            for (; k < end; ++k)
                if (blit(k, j) != KitOk) return -1;
        }
    }
    return 0;
}
