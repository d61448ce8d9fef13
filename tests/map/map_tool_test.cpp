// tests/map/map_tool_test.cpp -- quazo-map end to end: exit codes, the info JSON and the pictures' sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "map_fixtures.h"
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

TEST_F(ToolFixture, ExitCodes) {
    struct Row {
        std::string arguments;
        int code;
        const char* says;
    } rows[] = {
        {"info " + bad.path, 3, "status 2: form length"},
        {"info no-such-map.fmp", 4, "status 3"},
        {"", 1, "no command"},
        {"paint " + good.path, 1, "unknown command"},
        {"render " + good.path + " " + picture.path + " --depth 12", 1, "bad value for --depth"},
        {"render " + good.path + " " + picture.path + " --layers bg,xx", 1, "bad value for --layers"},
        {"render " + good.path + " " + picture.path + " --scroll 5", 1, "bad value for --scroll"},
        {"render " + good.path + " " + picture.path + " --ticks", 1, "without a value"},
        {"flags " + good.path, 1, "flags takes"},
        {"render " + bad.path + " " + picture.path, 3, "status 2"},
    };
    for (const Row& row : rows) {
        ToolRun run = tool(row.arguments);
        EXPECT_EQ(run.code, row.code) << row.arguments << ": " << run.out;
        EXPECT_NE(run.out.find(row.says), std::string::npos) << row.arguments << ": " << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << row.arguments << ": " << run.out;
    }
}

TEST_F(ToolFixture, RenderAndFlagsWritePictures) {
    ToolRun run = tool("render " + good.path + " " + picture.path + " --scroll 5,7 --size 200x150 --depth 16 --layers bg --ticks 3");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(pngSize(picture.path), std::make_pair(200, 150));
    run = tool("flags " + good.path + " " + picture.path);
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(pngSize(picture.path), std::make_pair(30 * 8, 20 * 8));
}
