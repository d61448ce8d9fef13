// map/map_writer.cpp -- assembles map files for tests, tools and the game's data.
#include "map/map_writer.h"

#include <cstdio>

#include "map/map_format.h"

namespace {

// The FORM and chunk lengths go high byte first, unlike the fields inside chunk bodies, which
// putLe16 and putLe32 write low byte first.
void putBe32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void appendLe32(std::vector<uint8_t>& out, int32_t value) {
    size_t at = out.size();
    out.resize(at + 4);
    CMapWriter::putLe32(out, at, value);
}

// Compares squared distances over red, green and blue. On a tie the lowest index wins, because
// only a strictly smaller distance replaces the best; the -1 start makes entry 0 the first
// candidate.
int nearestColor(const std::array<MapRgb, 256>& colors, MapRgb c) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        long dr = colors[i].red - c.red, dg = colors[i].green - c.green, db = colors[i].blue - c.blue;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

// Grows the body with zeros when the field lies past its end and never shrinks it. Only the low 16
// bits are kept: 70000 is 0x11170 and goes out as 70 11.
void CMapWriter::putLe16(std::vector<uint8_t>& body, size_t offset, int value) {
    if (body.size() < offset + 2) body.resize(offset + 2);
    body[offset] = static_cast<uint8_t>(value);
    body[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void CMapWriter::putLe32(std::vector<uint8_t>& body, size_t offset, int32_t value) {
    if (body.size() < offset + 4) body.resize(offset + 4);
    // Going through unsigned gives negative values their two's complement bytes: -4 becomes FC FF
    // FF FF.
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) body[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

void CMapWriter::resize(int width, int height) {
    header.mapWidth = width;
    header.mapHeight = height;
    // A zero or negative size leaves layer 0 empty, while the header still carries the numbers as
    // given. Earlier cells of layer 0 are lost; layers 1 to 7 keep their old size until setCell or
    // fillLayer touches them.
    layers[0].assign(static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0), 0);
}

void CMapWriter::setColor(int index, MapRgb color) {
    colors.at(static_cast<size_t>(index)) = color;
    hasColorTable = true;
}

void CMapWriter::setCell(int x, int y, int16_t value, int layer) {
    std::vector<int16_t>& cells = layers.at(static_cast<size_t>(layer));
    size_t count = static_cast<size_t>(header.mapWidth) * header.mapHeight;
    // An upper layer gets its cells on the first write to it, so the map size must be set before.
    // After a size change the old values keep their place in the row-by-row list, not their x and
    // y.
    if (cells.size() != count) cells.resize(count, 0);
    // In a map 10 cells wide, x 3 and y 2 is entry 23. at() checks only that final index, so the
    // caller keeps x below the width.
    cells.at(static_cast<size_t>(y) * header.mapWidth + x) = value;
}

void CMapWriter::fillLayer(int layer, int16_t value) {
    layers.at(static_cast<size_t>(layer)).assign(static_cast<size_t>(header.mapWidth) * header.mapHeight, value);
}

// Keeps the top bits of each component. Red 255, green 128, blue 0 gives 0x7E00 at depth 15 and
// 0xFC00 at depth 16, where green has six bits. The caller provides room for the depth's bytes per
// pixel; any other depth writes nothing.
void CMapWriter::encodePixel(int depth, MapRgb c, uint8_t* out) {
    switch (depth) {
    case 15: {
        unsigned v = ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3);
        out[0] = static_cast<uint8_t>(v >> 8);
        out[1] = static_cast<uint8_t>(v);
        break;
    }
    case 16: {
        unsigned v = ((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3);
        out[0] = static_cast<uint8_t>(v >> 8);
        out[1] = static_cast<uint8_t>(v);
        break;
    }
    case 24:
        out[0] = c.red;
        out[1] = c.green;
        out[2] = c.blue;
        break;
    case 32:
        out[0] = 0;
        out[1] = c.red;
        out[2] = c.green;
        out[3] = c.blue;
        break;
    default:
        break;
    }
}

int CMapWriter::addGraphic(const std::function<MapRgb(int x, int y)>& pixel) {
    if (header.blockDepth == 8) {
        // The table is searched now, as it stands, so its colours must be set before the graphic
        // is added; a later setColor does not pick the indices again.
        return addIndexedGraphic([&](int x, int y) { return static_cast<uint8_t>(nearestColor(colors, pixel(x, y))); });
    }
    int bpp = bytesPerPixel();
    std::vector<uint8_t> bytes(static_cast<size_t>(graphicSize()));
    for (int y = 0; y < header.blockHeight; ++y) {
        for (int x = 0; x < header.blockWidth; ++x) {
            // Rows follow each other without padding: at 16 pixels a row and 2 bytes a pixel,
            // pixel (3, 1) starts at byte (16 + 3) * 2 = 38.
            encodePixel(header.blockDepth, pixel(x, y), &bytes[(static_cast<size_t>(y) * header.blockWidth + x) * bpp]);
        }
    }
    return addRawGraphic(std::move(bytes));
}

int CMapWriter::addIndexedGraphic(const std::function<uint8_t(int x, int y)>& index) {
    std::vector<uint8_t> bytes(static_cast<size_t>(header.blockWidth) * header.blockHeight);
    for (int y = 0; y < header.blockHeight; ++y) {
        for (int x = 0; x < header.blockWidth; ++x) bytes[static_cast<size_t>(y) * header.blockWidth + x] = index(x, y);
    }
    if (header.blockDepth == 8) hasColorTable = true;
    return addRawGraphic(std::move(bytes));
}

// The size is not checked here. blockBody finds graphic k at k * graphicSize(), so each graphic
// must hold exactly that many bytes, and the block size and depth must stay the same once graphics
// exist.
int CMapWriter::addRawGraphic(std::vector<uint8_t> bytes) {
    graphics.push_back(std::move(bytes));
    return static_cast<int>(graphics.size()) - 1;
}

int CMapWriter::addBlock(const MapBlock& block) {
    blocks.push_back(block);
    return static_cast<int>(blocks.size()) - 1;
}

int CMapWriter::addAnimation(const MapAnimation& animation) {
    animations.push_back(animation);
    return static_cast<int>(animations.size()) - 1;
}

std::vector<uint8_t> CMapWriter::headerBody() const {
    std::vector<uint8_t> body(MapHeaderSize, 0);
    body[0] = 1;  // format version 1.0, not read by the game
    // A count set to 0 or more is written as it is, even if it disagrees with the content; a
    // negative one is replaced by the real count.
    int recordCount = header.blockRecordCount >= 0 ? header.blockRecordCount : static_cast<int>(blocks.size());
    int graphicCount = header.graphicCount >= 0 ? header.graphicCount : static_cast<int>(graphics.size());
    putLe16(body, HeaderMapWidthAt, header.mapWidth);
    putLe16(body, HeaderMapHeightAt, header.mapHeight);
    putLe16(body, HeaderBlockWidthAt, header.blockWidth);
    putLe16(body, HeaderBlockHeightAt, header.blockHeight);
    putLe16(body, HeaderBlockDepthAt, header.blockDepth);
    putLe16(body, HeaderBlockRecordSizeAt, header.blockRecordSize);
    putLe16(body, HeaderBlockRecordCountAt, recordCount);
    putLe16(body, HeaderGraphicCountAt, graphicCount);
    return body;
}

std::vector<uint8_t> CMapWriter::colorTableBody() const {
    std::vector<uint8_t> body;
    body.reserve(ColorTableSize);
    for (const MapRgb& c : colors) {
        body.push_back(c.red);
        body.push_back(c.green);
        body.push_back(c.blue);
    }
    return body;
}

std::vector<uint8_t> CMapWriter::blockBody() const {
    std::vector<uint8_t> body(blocks.size() * BlockRecordSize, 0);
    // Blocks refer to graphics by byte offset into the "BGFX" body. With 16 x 16 pixels of 2
    // bytes, a graphic takes 512 bytes and index 3 becomes 1536. Index 0 stays 0, which in a
    // foreground field means no graphic, so graphic 0 can serve only as a background.
    int32_t g = graphicSize();
    for (size_t n = 0; n < blocks.size(); ++n) {
        const MapBlock& b = blocks[n];
        // Records are spaced by the fixed BlockRecordSize; header.blockRecordSize changes only
        // what the header states.
        const size_t at = BlockRecordSize * n;
        putLe32(body, at + BlockBackgroundAt, b.background * g);
        putLe32(body, at + BlockForegroundAt[0], b.foreground1 * g);
        putLe32(body, at + BlockForegroundAt[1], b.foreground2 * g);
        putLe32(body, at + BlockForegroundAt[2], b.foreground3 * g);
        body[at + BlockFlagsAt] = b.flags;
    }
    return body;
}

std::vector<uint8_t> CMapWriter::animationBody() const {
    // Frame list first, then the end marker, then the records running backwards to the end.
    std::vector<uint8_t> body;
    std::vector<int32_t> firstEntry;
    for (const MapAnimation& a : animations) {
        // Notes the byte position where this animation's frames begin, before they are appended.
        firstEntry.push_back(static_cast<int32_t>(body.size()));
        for (int block : a.frames) appendLe32(body, blockReference(block));
    }
    // The full length, with one extra record for the end marker, must be known before any
    // reference is made, since references count back from the body's end.
    size_t length = body.size() + AnimRecordSize * (animations.size() + 1);
    // References are negative. Two animations of 3 and 2 frames have a 20-byte frame list and
    // three 16-byte records, 68 bytes in all: the first runs from 0 - 68 = -68 to 12 - 68 = -56,
    // the second from -56 to -48.
    auto reference = [&](int32_t position) { return position - static_cast<int32_t>(length); };
    body.resize(length, 0);
    body[animRecordAt(length, animations.size())] = AnimEndMarker;
    for (size_t i = 0; i < animations.size(); ++i) {
        const MapAnimation& a = animations[i];
        size_t at = animRecordAt(length, i);
        int32_t first = firstEntry[i];
        // The end is one past the last frame, so an animation without frames has end equal to
        // first, which CTileMap's stepping leaves alone.
        int32_t end = first + FrameEntrySize * static_cast<int32_t>(a.frames.size());
        body[at + AnimTypeAt] = a.type;
        body[at + AnimDelayAt] = a.delay;
        // The countdown starts at the full delay, the same state CTileMap::resetAnimations sets.
        body[at + AnimCountdownAt] = a.delay;
        putLe32(body, at + AnimCurrentAt, reference(first + FrameEntrySize * a.current));
        putLe32(body, at + AnimFirstAt, reference(first));
        putLe32(body, at + AnimEndAt, reference(end));
    }
    return body;
}

std::vector<uint8_t> CMapWriter::graphicsBody() const {
    std::vector<uint8_t> body;
    for (const std::vector<uint8_t>& g : graphics) body.insert(body.end(), g.begin(), g.end());
    return body;
}

std::vector<uint8_t> CMapWriter::layerBody(int layer) const {
    const std::vector<int16_t>& cells = layers.at(static_cast<size_t>(layer));
    std::vector<uint8_t> body(cells.size() * 2);
    for (size_t i = 0; i < cells.size(); ++i) {
        body[2 * i] = static_cast<uint8_t>(cells[i]);
        // The cast to unsigned makes the shift work on the plain bits of negative, animated cells:
        // -16 is 0xFFF0 and is stored as F0 FF.
        body[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(cells[i]) >> 8);
    }
    return body;
}

// The bodies are built afresh at each call, so editing the list does not change the writer.
// "BKDT", "BGFX" and "BODY" are listed even when they hold nothing.
std::vector<MapChunk> CMapWriter::chunks() const {
    std::vector<MapChunk> list;
    list.push_back({"MPHD", headerBody()});
    if (hasColorTable) list.push_back({"CMAP", colorTableBody()});
    list.push_back({"BKDT", blockBody()});
    if (!animations.empty()) list.push_back({"ANDT", animationBody()});
    list.push_back({"BGFX", graphicsBody()});
    list.push_back({"BODY", layerBody(0)});
    for (int layer = 1; layer < 8; ++layer) {
        // Being empty is what counts, not the values: a layer filled with zeros is still written.
        if (!layers[layer].empty()) list.push_back({"LYR" + std::to_string(layer), layerBody(layer)});
    }
    return list;
}

std::vector<uint8_t> CMapWriter::bytes() const { return assemble(chunks()); }

bool CMapWriter::writeFile(const std::string& path) const { return writeBytes(path, bytes()); }

std::vector<uint8_t> CMapWriter::assemble(const std::vector<MapChunk>& chunks, const MapFormOptions& options) {
    // The four zero bytes hold the place of the FORM length, which is known only once all chunks
    // are appended.
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i) out.push_back(i < options.formType.size() ? options.formType[i] : ' ');
    for (const MapChunk& chunk : chunks) {
        // Short ids are filled up with spaces and longer ones cut, so that the length always
        // starts four bytes after the id.
        for (size_t i = 0; i < 4; ++i) out.push_back(i < chunk.id.size() ? chunk.id[i] : ' ');
        // Only the stated length changes; the whole body is still appended, and the next chunk
        // follows directly, after an odd length too.
        int64_t length = chunk.declaredLength >= 0 ? chunk.declaredLength : static_cast<int64_t>(chunk.body.size());
        putBe32(out, static_cast<uint32_t>(length));
        out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    }
    // The length leaves out "FORM" and the length field itself but counts the form type: one chunk
    // with a 10-byte body makes 30 bytes and a length of 22. The sum is signed, so a negative
    // delta can shorten it.
    uint32_t formLength = static_cast<uint32_t>(static_cast<int64_t>(out.size()) - 8 + options.formLengthDelta);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(formLength >> (24 - 8 * i));
    return out;
}

// Replaces an existing file. After a failed write, whatever was already written stays on disk.
bool CMapWriter::writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered bytes may fail to reach the disk only then.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

// Compares ids as stored in the list, before assemble pads or cuts them. The pointer goes into the
// vector, so adding or removing chunks can invalidate it.
MapChunk* findChunk(std::vector<MapChunk>& chunks, const std::string& id) {
    for (MapChunk& chunk : chunks) {
        if (chunk.id == id) return &chunk;
    }
    return nullptr;
}
