// kit/soft/frame_plan.cpp -- drawing plans per frame: built by one scan of the sheet, drawn as 32-byte
// keyed chunks (unclipped frames) or as each row's opaque span clipped to the destination.
#include "kit/soft/frame_plan.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace soft {

namespace {

// A chunk's x holds its column and, in the top bit, whether all its pixels are opaque.
constexpr uint16_t ChunkOpaque = 0x8000;
constexpr uint16_t ChunkX = 0x7FFF;

template <typename T>
struct ChunkVector {
    typedef T Type __attribute__((vector_size(ChunkBytes)));
};

// One chunk: source pixels equal to the key leave the destination as it was. Loads and stores are
// unaligned; the select is a compare and a blend.
template <typename T>
inline void keyedChunk(uint8_t* d, const uint8_t* s, T key) {
    using V = typename ChunkVector<T>::Type;
    V source;
    V dest;
    std::memcpy(&source, s, ChunkBytes);
    std::memcpy(&dest, d, ChunkBytes);
    const V keep = reinterpret_cast<V>(source == key);
    const V out = (dest & keep) | (source & ~keep);
    std::memcpy(d, &out, ChunkBytes);
}

template <typename T>
inline void drawChunks(PixelRows dst, const uint8_t* cell, int32_t pitch, const uint16_t* chunk, size_t count,
                       uint32_t key) {
    constexpr int Shift = sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : 2;
    for (size_t i = 0; i < count; ++i, chunk += 2) {
        const ptrdiff_t row = chunk[0];
        const ptrdiff_t x = static_cast<ptrdiff_t>(chunk[1] & ChunkX) << Shift;
        uint8_t* d = dst.pixels + row * dst.pitch + x;
        const uint8_t* s = cell + row * pitch + x;
        // A chunk without a key pixel is a plain copy that never waits for the destination.
        if (chunk[1] & ChunkOpaque)
            std::memcpy(d, s, ChunkBytes);
        else
            keyedChunk<T>(d, s, static_cast<T>(key));
    }
}

QUAZO_WIDE_VECTORS void drawChunks8(PixelRows dst, const uint8_t* cell, int32_t pitch, const uint16_t* chunk,
                                    size_t count, uint32_t key) {
    drawChunks<uint8_t>(dst, cell, pitch, chunk, count, key);
}
QUAZO_WIDE_VECTORS void drawChunks16(PixelRows dst, const uint8_t* cell, int32_t pitch, const uint16_t* chunk,
                                     size_t count, uint32_t key) {
    drawChunks<uint16_t>(dst, cell, pitch, chunk, count, key);
}
QUAZO_WIDE_VECTORS void drawChunks32(PixelRows dst, const uint8_t* cell, int32_t pitch, const uint16_t* chunk,
                                     size_t count, uint32_t key) {
    drawChunks<uint32_t>(dst, cell, pitch, chunk, count, key);
}

}  // namespace

void FramePlans::clear() {
    built_ = false;
    frames_.clear();
    spans_.clear();
    chunks_.clear();
}

void FramePlans::build(ConstPixelRows pixels, int width, int height, int bytesPerPixel, int frameWidth,
                       int frameHeight, uint32_t key) {
    clear();
    // Row and column numbers are kept in 16 bits; a surface never has sides that long.
    if (pixels.pixels == nullptr || frameWidth <= 0 || frameHeight <= 0 || frameWidth > ChunkX ||
        frameHeight > 0xFFFF || bytesPerPixel < 1 || bytesPerPixel > 4)
        return;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    columns_ = width / frameWidth;
    rows_ = height / frameHeight;
    bytesPerPixel_ = bytesPerPixel;
    key_ = bytesPerPixel >= 4 ? key : key & ((1u << (8 * bytesPerPixel)) - 1u);
    const int chunkPixels = ChunkBytes / bytesPerPixel;
    chunked_ = bytesPerPixel != 3 && frameWidth >= chunkPixels;

    frames_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    spans_.resize(frames_.size() * static_cast<size_t>(frameHeight));
    for (int cy = 0; cy < rows_; ++cy) {
        for (int cx = 0; cx < columns_; ++cx) {
            const size_t index = static_cast<size_t>(cy) * static_cast<size_t>(columns_) + static_cast<size_t>(cx);
            Frame& frame = frames_[index];
            Span* spans = &spans_[index * static_cast<size_t>(frameHeight)];
            frame.chunkBegin = static_cast<uint32_t>(chunks_.size() / 2);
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
                firstRow = std::min(firstRow, r);
                endRow = r + 1;
                if (!chunked_) continue;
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
                        chunks_.push_back(static_cast<uint16_t>(r));
                        chunks_.push_back(static_cast<uint16_t>(at | (solid ? ChunkOpaque : 0)));
                    };
                    int at = x;
                    for (; at + chunkPixels < pieceEnd; at += chunkPixels) addChunk(at);
                    // The last chunk ends at the piece's end, or at the frame's right edge if that is nearer.
                    addChunk(std::min(at, frameWidth - chunkPixels));
                    x = pieceEnd;
                    while (x < end && !opaque(x)) ++x;
                }
            }
            frame.firstRow = static_cast<uint16_t>(endRow == 0 ? 0 : firstRow);
            frame.endRow = static_cast<uint16_t>(endRow);
            frame.chunkEnd = static_cast<uint32_t>(chunks_.size() / 2);
        }
    }
    built_ = true;
}

bool FramePlans::covers(const Rect& source, uint32_t key) const {
    if (!built_ || key_ != (bytesPerPixel_ >= 4 ? key : key & ((1u << (8 * bytesPerPixel_)) - 1u))) return false;
    if (source.left < 0 || source.top < 0 || source.isEmpty()) return false;
    const int cx = source.left / frameWidth_;
    const int cy = source.top / frameHeight_;
    return cx < columns_ && cy < rows_ && source.right <= (cx + 1) * frameWidth_ &&
           source.bottom <= (cy + 1) * frameHeight_;
}

void FramePlans::draw(PixelRows dst, ConstPixelRows pixels, const Rect& source) const {
    const int cx = source.left / frameWidth_;
    const int cy = source.top / frameHeight_;
    const size_t index = static_cast<size_t>(cy) * static_cast<size_t>(columns_) + static_cast<size_t>(cx);
    const Frame& frame = frames_[index];
    const int cellLeft = cx * frameWidth_;
    const int cellTop = cy * frameHeight_;
    const bool whole = source.left == cellLeft && source.top == cellTop && source.width() == frameWidth_ &&
                       source.height() == frameHeight_;
    if (!whole || !chunked_) {
        drawClipped(dst, pixels, source, frame, &spans_[index * static_cast<size_t>(frameHeight_)], cellLeft, cellTop);
        return;
    }
    const uint8_t* cell = pixels.pixels + static_cast<ptrdiff_t>(cellTop) * pixels.pitch +
                          static_cast<ptrdiff_t>(cellLeft) * bytesPerPixel_;
    const uint16_t* chunk = &chunks_[static_cast<size_t>(frame.chunkBegin) * 2];
    const size_t count = frame.chunkEnd - frame.chunkBegin;
    switch (bytesPerPixel_) {
        case 1: drawChunks8(dst, cell, pixels.pitch, chunk, count, key_); break;
        case 2: drawChunks16(dst, cell, pixels.pitch, chunk, count, key_); break;
        default: drawChunks32(dst, cell, pixels.pitch, chunk, count, key_); break;
    }
}

void FramePlans::drawClipped(PixelRows dst, ConstPixelRows pixels, const Rect& source, const Frame& frame,
                             const Span* spans, int cellLeft, int cellTop) const {
    // Frame coordinates of the part left after clipping.
    const int left = source.left - cellLeft;
    const int right = source.right - cellLeft;
    const int top = source.top - cellTop;
    const int firstRow = std::max<int>(frame.firstRow, top);
    const int endRow = std::min<int>(frame.endRow, source.bottom - cellTop);
    for (int r = firstRow; r < endRow; ++r) {
        const int begin = std::max<int>(spans[r].begin, left);
        const int end = std::min<int>(spans[r].end, right);
        if (begin >= end) continue;
        uint8_t* d = dst.pixels + static_cast<ptrdiff_t>(r - top) * dst.pitch +
                     static_cast<ptrdiff_t>(begin - left) * bytesPerPixel_;
        const uint8_t* s = pixels.pixels + static_cast<ptrdiff_t>(cellTop + r) * pixels.pitch +
                           static_cast<ptrdiff_t>(cellLeft + begin) * bytesPerPixel_;
        copyPixels({d, dst.pitch}, {s, pixels.pitch}, end - begin, 1, bytesPerPixel_, true, key_);
    }
}

}  // namespace soft
