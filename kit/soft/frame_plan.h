// kit/soft/frame_plan.h -- drawing plans for the frames of a sheet: where each row's opaque pixels lie,
// so a keyed copy of a frame touches only those and skips the transparent rest.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/soft/blit.h"
#include "kit/soft/chunk_copy.h"
#include "kit/types.h"

namespace soft {

// The plans of every whole cell of a frameWidth x frameHeight grid laid over a surface, for one
// colour key. Built from the pixels; whoever changes the pixels or the key builds it again.
class FramePlans {
public:
    // Scans the surface (width x height pixels of bytesPerPixel) for the pixels not equal to key.
    // Cells that do not fit wholly on the surface get no plan. Keeps its memory between builds, so a
    // rebuild of the same sheet allocates nothing.
    void build(ConstPixelRows pixels, int width, int height, int bytesPerPixel, int frameWidth, int frameHeight,
               uint32_t key);
    void clear();

    // The frame whose cell holds all of source, when the plans were built for key; -1 when none does
    // and the copy must go the plain way.
    int frameOf(const Rect& source, uint32_t key) const;

    // The keyed copy of source (inside the cell of frame, already clipped to the destination) to dst,
    // the address of its top-left pixel on the destination: the same pixels as copyPixels with the key.
    void draw(PixelRows dst, ConstPixelRows pixels, const Rect& source, int frame) const;
    // draw of frame index's whole cell, when the plans were built for key and hold the frame; false
    // (nothing drawn) otherwise.
    bool drawWhole(PixelRows dst, ConstPixelRows pixels, int index, uint32_t key) const;

    // Frame index's opaque pixels, one mask a row with bit x for pixel x, when the plans were built
    // for key, hold the frame and their frames are at most 64 pixels wide; null otherwise.
    const uint64_t* opaqueRows(int index, uint32_t key) const {
        if (!builtFor(key) || masks_.empty() || index < 0 || static_cast<size_t>(index) >= frames_.size())
            return nullptr;
        return &masks_[static_cast<size_t>(index) * static_cast<size_t>(frameHeight_)];
    }

    // The opaque columns of one row of a frame: [begin, end), empty when begin == end.
    struct Span {
        uint16_t begin = 0;
        uint16_t end = 0;
    };

private:
    // A frame's chunks of one width: ChunkBytes, or WideChunkBytes where the path in use at the build
    // has wide copies (the wide list stays empty elsewhere).
    struct ChunkList {
        bool usable = false;  // rows wide enough for whole chunks, in a pixel size they work in
        int bytes = 0;
        // Pairs (row, x): a keyed copy of bytes at that pixel of a frame. Together they cover every
        // opaque pixel of an unclipped frame; they may overlap, as a keyed copy done twice leaves
        // what it left once.
        std::vector<uint16_t> chunks;
        // Frame i's pairs are [starts[i], starts[i + 1]); one entry more than there are frames.
        std::vector<uint32_t> starts;
    };

    bool builtFor(uint32_t key) const { return built_ && key_ == pixelBits(key, bytesPerPixel_); }
    void scan(ConstPixelRows pixels, int bytesPerPixel, int frameWidth, int frameHeight, uint32_t key);
    // The chunks of one row of a frame that cover its opaque pixels, appended to list.
    template <typename Opaque>
    void addRowChunks(ChunkList& list, int row, int begin, int end, const Opaque& opaque) const;
    // The list the path in use draws width pixels of a frame with: the wide one where the path has
    // wide copies and the width takes a wide chunk, else the narrow one; copy is set to its routine.
    const ChunkList& listFor(int width, ChunkListCopy& copy) const;
    // The path in use's wide copy for the plan's pixel size, or null where it has none.
    ChunkListCopy wideCopy() const;

    // A frame's rows with any opaque pixel lie in [firstRow, endRow).
    struct Frame {
        uint16_t firstRow = 0;
        uint16_t endRow = 0;
        int32_t cellLeft = 0;  // the cell's top-left pixel on the surface
        int32_t cellTop = 0;
    };

    bool built_ = false;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int bytesPerPixel_ = 0;
    uint32_t key_ = 0;
    std::vector<Frame> frames_;
    std::vector<Span> spans_;  // frameHeight_ per frame
    std::vector<uint64_t> masks_;  // frameHeight_ per frame, for frames at most 64 pixels wide
    ChunkList narrow_;
    ChunkList wide_;
};

}  // namespace soft
