// tests/map/map_tiled_test.cpp -- the level to Tiled and back: the game's Map.fmp through export and
// import, and through Tiled itself, draws and collides as before and plays the same replay; a level
// made in Tiled imports and plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "kit/soft/png.h"
#include "map_fixtures.h"
#include "tool_run.h"

using namespace maptest;
namespace fs = std::filesystem;

namespace {

// Every cell's pictures and flag bits, tick by tick from the reset, compared between two maps.
class CMapComparison {
public:
    // "" when both maps show the same pictures and flags at every cell and tick; else the first
    // difference.
    std::string compare(const std::string& expectedPath, const std::string& actualPath) {
        TestScreen screen(32, 64, 64);
        CTileMap expected, actual;
        expected.setColorKey(0);
        actual.setColorKey(0);
        if (expected.load(screen.screen, expectedPath.c_str(), 0, 0, 64, 64) != 0) return "cannot load " + expectedPath;
        if (actual.load(screen.screen, actualPath.c_str(), 0, 0, 64, 64) != 0) return "cannot load " + actualPath + ": " + actual.failureReason();
        if (expected.widthInCells() != actual.widthInCells() || expected.heightInCells() != actual.heightInCells()) return "sizes differ";
        expected.resetAnimations();
        actual.resetAnimations();
        const int ticks = std::max(cycle(expected), cycle(actual));
        // Static cells cannot change after the first tick; animated ones are looked at every tick.
        std::vector<std::pair<int, int>> animated;
        for (int y = 0; y < expected.heightInCells(); ++y)
            for (int x = 0; x < expected.widthInCells(); ++x)
                if (isAnimatedCell(expected.cellValue(x, y)) || isAnimatedCell(actual.cellValue(x, y))) animated.emplace_back(x, y);
        std::vector<std::pair<int, int>> all;
        for (int y = 0; y < expected.heightInCells(); ++y)
            for (int x = 0; x < expected.widthInCells(); ++x) all.emplace_back(x, y);
        for (int tick = 0; tick <= ticks; ++tick) {
            for (const auto& [x, y] : tick == 0 ? all : animated) {
                const BlockRecord& a = expected.blockAt(x, y);
                const BlockRecord& b = actual.blockAt(x, y);
                bool same = (a.flags & 3) == (b.flags & 3) && picture(a.background) == picture(b.background) &&
                            picture(a.foreground1) == picture(b.foreground1) && picture(a.foreground2) == picture(b.foreground2) &&
                            picture(a.foreground3) == picture(b.foreground3);
                if (!same) return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") differs at tick " + std::to_string(tick);
            }
            expected.updateAnimations();
            actual.updateAnimations();
        }
        return "";
    }

private:
    // Long enough for every animation to come round again: a ping-pong takes two passes.
    static int cycle(const CTileMap& map) {
        int longest = 1;
        for (const CTileMap::AnimRecord& a : map.animations()) longest = std::max(longest, (a.delay + 1) * 2 * std::max(1, a.end - a.first));
        return longest;
    }
    // The same number for the same pixels, whichever map the surface belongs to; -1 for none.
    int picture(const Surface* surface) {
        if (!surface) return -1;
        auto found = bySurface_.find(surface);
        if (found != bySurface_.end()) return found->second;
        std::vector<uint8_t> rgb;
        soft::surfaceToRgb(*surface, rgb);
        int id = byPixels_.emplace(rgb, int(byPixels_.size())).first->second;
        bySurface_[surface] = id;
        return id;
    }
    std::map<const Surface*, int> bySurface_;
    std::map<std::vector<uint8_t>, int> byPixels_;
};


const char* const ReplayKeys =
    "1 60 kp6\n61 90 lshift\n91 200 kp2\n201 260 kp9 lshift\n300 420 kp4\n421 500 lshift\n520 700 kp8\n"
    "701 760 kp3\n800 1000 kp1\n";

// The trace of a 1000-frame replay with keys and 200 wanderers on the data in folder.
std::string replayTrace(const std::string& folder, const TempDir& scratch, const std::string& name, int frames = 1000,
                        const std::string& more = "") {
    std::ofstream(scratch / "keys.txt") << ReplayKeys;
    ToolRun run = runCommand(std::string(QUAZO_REPLAY) + " --data " + folder + " --frames " + std::to_string(frames) +
                             " --wanderers 200 --keys " + (scratch / "keys.txt") + " --trace " + (scratch / name) + more);
    EXPECT_EQ(run.code, 0) << run.out;
    return readFile(scratch / name);
}

TEST(TiledRoundTrip, TheGamesLevelComesBackTheSame) {
    TempDir dir;
    ToolRun run = tool("export Map.fmp " + (dir / "level.tmx"));
    ASSERT_EQ(run.code, 0) << run.out;
    for (const char* name : {"level.tmx", "level.tsx", "level.png", "level-flags.png"}) EXPECT_TRUE(fs::exists(dir / name)) << name;
    run = tool("import " + (dir / "level.tmx") + " " + (dir / "Map.fmp"));
    ASSERT_EQ(run.code, 0) << run.out;
    // Export keeps the numbering of graphics, blocks and animations, so the file itself comes back.
    EXPECT_TRUE(readFile("Map.fmp") == readFile(dir / "Map.fmp")) << "the round trip changed Map.fmp's bytes";
    EXPECT_EQ(CMapComparison().compare("Map.fmp", dir / "Map.fmp"), "");

    GameFolder original("Map.fmp"), roundTripped(dir / "Map.fmp");
    const std::string expected = replayTrace(original.dir.path, dir, "original.jsonl");
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 1000);
    EXPECT_TRUE(expected == replayTrace(roundTripped.dir.path, dir, "round-tripped.jsonl")) << "the traces differ";
}

TEST(TiledRoundTrip, MapsOfEveryDepthComeBackTheSame) {
    // Foregrounds, flags and animations whose graphics and flags change from frame to frame.
    for (int depth : {8, 15, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        CMapWriter w;
        w.header.blockDepth = depth;
        for (int i = 0; i < 256; ++i) w.setColor(i, MapRgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        w.resize(40, 30);  // the smallest map import takes: the game's view
        for (int k = 0; k < 6; ++k) {
            if (depth == 8) w.addIndexedGraphic([k](int x, int y) { return uint8_t(k * 40 + x + y); });
            else w.addGraphic([k](int x, int y) { return gradientColor(k, x, y); });
        }
        w.addBlock(MapBlock{0, 0, 0, 0, 0});
        w.addBlock(MapBlock{1, 2, 0, 0, BlockStopsWalkers});
        w.addBlock(MapBlock{3, 0, 4, 0, BlockStopsBullets});
        w.addBlock(MapBlock{5, 4, 0, 2, BlockStopsWalkers | BlockStopsBullets});
        w.addAnimation(MapAnimation{AnimPingPongForward, 3, {1, 2, 3}, 0});
        w.addAnimation(MapAnimation{AnimOnceHold, 0, {3, 0}, 0});
        w.addAnimation(MapAnimation{AnimLoopBackward, 200, {2}, 0});
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                if ((x + y) % 5 == 0) w.setAnimation(x, y, (x + y) / 5 % 3);
                else w.setBlock(x, y, (x * y) % 4);
            }
        TempDir dir;
        ASSERT_TRUE(w.writeFile(dir / "in.fmp"));
        ASSERT_EQ(tool("export " + (dir / "in.fmp") + " " + (dir / "level.tmx")).code, 0);
        ToolRun run = tool("import " + (dir / "level.tmx") + " " + (dir / "out.fmp"));
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_TRUE(readFile(dir / "in.fmp") == readFile(dir / "out.fmp")) << "the bytes differ";
        EXPECT_EQ(CMapComparison().compare(dir / "in.fmp", dir / "out.fmp"), "");
    }
}

TEST(TiledRoundTrip, WhatTiledWritesReadsTheSame) {
    if (!tiledInstalled()) GTEST_SKIP() << "Tiled is not installed (scripts/setup-debian.sh test installs it)";
    TempDir dir;
    ToolRun run = tool("export Map.fmp " + (dir / "level.tmx"));
    ASSERT_EQ(run.code, 0) << run.out;
    run = tiled(dir, "--export-map json level.tmx level.tmj");
    ASSERT_EQ(run.code, 0) << run.out;
    run = tiled(dir, "--export-map tmx level.tmj again.tmx");
    ASSERT_EQ(run.code, 0) << run.out;
    GameFolder original("Map.fmp");
    const std::string expected = replayTrace(original.dir.path, dir, "original.jsonl");
    for (const char* name : {"level.tmj", "again.tmx"}) {
        SCOPED_TRACE(name);
        const std::string map = dir / (std::string(name) + ".fmp");
        run = tool("import " + (dir / name) + " " + map);
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(CMapComparison().compare("Map.fmp", map), "");
        GameFolder imported(map);
        EXPECT_TRUE(expected == replayTrace(imported.dir.path, dir, std::string(name) + ".jsonl")) << "the traces differ";
    }
}

TEST(TiledRoundTrip, EditsInTiledReachTheGame) {
    // A map author paints a wall across the first view: the cells take the wall's picture and flags.
    TempDir dir;
    ASSERT_EQ(tool("export Map.fmp " + (dir / "level.tmx")).code, 0);
    std::string tmx = readFile(dir / "level.tmx");
    // In the flags layer the second row's first cell becomes the tile that stops walkers and bullets.
    size_t layer = tmx.find("<layer id=\"5\" name=\"flags\"");
    size_t set = tmx.find("name=\"flags\" tilewidth");
    ASSERT_NE(layer, std::string::npos);
    ASSERT_NE(set, std::string::npos);
    const int firstGid = std::stoi(tmx.substr(tmx.rfind("firstgid=\"", set) + 10));
    size_t data = tmx.find("<data encoding=\"csv\">\n", layer) + std::string("<data encoding=\"csv\">\n").size();
    size_t row = tmx.find('\n', data) + 1;
    tmx.replace(row, tmx.find(',', row) - row, std::to_string(firstGid + 3));
    std::ofstream(dir / "level.tmx", std::ios::binary) << tmx;
    ASSERT_EQ(tool("import " + (dir / "level.tmx") + " " + (dir / "Map.fmp")).code, 0);
    TestScreen screen(32, 64, 64);
    CTileMap map;
    ASSERT_EQ(map.load(screen.screen, (dir / "Map.fmp").c_str(), 0, 0, 64, 64), 0) << map.failureReason();
    EXPECT_EQ(map.blockAt(0, 1).flags, BlockStopsWalkers | BlockStopsBullets);
}

TEST(TiledLevel, AMapMadeInTiledImportsAndPlays) {
    TempDir dir;
    const std::string fixture = std::string(QUAZO_TEST_FIXTURES) + "/meadow/meadow.tmx";
    ToolRun run = tool("import " + fixture + " " + (dir / "meadow.fmp"));
    ASSERT_EQ(run.code, 0) << run.out;

    TestScreen screen(32, 64, 64);
    CTileMap map;
    ASSERT_EQ(map.load(screen.screen, (dir / "meadow.fmp").c_str(), 0, 0, 64, 64), 0) << map.failureReason();
    EXPECT_EQ(map.widthInCells(), 48);
    EXPECT_EQ(map.blockDepth(), 24) << "the depth when the map names none";
    // Collision from the tiles' properties: walls stop everyone, hedges and water the walkers.
    struct Cell {
        int x, y;
        uint8_t flags;
        bool animated, foreground;
    } cells[] = {{0, 0, 3, false, false}, {4, 24, 1, false, false}, {36, 10, 1, true, false},
                 {10, 18, 0, false, false}, {20, 6, 0, false, true}, {10, 10, 0, false, false}};
    for (const Cell& c : cells) {
        EXPECT_EQ(map.blockAt(c.x, c.y).flags, c.flags) << c.x << "," << c.y;
        EXPECT_EQ(isAnimatedCell(map.cellValue(c.x, c.y)), c.animated) << c.x << "," << c.y;
        EXPECT_EQ(map.blockAt(c.x, c.y).foreground1 != nullptr, c.foreground) << c.x << "," << c.y;
    }
    // The water's three frames of 200 ms step every 12 ticks, looping forward.
    ASSERT_EQ(map.animations().size(), 1u);
    EXPECT_EQ(map.animations()[0].type, AnimLoopForward);
    EXPECT_EQ(map.animations()[0].delay, 11);
    EXPECT_EQ(map.animations()[0].end - map.animations()[0].first, 3);

    GameFolder game(dir / "meadow.fmp");
    const std::string trace = replayTrace(game.dir.path, dir, "meadow.jsonl", 300);
    ASSERT_EQ(std::count(trace.begin(), trace.end(), '\n'), 300);
    // The hero (kind 1, listed first) walks east from its start in the first second.
    auto heroX = [&](int frame) {
        size_t line = trace.find("{\"frame\":" + std::to_string(frame) + ",");
        size_t at = trace.find("\"actors\":[[1,", line);
        return line == std::string::npos || at == std::string::npos ? -1 : std::stoi(trace.substr(at + 13));
    };
    EXPECT_EQ(heroX(1), 164);
    EXPECT_GT(heroX(60), 164 + 16 * 10);

    // --map imports the same map in memory, whatever Map.fmp the data folder holds.
    EXPECT_TRUE(trace == replayTrace(fs::current_path().string(), dir, "meadow-map.jsonl", 300, " --map " + fixture))
        << "--map plays another level than import makes";
}

}  // namespace
