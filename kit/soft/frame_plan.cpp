// kit/soft/frame_plan.cpp -- drawing plans per frame: built by one scan of the sheet, drawn as keyed
// chunks of 32 bytes, or 64 where the processor's chunk copy has them (chunk_copy.h), a whole frame's
// from its own list, a clipped one's gathered from its rows' spans.
#include "kit/soft/frame_plan.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "kit/soft/chunk_copy.h"

namespace soft {

void FramePlans::clear() {
    built_ = false;
    frames_.clear();
    spans_.clear();
    masks_.clear();
    for (ChunkList* list : {&narrow_, &wide_}) {
        list->usable = false;
        list->chunks.clear();
        list->starts.clear();
    }
}

void FramePlans::build(ConstPixelRows pixels, int width, int height, int bytesPerPixel, int frameWidth,
                       int frameHeight, uint32_t key) {
    clear();
    // Row and column numbers are kept in 16 bits; a surface never has sides that long.
    if (pixels.pixels == nullptr || frameWidth <= 0 || frameHeight <= 0 || frameWidth > ChunkX ||
        frameHeight > 0xFFFF || bytesPerPixel < 1 || bytesPerPixel > 4)
        return;
    columns_ = width / frameWidth;
    rows_ = height / frameHeight;
    // A plan is never larger than the pixels it describes: frames too small for that go the plain way.
    const size_t frameCount = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    if (frameCount * static_cast<size_t>(frameHeight) * sizeof(Span) >
        static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel))
        return;
    try {
        scan(pixels, bytesPerPixel, frameWidth, frameHeight, key);
    } catch (const std::bad_alloc&) {
        clear();
    }
}

void FramePlans::scan(ConstPixelRows pixels, int bytesPerPixel, int frameWidth, int frameHeight, uint32_t key) {
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    bytesPerPixel_ = bytesPerPixel;
    key_ = pixelBits(key, bytesPerPixel);
    // The wide list only where the path in use can draw it: elsewhere it would never be read.
    for (ChunkList* list : {&narrow_, &wide_}) {
        list->bytes = list == &narrow_ ? ChunkBytes : WideChunkBytes;
        list->usable = bytesPerPixel != 3 && frameWidth >= list->bytes / bytesPerPixel &&
                       (list == &narrow_ || wideCopy() != nullptr);
    }

    frames_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    spans_.resize(frames_.size() * static_cast<size_t>(frameHeight));
    if (frameWidth <= 64) masks_.assign(spans_.size(), 0);
    for (int cy = 0; cy < rows_; ++cy) {
        for (int cx = 0; cx < columns_; ++cx) {
            const size_t index = static_cast<size_t>(cy) * static_cast<size_t>(columns_) + static_cast<size_t>(cx);
            Frame& frame = frames_[index];
            Span* spans = &spans_[index * static_cast<size_t>(frameHeight)];
            for (ChunkList* list : {&narrow_, &wide_})
                list->starts.push_back(static_cast<uint32_t>(list->chunks.size() / 2));
            frame.cellLeft = cx * frameWidth;
            frame.cellTop = cy * frameHeight;
            int firstRow = frameHeight;
            int endRow = 0;
            for (int r = 0; r < frameHeight; ++r) {
                const uint8_t* row = pixels.pixels + static_cast<ptrdiff_t>(cy * frameHeight + r) * pixels.pitch +
                                     static_cast<ptrdiff_t>(cx * frameWidth) * bytesPerPixel;
                auto opaque = [&](int x) { return readPixel(row + x * bytesPerPixel, bytesPerPixel) != key_; };
                int begin = 0;
                while (begin < frameWidth && !opaque(begin)) ++begin;
                if (begin == frameWidth) continue;
                int end = frameWidth;
                while (!opaque(end - 1)) --end;
                spans[r] = Span{static_cast<uint16_t>(begin), static_cast<uint16_t>(end)};
                if (!masks_.empty()) {
                    uint64_t bits = 0;
                    for (int x = begin; x < end; ++x) bits |= static_cast<uint64_t>(opaque(x)) << x;
                    masks_[index * static_cast<size_t>(frameHeight) + static_cast<size_t>(r)] = bits;
                }
                firstRow = std::min(firstRow, r);
                endRow = r + 1;
                for (ChunkList* list : {&narrow_, &wide_})
                    if (list->usable) addRowChunks(*list, r, begin, end, opaque);
            }
            frame.firstRow = static_cast<uint16_t>(endRow == 0 ? 0 : firstRow);
            frame.endRow = static_cast<uint16_t>(endRow);
        }
    }
    for (ChunkList* list : {&narrow_, &wide_})
        list->starts.push_back(static_cast<uint32_t>(list->chunks.size() / 2));
    built_ = true;
}

template <typename Opaque>
void FramePlans::addRowChunks(ChunkList& list, int r, int begin, int end, const Opaque& opaque) const {
    const int chunkPixels = list.bytes / bytesPerPixel_;
    // Opaque pieces closer than a chunk apart share chunks; farther ones get their own.
    int x = begin;
    while (x < end) {
        int pieceEnd = x;
        for (int gap = 0, at = x; at < end; ++at) {
            if (opaque(at)) {
                pieceEnd = at + 1;
                gap = 0;
            } else if (++gap >= chunkPixels) {
                break;
            }
        }
        auto addChunk = [&](int at) {
            bool solid = true;
            for (int i = at; i < at + chunkPixels; ++i) solid = solid && opaque(i);
            list.chunks.push_back(static_cast<uint16_t>(r));
            list.chunks.push_back(static_cast<uint16_t>(at | (solid ? ChunkOpaque : 0)));
        };
        int at = x;
        for (; at + chunkPixels < pieceEnd; at += chunkPixels) addChunk(at);
        // The last chunk ends at the piece's end, or at the frame's right edge if that is nearer.
        addChunk(std::min(at, frameWidth_ - chunkPixels));
        x = pieceEnd;
        while (x < end && !opaque(x)) ++x;
    }
}

int FramePlans::frameOf(const Rect& source, uint32_t key) const {
    if (!builtFor(key)) return -1;
    if (source.left < 0 || source.top < 0 || source.isEmpty()) return -1;
    // A surface of one cell (a map block) needs no division.
    if (columns_ == 1 && rows_ == 1) return source.right <= frameWidth_ && source.bottom <= frameHeight_ ? 0 : -1;
    const int cx = source.left / frameWidth_;
    const int cy = source.top / frameHeight_;
    if (cx >= columns_ || cy >= rows_ || source.right > (cx + 1) * frameWidth_ || source.bottom > (cy + 1) * frameHeight_)
        return -1;
    return cy * columns_ + cx;
}

bool FramePlans::drawWhole(PixelRows dst, ConstPixelRows pixels, int index, uint32_t key) const {
    if (!builtFor(key)) return false;
    if (index < 0 || static_cast<size_t>(index) >= frames_.size()) return false;
    const Frame& frame = frames_[static_cast<size_t>(index)];
    draw(dst, pixels, Rect{frame.cellLeft, frame.cellTop, frame.cellLeft + frameWidth_, frame.cellTop + frameHeight_},
         index);
    return true;
}

ChunkListCopy FramePlans::wideCopy() const {
    const ChunkCopies& copies = chunkCopies();
    return bytesPerPixel_ == 1 ? copies.wideChunks8 : bytesPerPixel_ == 2 ? copies.wideChunks16 : copies.wideChunks32;
}

const FramePlans::ChunkList& FramePlans::listFor(int width, ChunkListCopy& copy) const {
    // A plan built under another path may hold a wide list this one cannot draw, or lack one it could.
    if (wide_.usable && width * bytesPerPixel_ >= WideChunkBytes) {
        copy = wideCopy();
        if (copy != nullptr) return wide_;
    }
    const ChunkCopies& copies = chunkCopies();
    copy = bytesPerPixel_ == 1 ? copies.chunks8 : bytesPerPixel_ == 2 ? copies.chunks16 : copies.chunks32;
    return narrow_;
}

void FramePlans::draw(PixelRows dst, ConstPixelRows pixels, const Rect& source, int frameIndex) const {
    const Frame& frame = frames_[static_cast<size_t>(frameIndex)];
    const int cellLeft = frame.cellLeft;
    const int cellTop = frame.cellTop;
    const uint8_t* cell = pixels.pixels + static_cast<ptrdiff_t>(cellTop) * pixels.pitch +
                          static_cast<ptrdiff_t>(cellLeft) * bytesPerPixel_;
    if (source.left == cellLeft && source.top == cellTop && source.width() == frameWidth_ &&
        source.height() == frameHeight_) {
        ChunkListCopy copy = nullptr;
        const ChunkList& list = listFor(frameWidth_, copy);
        if (list.usable) {
            const size_t begin = list.starts[static_cast<size_t>(frameIndex)];
            const size_t end = list.starts[static_cast<size_t>(frameIndex) + 1];
            copy(dst, cell, pixels.pitch, list.chunks.data() + begin * 2, end - begin, key_);
            return;
        }
    }
    // A clipped frame: each row's opaque span cut to the columns left, [left, right) in frame
    // coordinates, from row top on.
    const int left = source.left - cellLeft;
    const int right = source.right - cellLeft;
    const int top = source.top - cellTop;
    const int firstRow = std::max<int>(frame.firstRow, top);
    const int endRow = std::min<int>(frame.endRow, source.bottom - cellTop);
    const Span* spans = &spans_[static_cast<size_t>(frameIndex) * static_cast<size_t>(frameHeight_)];
    const uint8_t* corner = cell + static_cast<ptrdiff_t>(top) * pixels.pitch + left * bytesPerPixel_;
    ChunkListCopy copy = nullptr;
    const ChunkList& list = listFor(right - left, copy);
    const int chunkPixels = list.bytes / bytesPerPixel_;
    if (list.usable && right - left >= chunkPixels) {
        // Chunks counted from the clipped corner, gathered a batch at a time on the stack; one that
        // would reach past the right edge moves back to end there.
        uint16_t batch[2 * 128];
        size_t count = 0;
        auto add = [&](int row, int x) {
            batch[2 * count] = static_cast<uint16_t>(row - top);
            batch[2 * count + 1] = static_cast<uint16_t>(x - left);
            if (++count == 128) {
                copy(dst, corner, pixels.pitch, batch, count, key_);
                count = 0;
            }
        };
        for (int r = firstRow; r < endRow; ++r) {
            const int begin = std::max<int>(spans[r].begin, left);
            const int end = std::min<int>(spans[r].end, right);
            if (begin >= end) continue;
            int x = begin;
            for (; x + chunkPixels < end; x += chunkPixels) add(r, x);
            add(r, std::min(x, right - chunkPixels));
        }
        if (count > 0) copy(dst, corner, pixels.pitch, batch, count, key_);
        return;
    }
    for (int r = firstRow; r < endRow; ++r) {
        const int begin = std::max<int>(spans[r].begin, left);
        const int end = std::min<int>(spans[r].end, right);
        if (begin >= end) continue;
        copyPixels({dst.pixels + static_cast<ptrdiff_t>(r - top) * dst.pitch + (begin - left) * bytesPerPixel_, dst.pitch},
                   {cell + static_cast<ptrdiff_t>(r) * pixels.pitch + begin * bytesPerPixel_, pixels.pitch}, end - begin,
                   1, bytesPerPixel_, true, key_);
    }
}

}  // namespace soft
