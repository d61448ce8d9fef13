// map/map_reader.cpp -- reads and checks the chunked map file, from disk or from memory.
#include <cstdio>
#include <cstring>
#include <new>

#include "kit/bytes.h"
#include "map/map_format.h"
#include "map/map_source.h"
#include "map/tile_map.h"

namespace {

// Layer bodies are read straight into 16-bit cells; only a big-endian host has to turn them.
void cellsFromLittleEndian(int16_t* cells, size_t count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < count; ++i) {
        uint16_t v = static_cast<uint16_t>(cells[i]);
        cells[i] = static_cast<int16_t>((v >> 8) | (v << 8));
    }
#else
    (void)cells;
    (void)count;
#endif
}

// The OR and the maximum of all cells, with independent lanes so the loop runs at memory speed.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void orAndMaximum(const uint16_t* cells, size_t count, uint16_t& bits, uint16_t& highest) {
    constexpr size_t Lanes = 16;
    uint16_t orLane[Lanes] = {}, maxLane[Lanes] = {};
    size_t i = 0;
    for (; i + Lanes <= count; i += Lanes) {
        for (size_t l = 0; l < Lanes; ++l) {
            uint16_t v = cells[i + l];
            orLane[l] |= v;
            maxLane[l] = v > maxLane[l] ? v : maxLane[l];
        }
    }
    for (; i < count; ++i) {
        orLane[0] |= cells[i];
        maxLane[0] = cells[i] > maxLane[0] ? cells[i] : maxLane[0];
    }
    for (size_t l = 0; l < Lanes; ++l) {
        bits |= orLane[l];
        highest = maxLane[l] > highest ? maxLane[l] : highest;
    }
}

// The end-marker record's index in an "ANDT" body, which is also the number of records before it;
// false when the body holds none.
bool findEndMarker(const uint8_t* data, size_t length, size_t& records) {
    records = 0;
    while (AnimRecordSize * (records + 1) <= length) {
        if (data[animRecordAt(length, records)] == AnimEndMarker) return true;
        ++records;
    }
    return false;
}

// The size was taken at the start; a chunk that then comes short was cut while it loaded, or the
// read failed. Either way its buffer would hold bytes the file never gave.
constexpr const char* ShortRead = "file ended inside a chunk (cut while it loaded, or a read error)";

int layerOfChunk(const uint8_t id[4]) {
    if (std::memcmp(id, "BODY", 4) == 0) return 0;
    if (std::memcmp(id, "LYR", 3) == 0 && id[3] >= '1' && id[3] <= '7') return id[3] - '0';
    return -1;
}

}  // namespace

int CTileMap::fail(int32_t status, const char* reason) {
    status_ = status;
    reason_ = reason;
    return -1;
}

int CTileMap::read(MapSource& source, Screen& screen) {
    try {
        if (readChunks(source) != 0) return -1;
    } catch (const std::bad_alloc&) {
        return fail(MapOutOfMemory, "out of memory while reading the map");
    }
    if (!check()) return fail(MapBadFile, reason_);
    decode();
    return createBlockSurfaces(screen);
}

int CTileMap::readChunks(MapSource& source) {
    uint64_t fileSize = 0;
    bool sized = source.size(fileSize);
    uint8_t head[8];
    if (source.read(head, sizeof head) != sizeof head) return fail(MapBadFile, "file shorter than its FORM header");
    if (std::memcmp(head, "FORM", 4) != 0) return fail(MapBadFile, "no FORM header");
    if (!sized || fileSize != uint64_t(kit::be32(head + 4)) + 8) return fail(MapBadFile, "form length differs from the file size");
    uint8_t type[4];
    if (source.read(type, 4) != 4 || std::memcmp(type, "FMAP", 4) != 0) return fail(MapBadFile, "form type is not FMAP");

    uint64_t position = FormHeaderSize;
    while (position != fileSize) {
        uint8_t chunk[ChunkHeaderSize];
        if (source.read(chunk, ChunkHeaderSize) != ChunkHeaderSize) return fail(MapBadFile, "chunk header cut short by the end of the file");
        position += ChunkHeaderSize;
        uint32_t length = kit::be32(chunk + 4);
        // Refused before anything is allocated, so a damaged length never asks for a huge buffer.
        if (length > fileSize - position) return fail(MapBadFile, "chunk runs past the end of the file");
        position += length;
        const uint8_t* id = chunk;

        int layer = layerOfChunk(id);
        if (layer >= 0) {
            size_t count = (size_t(length) + 1) / 2;
            std::unique_ptr<int16_t[]> cells(new (std::nothrow) int16_t[count ? count : 1]);
            if (!cells) return fail(MapOutOfMemory, "cannot allocate a layer");
            if (count) cells[count - 1] = 0;
            if (source.read(cells.get(), length) != length) return fail(MapBadFile, ShortRead);
            cellsFromLittleEndian(cells.get(), count);
            layers_[layer] = std::move(cells);
            layerSizes_[layer] = length;
            if (layer == 0) cells_ = layers_[0].get();
            continue;
        }
        bool known = std::memcmp(id, "MPHD", 4) == 0 || std::memcmp(id, "CMAP", 4) == 0 ||
                     std::memcmp(id, "BKDT", 4) == 0 || std::memcmp(id, "BGFX", 4) == 0 ||
                     std::memcmp(id, "ANDT", 4) == 0;
        if (!known) {
            if (!source.skip(length)) return fail(MapBadFile, ShortRead);
            continue;
        }
        std::unique_ptr<uint8_t[]> body(new (std::nothrow) uint8_t[length ? length : 1]);
        if (!body) return fail(MapOutOfMemory, "cannot allocate a chunk body");
        if (source.read(body.get(), length) != length) return fail(MapBadFile, ShortRead);

        if (std::memcmp(id, "MPHD", 4) == 0) {
            if (length < MapHeaderSize) return fail(MapBadFile, "MPHD shorter than 24 bytes");
            const uint8_t* b = body.get();
            mapWidth_ = kit::leInt16(b + HeaderMapWidthAt);
            mapHeight_ = kit::leInt16(b + HeaderMapHeightAt);
            blockWidth_ = kit::leInt16(b + HeaderBlockWidthAt);
            blockHeight_ = kit::leInt16(b + HeaderBlockHeightAt);
            blockDepth_ = kit::leInt16(b + HeaderBlockDepthAt);
            blockRecordSize_ = kit::leInt16(b + HeaderBlockRecordSizeAt);
            blockRecordCount_ = kit::leInt16(b + HeaderBlockRecordCountAt);
            graphicCount_ = kit::leInt16(b + HeaderGraphicCountAt);
            headerRead_ = true;
        } else if (std::memcmp(id, "CMAP", 4) == 0) {
            if (length < ColorTableSize) return fail(MapBadFile, "CMAP shorter than 768 bytes");
            for (int i = 0; i < 256; ++i) {
                palette_[i] = PaletteEntry{body[3 * i], body[3 * i + 1], body[3 * i + 2], 0};
            }
            hasPalette_ = true;
            colorTable_ = std::move(body);
            colorTableSize_ = length;
        } else if (std::memcmp(id, "BKDT", 4) == 0) {
            blockData_ = std::move(body);
            blockDataSize_ = length;
        } else if (std::memcmp(id, "BGFX", 4) == 0) {
            graphics_ = std::move(body);
            graphicsSize_ = length;
        } else {
            animData_ = std::move(body);
            animDataSize_ = length;
        }
    }
    return 0;
}

// Everything later steps assume about the file, checked once so that no query, animation step or
// draw can read outside a chunk. Refuses with the reason and leaves the map as it is.
bool CTileMap::check() {
    auto bad = [this](const char* why) {
        reason_ = why;
        return false;
    };
    if (!headerRead_) return bad("no MPHD chunk");
    if (!blockData_) return bad("no BKDT chunk");
    if (!graphics_) return bad("no BGFX chunk");
    if (!cells_) return bad("no BODY chunk");
    int depth = blockDepth_;
    if (!isBlockDepth(depth)) return bad("unsupported block depth");
    if (depth == 8 && !colorTable_) return bad("8-bit graphics without CMAP");
    if (graphicCount_ < 1 || graphicCount_ > MaxGraphicCount) return bad("graphic count outside 1..1023");
    // The sizes are signed 16-bit: 32768 and up (65535 x 65535, say) read as negative.
    if (mapWidth_ < 0 || mapHeight_ < 0) return bad("map of 32768 cells or more across or down");
    if (mapWidth_ < MinMapCells || mapHeight_ < MinMapCells) return bad("map smaller than 3 x 3 cells");
    if (blockWidth_ < 1 || blockHeight_ < 1) return bad("block width or height of 0");
    if (int32_t(mapWidth_) * blockWidth_ >= MapPixelLimit || int32_t(mapHeight_) * blockHeight_ >= MapPixelLimit) {
        return bad("map of 65536 pixels or more across or down");
    }
    if (blockRecordCount_ < 0) return bad("negative block record count");

    int64_t graphicSize = int64_t(blockWidth_) * blockHeight_ * bytesPerPixelOf(depth);
    if (uint64_t(graphicSize) * graphicCount_ > graphicsSize_) return bad("BGFX shorter than the header says");
    if (size_t(blockRecordCount_) * BlockRecordSize > blockDataSize_) return bad("BKDT shorter than the header says");
    size_t cellCount = size_t(mapWidth_) * size_t(mapHeight_);
    for (int layer = 0; layer < 8; ++layer) {
        if (layers_[layer] && layerSizes_[layer] < cellCount * 2) return bad("layer shorter than the header says");
    }

    auto graphicOk = [&](int32_t ref) {
        return ref >= 0 && ref % graphicSize == 0 && ref / graphicSize < graphicCount_;
    };
    for (int n = 0; n < blockRecordCount_; ++n) {
        const uint8_t* r = blockData_.get() + BlockRecordSize * n;
        if (!graphicOk(kit::leInt32(r + BlockBackgroundAt))) return bad("background graphic reference outside BGFX or not at a graphic");
        for (size_t at : BlockForegroundAt) {
            int32_t ref = kit::leInt32(r + at);
            if (ref != 0 && !graphicOk(ref)) return bad("foreground graphic reference outside BGFX or not at a graphic");
        }
    }

    size_t records = 0;
    if (animData_) {
        size_t length = animDataSize_;
        if (length % FrameEntrySize != 0) return bad("ANDT length not a multiple of 4");
        const uint8_t* data = animData_.get();
        if (!findEndMarker(data, length, records)) return bad("ANDT without an end marker");
        size_t frameBytes = animRecordAt(length, records);
        int32_t frames = static_cast<int32_t>(frameBytes / FrameEntrySize);
        for (int32_t i = 0; i < frames; ++i) {
            int32_t ref = kit::leInt32(data + FrameEntrySize * i);
            if (!isBlockReference(ref) || blockOfReference(ref) >= blockRecordCount_) return bad("frame list entry outside BKDT or not at a record");
        }
        // Frame references count back from the end of the body; as entry positions they must lie
        // inside the frame list, and current inside its animation, or a step could run off it.
        auto entry = [&](int32_t ref, int64_t& position) {
            int64_t at = int64_t(length) + ref;
            if (ref >= 0 || at < 0 || at > int64_t(frameBytes) || at % FrameEntrySize != 0) return false;
            position = at / FrameEntrySize;
            return true;
        };
        for (size_t i = 0; i < records; ++i) {
            const uint8_t* r = data + animRecordAt(length, i);
            int64_t current = 0, first = 0, end = 0;
            if (!entry(kit::leInt32(r + AnimCurrentAt), current) || !entry(kit::leInt32(r + AnimFirstAt), first) ||
                !entry(kit::leInt32(r + AnimEndAt), end)) {
                return bad("animation frame reference outside the frame list");
            }
            if (first >= frames || end < first) return bad("animation frame range outside the frame list");
            bool inRange = first == end ? current < frames : (current >= first && current < end);
            if (!inRange) return bad("animation's current frame outside its frames");
        }
    }

    // A branch-free pass answers for the usual map of static cells; only a map with animated or bad
    // cells takes the detailed pass below.
    // As unsigned 16-bit values negative cells lie above every static one, so one OR and one maximum
    // (both of which the compiler turns into vector code) tell whether any cell needs a closer look.
    const uint32_t tableEnd = uint32_t(blockReference(blockRecordCount_));
    const uint32_t limit = tableEnd < 32768 ? tableEnd : 32768;
    uint16_t bits = 0, highest = 0;
    orAndMaximum(reinterpret_cast<const uint16_t*>(cells_), cellCount, bits, highest);
    if ((bits & (BlockRecordSize - 1)) == 0 && highest < limit) return true;
    int32_t animationCount = static_cast<int32_t>(records);
    for (size_t i = 0; i < cellCount; ++i) {
        int32_t v = cells_[i];
        if (!isAnimatedCell(v)) {
            if (!isBlockReference(v) || blockOfReference(v) >= blockRecordCount_) return bad("cell outside BKDT or not at a record");
        } else {
            if (!animData_) return bad("animated cell without ANDT");
            if (-v % AnimRecordSize != 0 || animationOfCell(v) >= animationCount) return bad("animated cell outside the animation records");
        }
    }
    return true;
}

// Turns the checked animation data into the frame list's block indices and records whose frame
// references are positions in that list.
void CTileMap::decode() {
    animations_.clear();
    frameList_.clear();
    if (!animData_) return;
    size_t length = animDataSize_;
    const uint8_t* data = animData_.get();
    size_t records = 0;
    findEndMarker(data, length, records);
    frameList_.resize(animRecordAt(length, records) / FrameEntrySize);
    for (size_t i = 0; i < frameList_.size(); ++i) frameList_[i] = blockOfReference(kit::leInt32(data + FrameEntrySize * i));
    auto entry = [&](const uint8_t* field) {
        return static_cast<int32_t>((int64_t(length) + kit::leInt32(field)) / FrameEntrySize);
    };
    animations_.resize(records);
    for (size_t i = 0; i < records; ++i) {
        const uint8_t* r = data + animRecordAt(length, i);
        AnimRecord& a = animations_[i];
        a.type = r[AnimTypeAt];
        a.delay = r[AnimDelayAt];
        a.countdown = static_cast<int8_t>(r[AnimCountdownAt]);
        a.current = entry(r + AnimCurrentAt);
        a.first = entry(r + AnimFirstAt);
        a.end = entry(r + AnimEndAt);
    }
}

int CTileMap::loadFrom(Screen& screen, MapSource& source, int x, int y, int w, int h) {
    viewX_ = x;
    viewY_ = y;
    viewWidth_ = w;
    viewHeight_ = h;
    scrollX_ = scrollY_ = 0;
    freeMapData();
    status_ = MapOk;
    reason_ = "";
    headerRead_ = false;
    hasPalette_ = false;
    if (!source.isOpen()) return fail(MapCannotOpen, "cannot open the file (missing, or not a regular file)");
    if (read(source, screen) != 0) return -1;
    return finishLoad(screen);
}

int CTileMap::load(Screen& screen, const char* fileName, int x, int y, int w, int h) {
    FileMapSource source(fileName);
    return loadFrom(screen, source, x, y, w, h);
}

int CTileMap::loadFromMemory(Screen& screen, const uint8_t* data, size_t size, int x, int y, int w, int h) {
    MemoryMapSource source(data, size);
    return loadFrom(screen, source, x, y, w, h);
}
