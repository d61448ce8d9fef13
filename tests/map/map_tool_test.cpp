// tests/map/map_tool_test.cpp -- quazo-map end to end: exit codes, the info JSON and the pictures' sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/soft/png.h"
#include "map_fixtures.h"
#include "support/not_a_file.h"
#include "tool_run.h"

using namespace maptest;

namespace {

// Width and height from a PNG's IHDR, or (0, 0).
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto be = [&](size_t at) {
        return int(uint8_t(b[at])) << 24 | int(uint8_t(b[at + 1])) << 16 | int(uint8_t(b[at + 2])) << 8 | int(uint8_t(b[at + 3]));
    };
    return {be(16), be(20)};
}

// A PNG's pixels as RGB bytes, or nothing.
std::vector<uint8_t> pngPixels(const std::string& path) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!soft::readPng(path, width, height, rgb)) rgb.clear();
    return rgb;
}

struct ToolFixture : ::testing::Test {
    void SetUp() override {
        CMapWriter w = gradientMap(30, 20, 4);
        w.addAnimation(MapAnimation{1, 0, {1, 2}, 0});
        w.setAnimation(3, 3, 0);
        w.setAnimation(4, 3, 0);
        w.blocks[1].flags = 3;
        ASSERT_TRUE(w.writeFile(good.path));
        std::vector<uint8_t> damaged = w.bytes();
        damaged.pop_back();
        ASSERT_TRUE(CMapWriter::writeBytes(bad.path, damaged));
    }
    TempFile good{"tool_good.fmp"}, bad{"tool_bad.fmp"}, picture{"tool_out.png"};
};

}  // namespace

TEST_F(ToolFixture, InfoDescribesAGoodMap) {
    ToolRun run = tool("info " + good.path);
    EXPECT_EQ(run.code, 0) << run.out;
    for (const char* part : {"\"status\": 0", "\"mapWidth\": 30", "\"blockDepth\": 24", "\"graphicCount\": 4",
                             "{\"id\": \"MPHD\", \"length\": 24}, {\"id\": \"BKDT\", \"length\": 128}, {\"id\": \"ANDT\"",
                             "{\"id\": \"BODY\", \"length\": 1200}", "\"animations\": 1", "\"animatedCells\": 2"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " in " << run.out;
    }
}

// 0 done, 1 a command line the tool does not take, 2 a command it cannot carry out, whatever the
// command: info, render and flags answered 1 + the map's status, export and import 2.
TEST_F(ToolFixture, ExitCodes) {
    testsupport::ScratchFolder scratch;
    const std::filesystem::path pipe = scratch.path() / "Map.fmp";
    const std::filesystem::path folder = scratch.path() / "folder.fmp";
    ASSERT_TRUE(testsupport::putInPlace(pipe, testsupport::NotAFile::Pipe));
    ASSERT_TRUE(testsupport::putInPlace(folder, testsupport::NotAFile::Folder));
    const std::filesystem::path tmxPipe = scratch.path() / "pipe.tmx";
    const std::filesystem::path tmxFolder = scratch.path() / "folder.tmx";
    ASSERT_TRUE(testsupport::putInPlace(tmxPipe, testsupport::NotAFile::Pipe));
    ASSERT_TRUE(testsupport::putInPlace(tmxFolder, testsupport::NotAFile::Folder));
    struct Row {
        std::string arguments;
        int code;
        std::string says;
    } rows[] = {
        {"info " + bad.path, 2, "status 2: form length"},
        {"info no-such-map.fmp", 2, "no-such-map.fmp: status 3"},
        // A named pipe made the tool wait for a writer forever; a folder was misread.
        {"info " + pipe.string(), 2, "Map.fmp: status 3: cannot open"},
        {"render " + folder.string() + " " + picture.path, 2, "folder.fmp: status 3: cannot open"},
        // Import waited on a pipe too, and called a folder larger than 256 MiB.
        {"import " + tmxPipe.string() + " " + (scratch.path() / "out.fmp").string(), 2, "cannot open " + tmxPipe.string()},
        {"import " + tmxFolder.string() + " " + (scratch.path() / "out.fmp").string(), 2, "cannot open " + tmxFolder.string()},
        {"", 1, "no command"},
        {"paint " + good.path, 1, "unknown command"},
        {"render " + good.path + " " + picture.path + " --depth 12", 1, "bad value for --depth"},
        {"render " + good.path + " " + picture.path + " --layers bg,xx", 1, "bad value for --layers"},
        {"render " + good.path + " " + picture.path + " --scroll 5", 1, "bad value for --scroll"},
        {"render " + good.path + " " + picture.path + " --ticks", 1, "without a value"},
        {"flags " + good.path, 1, "flags takes"},
        {"render " + good.path + " out.jpg", 1, "render writes a .png file"},
        {"flags " + good.path + " out.PNG.txt", 1, "flags writes a .png file"},
        {"render " + bad.path + " " + picture.path, 2, "status 2"},
        {"flags " + good.path + " " + (scratch.path() / "no-folder" / "out.png").string(), 2, "cannot write"},
        {"export " + bad.path + " " + (scratch.path() / "level.tmx").string(), 2, "status 2"},
    };
    testsupport::HangGuard guard;
    for (const Row& row : rows) {
        ToolRun run = tool(row.arguments);
        EXPECT_EQ(run.code, row.code) << row.arguments << ": " << run.out;
        EXPECT_NE(run.out.find(row.says), std::string::npos) << row.arguments << ": " << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << row.arguments << ": " << run.out;
    }
}

// A map of more than 16 384 cells across has a flag picture wider than a PNG may be: the tool said
// "cannot write" as if the disk had refused.
TEST(MapTool, FlagsOfAMapTooWideSayWhy) {
    CMapWriter w;
    w.header.blockWidth = w.header.blockHeight = 1;
    w.resize(16385, 3);
    w.addSolidGraphic(MapRgb{10, 20, 30});
    w.addBlock(MapBlock{0, 0, 0, 0, 1});
    TempFile map{"tool_wide.fmp"}, picture{"tool_wide.png"};
    ASSERT_TRUE(w.writeFile(map.path));
    ToolRun run = tool("flags " + map.path + " " + picture.path);
    EXPECT_EQ(run.code, 2) << run.out;
    EXPECT_NE(run.out.find("16385 x 3 cells is 16385 x 3 pixels, more than the 16384"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("cannot write"), std::string::npos) << run.out;
}

// render --ticks stepped every animation tick by tick: 100 000 animations and a million ticks did
// not end in two minutes. Now the ticks cost nothing, and the picture is the one of the same state.
TEST(MapTool, RenderTicksCostNothingPerTick) {
    CMapWriter w = gradientMap(40, 30, 4);
    for (int i = 0; i < 20000; ++i) w.addAnimation(MapAnimation{static_cast<uint8_t>(1 + i % 8), uint8_t(i % 7), {1, 2, 3}, 0});
    for (int x = 0; x < 40; ++x) w.setAnimation(x, 5, x * 50);
    TempFile map{"tool_ticks.fmp"}, late{"tool_ticks_late.png"}, early{"tool_ticks_early.png"};
    ASSERT_TRUE(w.writeFile(map.path));
    // 10^8 ticks come to the same frames as 10^8 mod 5040 (every period here divides 5040).
    ToolRun run = tool("render " + map.path + " " + late.path + " --size 640x480 --ticks 100000000", 60);
    ASSERT_EQ(run.code, 0) << run.out;
    run = tool("render " + map.path + " " + early.path + " --size 640x480 --ticks " + std::to_string(100000000 % 5040), 60);
    ASSERT_EQ(run.code, 0) << run.out;
    std::ifstream a(late.path, std::ios::binary), b(early.path, std::ios::binary);
    EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                           std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>()));
}

TEST_F(ToolFixture, RenderAndFlagsWritePictures) {
    ToolRun run = tool("render " + good.path + " " + picture.path + " --scroll 5,7 --size 200x150 --depth 16 --layers bg --ticks 3");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(pngSize(picture.path), std::make_pair(200, 150));
    run = tool("flags " + good.path + " " + picture.path);
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(pngSize(picture.path), std::make_pair(30 * 8, 20 * 8));
}

// A view narrower or lower than three blocks: the map's draw covered three blocks all the same, so a
// smaller picture failed ("the background draw failed") or showed black strips. Now each size shows the
// map under it, at the top-left corner of the map and where a scroll at the far corner holds it.
TEST(MapTool, RenderBelowThreeBlocksShowsTheMapUnderTheView) {
    const CMapWriter w = gradientMap(30, 20, 4);
    TempFile map{"tool_small.fmp"}, small{"tool_small.png"}, large{"tool_small_large.png"};
    ASSERT_TRUE(w.writeFile(map.path));
    struct Case {
        int width, height;
        int scrollX, scrollY;
    } cases[] = {{47, 100, 0, 0}, {16, 16, 0, 0}, {1, 1, 7, 9}, {20, 40, 5, 7}, {10, 12, 100000, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.scrollX << "," << c.scrollY);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        ToolRun run = tool("render " + map.path + " " + small.path + " --size " + size + " --scroll " +
                           std::to_string(c.scrollX) + "," + std::to_string(c.scrollY));
        ASSERT_EQ(run.code, 0) << run.out;
        // The same pixels cut from the whole map's picture.
        const int x = std::min(c.scrollX, 30 * 16 - c.width), y = std::min(c.scrollY, 20 * 16 - c.height);
        ASSERT_EQ(tool("render " + map.path + " " + large.path + " --size 480x320").code, 0);
        const std::vector<uint8_t> got = pngPixels(small.path), whole = pngPixels(large.path);
        ASSERT_EQ(got.size(), size_t(c.width) * c.height * 3);
        ASSERT_EQ(whole.size(), size_t(480) * 320 * 3);
        int bad = 0;
        for (int row = 0; row < c.height && bad < 3; ++row)
            for (int column = 0; column < c.width && bad < 3; ++column)
                for (int i = 0; i < 3; ++i)
                    if (got[(size_t(row) * c.width + column) * 3 + i] !=
                        whole[(size_t(y + row) * 480 + x + column) * 3 + i]) {
                        ++bad;
                        ADD_FAILURE() << "pixel " << column << "," << row;
                        break;
                    }
    }
}
