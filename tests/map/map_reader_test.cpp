// tests/map/map_reader_test.cpp -- the map file reader: what it keeps, and every bad file it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "map/map_source.h"
#include "map_fixtures.h"
#include "support/not_a_file.h"

using namespace maptest;

namespace {

// A map with an animation, a colour table and a held layer 3, the base that the bad-file rows damage.
CMapWriter richMap(int depth = 8) {
    // Each part exists so that some row below can damage it. Three graphics, three blocks and one
    // animation of two frames are the smallest set in which a value one past the end, such as
    // graphic 3 or block 3, is a clear fault and not a valid neighbour.
    CMapWriter w;
    w.header.blockDepth = depth;
    w.resize(4, 3);
    // The three channels move differently, so a swapped or shifted table would show: entry 10 is
    // (10, 245, 5). The table is written at each depth, though just the 8-bit map depends on it.
    for (int i = 0; i < 256; ++i) w.colors[i] = MapRgb{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    w.hasColorTable = true;
    for (int k = 0; k < 3; ++k) {
        // The largest index in a 16 x 16 graphic is 2 * 50 + 15 + 15 = 130, so the value fits the
        // byte and has an entry in the 256-colour table.
        if (depth == 8) w.addIndexedGraphic([k](int x, int y) { return uint8_t(k * 50 + x + y); });
        else w.addSolidGraphic(MapRgb{uint8_t(k * 60), 10, 20});
    }
    // The first number is the background graphic, the next three the foregrounds and the last the
    // flags. A foreground of 0 means none, so block 1, with graphic 2 in front of graphic 1, is
    // the one block here whose foreground1 is set. Flags 0, 1 and 3 tell the blocks apart when a
    // test reads a cell back.
    w.addBlock({0, 0, 0, 0, 0});
    w.addBlock({1, 2, 0, 0, 1});
    w.addBlock({2, 0, 0, 0, 3});
    w.addAnimation(MapAnimation{1, 0, {1, 2}, 0});
    w.setBlock(1, 1, 1);
    // This is the one animated cell. Its record lists blocks 1 and 2, so before any step it shows
    // block 1, and dropping ANDT from the file leaves this cell without its record.
    w.setAnimation(2, 2, 0);
    w.fillLayer(3, CMapWriter::blockCell(2));
    return w;
}

// Loads into a map and a 16-bit screen of its own, so no earlier load can colour the answer. The
// return value is the map's status; the loader's own result, 0 or -1, goes through the pointer
// when one is given.
int loadStatus(const std::vector<uint8_t>& bytes, int* result = nullptr) {
    TestScreen s(16);
    CTileMap map;
    int r = loadBytes(map, s.screen, bytes);
    if (result) *result = r;
    return map.status();
}

}  // namespace

TEST(MapReader, ReadsBackWhatTheWriterWrote) {
    TestScreen s(16);
    CTileMap map;
    ASSERT_EQ(loadBytes(map, s.screen, richMap().bytes()), 0) << map.failureReason();
    EXPECT_EQ(map.status(), MapOk);
    EXPECT_EQ(map.widthInCells(), 4);
    EXPECT_EQ(map.heightInCells(), 3);
    EXPECT_EQ(map.widthInPixels(), 64);
    EXPECT_EQ(map.heightInPixels(), 48);
    EXPECT_EQ(map.graphicCount(), 3);
    EXPECT_EQ(map.blockRecordCount(), 3);
    EXPECT_EQ(map.blockDepth(), 8);
    EXPECT_EQ(map.blockAt(1, 1).flags, 1);
    // The same flags as cell (1, 1), reached by another road: that cell names block 1 directly,
    // this one through the animation record.
    EXPECT_EQ(map.blockAt(2, 2).flags, 1);  // the animation's first frame is block 1
    EXPECT_EQ(map.blockAt(0, 0).foreground1, nullptr);
    EXPECT_NE(map.blockAt(1, 1).foreground1, nullptr);
    EXPECT_TRUE(map.hasLayer(3));
    EXPECT_FALSE(map.hasLayer(1));
    ASSERT_EQ(map.animations().size(), 1u);
    EXPECT_EQ(map.animations()[0].type, 1);
}

TEST(MapReader, LoadsFromAFileAndReportsAMissingOne) {
    TestScreen s(16);
    TempFile file("map_reader_test.fmp");
    ASSERT_TRUE(richMap().writeFile(file.path));
    CTileMap map;
    EXPECT_EQ(map.load(s.screen, file.path.c_str(), 0, 0, 320, 240), 0);
    // The map object is the one that has just loaded well, so the status checked next must come
    // from this failing call and not from a fresh object's state.
    EXPECT_EQ(map.load(s.screen, "no such map.fmp", 0, 0, 320, 240), -1);
    EXPECT_EQ(map.status(), MapCannotOpen);
}

// A named pipe in place of the map made the load wait forever, and a folder was misread.
TEST(MapReader, RefusesWhatIsNotARegularFileAsAMissingOne) {
    TestScreen s(16);
    for (testsupport::NotAFile kind : {testsupport::NotAFile::Pipe, testsupport::NotAFile::Folder}) {
        // Made anew for each kind, so the folder case does not find the pipe of the round before
        // under the same name.
        testsupport::ScratchFolder scratch;
        const std::string path = (scratch.path() / "Map.fmp").string();
        ASSERT_TRUE(testsupport::putInPlace(path, kind));
        // Stands before the load because opening a named pipe for reading blocks until a writer
        // appears, and no writer will come here.
        testsupport::HangGuard guard;
        CTileMap map;
        EXPECT_EQ(map.load(s.screen, path.c_str(), 0, 0, 320, 240), -1) << testsupport::nameOf(kind);
        EXPECT_EQ(map.status(), MapCannotOpen) << testsupport::nameOf(kind);
    }
}

// The size as it was when the load began, but the bytes only up to `cut`: a file that shrank while
// it loaded, or whose reads failed from there on.
class ShrunkSource : public MapSource {
public:
    // Keeps a reference to the vector, not a copy, so the bytes must outlive the source.
    ShrunkSource(const std::vector<uint8_t>& bytes, size_t cut) : bytes_(bytes), cut_(cut) {}
    bool isOpen() const override { return true; }
    // Reports the full length in spite of the cut. The checks of chunk lengths against the file
    // size therefore pass, and the loss can be noticed only when a read or skip comes back short.
    bool size(uint64_t& bytes) override {
        bytes = bytes_.size();
        return true;
    }
    size_t read(void* into, size_t count) override {
        // The inner min stops the unsigned subtraction from wrapping. With the cut at 40 and the
        // position at 40 it gives 0 bytes; a position beyond the cut would also give 0 and not a
        // huge count.
        const size_t n = std::min(count, cut_ - std::min(cut_, at_));
        std::memcpy(into, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    bool skip(uint64_t count) override {
        // A skip is all or nothing: when it would cross the cut it fails and the position stays,
        // unlike read, which hands over what is left.
        if (at_ + count > cut_) return false;
        at_ += count;
        return true;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t cut_;
    size_t at_ = 0;
};

// Short reads were ignored and left bytes in the chunks that the file never gave.
TEST(MapReader, RefusesAFileThatEndsInsideAChunkWhileItLoads) {
    CMapWriter w = richMap();
    std::vector<MapChunk> chunks = w.chunks();
    // An unknown chunk in the middle of the file, so the cuts also fall in bytes the reader has no
    // use for, not just in chunks it keeps.
    chunks.insert(chunks.begin() + 2, MapChunk{"XTRA", std::vector<uint8_t>(40, 7)});
    const std::vector<uint8_t> bytes = CMapWriter::assemble(chunks);
    TestScreen s(16);
    // The first chunk header starts after the 4-byte FORM id, the 4-byte length and the 4-byte
    // form type.
    size_t at = 12;
    for (const MapChunk& chunk : chunks) {
        // Cut one byte into the body, and just before its last byte.
        for (size_t cut : {at + 9, at + 8 + chunk.body.size() - 1}) {
            CTileMap map;
            ShrunkSource source(bytes, cut);
            EXPECT_EQ(map.loadFrom(s.screen, source, 0, 0, 320, 240), -1) << chunk.id << " cut at " << cut;
            EXPECT_EQ(map.status(), MapBadFile) << chunk.id;
            EXPECT_NE(std::string(map.failureReason()).find("ended inside a chunk"), std::string::npos)
                << chunk.id << ": " << map.failureReason();
        }
        // Steps over the header and the body with no padding byte, which is how the chunks lie in
        // these files even when a body has an odd length.
        at += 8 + chunk.body.size();
    }
    // The same source without a cut must load, which shows that the refusals above come from the
    // cut and not from XTRA or from the source class.
    CTileMap whole;
    ShrunkSource all(bytes, bytes.size());
    EXPECT_EQ(whole.loadFrom(s.screen, all, 0, 0, 320, 240), 0) << whole.failureReason();
}

TEST(MapReader, ChunkLayoutRules) {
    // An odd-length unknown chunk is followed at once by the next header, a case-changed id is
    // unknown, and a second BODY replaces the first.
    CMapWriter w = richMap();
    std::vector<MapChunk> chunks = w.chunks();
    chunks.insert(chunks.begin() + 1, MapChunk{"XTRA", {1, 2, 3}});
    chunks.insert(chunks.begin() + 2, MapChunk{"Bkdt", std::vector<uint8_t>(7, 0xEE)});
    CMapWriter second = richMap();
    // Cell (0, 0) shows block 0, flags 0, in the first BODY and block 2, flags 3, in the second,
    // so the flags tell which of them the reader kept.
    second.setBlock(0, 0, 2);
    chunks.push_back(MapChunk{"BODY", second.layerBody(0)});
    TestScreen s(16);
    CTileMap map;
    ASSERT_EQ(loadBytes(map, s.screen, CMapWriter::assemble(chunks)), 0) << map.failureReason();
    EXPECT_EQ(map.blockAt(0, 0).flags, 3);
}

TEST(MapReader, HeldLayerChangesNothing) {
    CMapWriter w = richMap();
    // Takes the held layer out of one map only. In the other it is filled with block 2, so if it
    // reached the shown cells, cell (0, 0) would have flags 3 where the plain map has 0.
    w.layers[3].clear();
    TestScreen s(16);
    CTileMap plain, layered;
    ASSERT_EQ(loadBytes(plain, s.screen, w.bytes()), 0);
    ASSERT_EQ(loadBytes(layered, s.screen, richMap().bytes()), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(plain.blockAt(x, y).flags, layered.blockAt(x, y).flags);
}

struct BadFile {
    const char* name;
    const char* reason;  // part of the reason the reader gives, so each row fails for its own fault
    // A function and not the bytes themselves, so a row's file is built when the loop reaches it
    // and the table holds no large maps.
    std::function<std::vector<uint8_t>()> make;
};

// Edits the finished chunks, for damage the writer itself would not make. The chunks are already
// taken from the writer when the edit runs, so a change to the writer passed along does not reach
// the file.
std::vector<uint8_t> withChunks(const std::function<void(CMapWriter&, std::vector<MapChunk>&)>& edit, int depth = 8) {
    CMapWriter w = richMap(depth);
    std::vector<MapChunk> chunks = w.chunks();
    edit(w, chunks);
    return CMapWriter::assemble(chunks);
}

// Edits the writer before it makes the chunks, for files that are consistent in themselves but
// hold a value the reader must refuse.
std::vector<uint8_t> withWriter(const std::function<void(CMapWriter&)>& edit, int depth = 8) {
    CMapWriter w = richMap(depth);
    edit(w);
    return w.bytes();
}

std::vector<uint8_t> without(const char* id) {
    return withChunks([id](CMapWriter&, std::vector<MapChunk>& c) {
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i].id == id) c.erase(c.begin() + long(i));
    });
}

// Overwrites one little-endian 32-bit value in a chunk body. The length stays, so the row gets
// past the size checks and fails on the value alone.
std::vector<uint8_t> patched(const char* id, size_t offset, int32_t value, int depth = 8) {
    return withChunks([=](CMapWriter&, std::vector<MapChunk>& c) { CMapWriter::putLe32(findChunk(c, id)->body, offset, value); }, depth);
}

// Takes bytes off the end of a body and lets the chunk's length follow, so the chunk is whole as a
// chunk and too short for what the header promises.
std::vector<uint8_t> cut(const char* id, size_t bytes) {
    return withChunks([=](CMapWriter&, std::vector<MapChunk>& c) { findChunk(c, id)->body.resize(findChunk(c, id)->body.size() - bytes); });
}

// ANDT of richMap: two frame entries (8 bytes), the end marker at 8, the record at 24..39.
constexpr size_t AnimRecordAt = 24;

// ANDT offsets count back from the end of its 40 bytes: -40 and -36 are the two frame entries, -32
// the end marker. So -44 lies before the body, -38 between two entries and -40 + 8 in the marker.
// In the record, current, first and end sit at 4, 8 and 12. BKDT records take 32 bytes and name
// graphics by byte offset; an 8-bit graphic has 256 bytes, so 3 * 256 is just past the last.
const BadFile badFiles[] = {
    {"empty file", "shorter than its FORM", [] { return std::vector<uint8_t>{}; }},
    {"shorter than the FORM header", "shorter than its FORM", [] { return std::vector<uint8_t>{'F', 'O', 'R', 'M', 0}; }},
    {"no FORM", "no FORM", [] { auto b = richMap().bytes(); b[0] = 'f'; return b; }},
    {"form length one more", "form length", [] { return CMapWriter::assemble(richMap().chunks(), {1, "FMAP"}); }},
    {"form length one less", "form length", [] { return CMapWriter::assemble(richMap().chunks(), {-1, "FMAP"}); }},
    {"form type not FMAP", "form type", [] { return CMapWriter::assemble(richMap().chunks(), {0, "FMAQ"}); }},
    {"chunk header cut short", "chunk header cut short", [] {
         auto b = richMap().bytes();
         b.insert(b.end(), {'A', 'B', 'C', 'D'});
         // The form length must count the four added bytes, or the row would be refused for its
         // form length before the reader came to the half header. The 8 bytes of FORM id and
         // length are not part of it.
         uint32_t form = uint32_t(b.size() - 8);
         // The form length is stored with its highest byte first, unlike the little-endian values
         // inside the chunk bodies.
         for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(form >> (24 - 8 * i));
         return b; }},
    {"missing MPHD", "no MPHD", [] { return without("MPHD"); }},
    {"missing BKDT", "no BKDT", [] { return without("BKDT"); }},
    {"missing BGFX", "no BGFX", [] { return without("BGFX"); }},
    {"missing BODY", "no BODY", [] { return without("BODY"); }},
    {"missing CMAP with 8-bit graphics", "without CMAP", [] { return without("CMAP"); }},
    {"MPHD of 23 bytes", "MPHD shorter", [] { return cut("MPHD", 1); }},
    {"CMAP of 767 bytes", "CMAP shorter", [] { return cut("CMAP", 1); }},
    {"graphic count 0", "graphic count", [] { return withWriter([](CMapWriter& w) { w.header.graphicCount = 0; }); }},
    {"graphic count 1024", "graphic count", [] { return withWriter([](CMapWriter& w) {
         while (w.graphics.size() < 1024) w.addIndexedGraphic([](int, int) { return uint8_t(0); });
     }); }},
    {"map 2 cells wide", "3 x 3", [] { return withWriter([](CMapWriter& w) { w.resize(2, 3); }); }},
    {"map 2 cells high", "3 x 3", [] { return withWriter([](CMapWriter& w) { w.resize(3, 2); }); }},
    // As signed 16-bit sizes these are -1 x -1; the reader called the map smaller than 3 x 3.
    {"header of 65535 x 65535 cells", "32768 cells or more", [] { return patched("MPHD", HeaderMapWidthAt, -1); }},
    {"map 65536 pixels wide", "65536", [] { return withWriter([](CMapWriter& w) { w.resize(4096, 3); w.layers[3].clear(); }); }},
    {"map 65536 pixels high", "65536", [] { return withWriter([](CMapWriter& w) { w.header.blockHeight = 8; w.graphics.clear();
         // The graphics are made again after the height changes, so they have 16 x 8 pixels and
         // agree with the header. 8192 cells of 8 pixels then give 65536.
         for (int k = 0; k < 3; ++k) w.addIndexedGraphic([](int, int) { return uint8_t(1); });
         w.resize(3, 8192); w.layers[3].clear(); }); }},
    {"block width 0", "block width", [] { return withWriter([](CMapWriter& w) { w.header.blockWidth = 0; }); }},
    {"block height 0", "block width", [] { return withWriter([](CMapWriter& w) { w.header.blockHeight = 0; }); }},
    {"unsupported depth 12", "depth", [] { return withWriter([](CMapWriter& w) { w.header.blockDepth = 12; }); }},
    {"ANDT without end marker", "end marker", [] { return patched("ANDT", 8, 0); }},
    {"ANDT length not a multiple of 4", "multiple of 4", [] { return withChunks([](CMapWriter&, std::vector<MapChunk>& c) {
         // One byte in front makes the body 41 long. Offsets count from the end, so the entries
         // and records keep their places and the length is the one fault.
         auto& b = findChunk(c, "ANDT")->body; b.insert(b.begin(), 0); }); }},
    {"BGFX shorter than the header says", "BGFX shorter", [] { return cut("BGFX", 1); }},
    {"BKDT shorter than the header says", "BKDT shorter", [] { return cut("BKDT", 1); }},
    {"BODY shorter than the header says", "layer shorter", [] { return cut("BODY", 2); }},
    {"LYR3 shorter than the header says", "layer shorter", [] { return cut("LYR3", 2); }},
    {"cell not at a block record", "cell outside BKDT", [] { return withWriter([](CMapWriter& w) { w.setCell(0, 0, 33); }); }},
    {"cell past the block table", "cell outside BKDT", [] { return withWriter([](CMapWriter& w) { w.setBlock(0, 0, 3); }); }},
    {"animated cell without ANDT", "without ANDT", [] { return without("ANDT"); }},
    {"animated cell not at a record", "animated cell outside", [] { return withWriter([](CMapWriter& w) { w.setCell(0, 0, -20); }); }},
    {"animated cell at the end marker", "animated cell outside", [] { return withWriter([](CMapWriter& w) { w.setAnimation(0, 0, 1); }); }},
    {"background not at a graphic", "background", [] { return patched("BKDT", 0, 5); }},
    {"background past BGFX", "background", [] { return patched("BKDT", 0, 3 * 256); }},
    {"negative background", "background", [] { return patched("BKDT", 0, -256); }},
    {"foreground past BGFX", "foreground", [] { return patched("BKDT", 32 + 4, 3 * 256); }},
    {"foreground3 not at a graphic", "foreground", [] { return patched("BKDT", 32 + 12, 1); }},
    {"frame entry not at a record", "frame list entry", [] { return patched("ANDT", 0, 40); }},
    {"frame entry past BKDT", "frame list entry", [] { return patched("ANDT", 4, 3 * 32); }},
    {"frame entry negative", "frame list entry", [] { return patched("ANDT", 4, -32); }},
    {"current outside the body", "frame reference", [] { return patched("ANDT", AnimRecordAt + 4, -44); }},
    {"current not at an entry", "frame reference", [] { return patched("ANDT", AnimRecordAt + 4, -38); }},
    {"current outside its frames", "current frame", [] { return patched("ANDT", AnimRecordAt + 4, -40 + 8); }},
    {"first in the end marker", "frame range", [] { return patched("ANDT", AnimRecordAt + 8, -40 + 8); }},
    {"end before first", "frame range", [] { return withChunks([](CMapWriter&, std::vector<MapChunk>& c) {
         // Both offsets name real entries, but first is now the second entry and end the first, so
         // the range runs backwards.
         CMapWriter::putLe32(findChunk(c, "ANDT")->body, AnimRecordAt + 8, -36);
         CMapWriter::putLe32(findChunk(c, "ANDT")->body, AnimRecordAt + 12, -40); }); }},
    {"end positive", "frame reference", [] { return patched("ANDT", AnimRecordAt + 12, 4); }},
    {"last chunk runs past the end of the file", "past the end", [] { return withChunks([](CMapWriter&, std::vector<MapChunk>& c) {
         c.back().declaredLength = int64_t(c.back().body.size()) + 10; }); }},
    {"chunk asks for 4 GB", "past the end", [] { return withChunks([](CMapWriter&, std::vector<MapChunk>& c) {
         // An end worked out in 32 bits would wrap: the body starts at 20, and 20 + 0xFFFFFFF0
         // leaves 4, which looks like a place inside the file.
         c.insert(c.begin(), MapChunk{"BGFX", {}, 0xFFFFFFF0}); }); }},
    {"MPHD asks for 4 GB", "past the end", [] { return withChunks([](CMapWriter&, std::vector<MapChunk>& c) {
         c.front().declaredLength = 0xFFFFFFFF; }); }},
};

TEST(MapReader, RefusesEveryBadFile) {
    TestScreen s(16);
    for (const BadFile& row : badFiles) {
        // A new map for each row, so its status and reason cannot be left over from the row
        // before.
        CTileMap map;
        EXPECT_EQ(loadBytes(map, s.screen, row.make()), -1) << row.name;
        EXPECT_EQ(map.status(), MapBadFile) << row.name;
        EXPECT_NE(std::string(map.failureReason()).find(row.reason), std::string::npos)
            << row.name << ": " << map.failureReason();
    }
}

TEST(MapReader, RichMapLoadsAtEveryDepth) {
    // The bad-file rows are single damages of these; each must load whole.
    for (int depth : {8, 15, 16, 24, 32}) {
        // Starts as the failure value, so a result that was not filled in cannot pass for success.
        int result = -1;
        EXPECT_EQ(loadStatus(richMap(depth).bytes(), &result), MapOk) << depth;
        EXPECT_EQ(result, 0) << depth;
    }
}

TEST(MapReader, HiColourMapNeedsNoColourTable) {
    CMapWriter w = richMap(16);
    w.hasColorTable = false;
    int result = -1;
    EXPECT_EQ(loadStatus(w.bytes(), &result), MapOk);
    EXPECT_EQ(result, 0);
}

TEST(MapReader, SecondLoadReplacesTheFirst) {
    TestScreen s(16);
    CTileMap map;
    ASSERT_EQ(loadBytes(map, s.screen, richMap().bytes()), 0);
    // This map has no animation and no layer 3, and cell (1, 0) shows block 1 where the first map
    // has block 0. Anything kept from the first load would show in the checks below.
    CMapWriter other = gradientMap(7, 5, 2);
    ASSERT_EQ(loadBytes(map, s.screen, other.bytes()), 0);
    EXPECT_EQ(map.widthInCells(), 7);
    EXPECT_TRUE(map.animations().empty());
    EXPECT_FALSE(map.hasLayer(3));
    EXPECT_EQ(map.blockAt(1, 0).flags, 1);
    // A failed load keeps the status and drops what the last one held.
    EXPECT_EQ(loadBytes(map, s.screen, without("BODY")), -1);
    EXPECT_EQ(map.status(), MapBadFile);
    EXPECT_NE(std::string(map.failureReason()), "");
}
