// tests/app/level_test.cpp -- the level given with --map: the watch on its files, and its reload on
// save through the shell on the headless back end (a refused save keeps the level that runs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "actors/hero.h"
#include "app/builtin_resources.h"
#include "app/level_file.h"
#include "app/level_reload.h"
#include "app/level_watch.h"
#include "app/shell.h"
#include "game/game.h"
#include "kit/soft/png.h"
#include "map/tile_map.h"
#include "support/data_folder.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using level::CLevelWatch;
using Clock = std::chrono::steady_clock;

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Writes the file as an editor that saves safely does: a new file moved over the old one.
void saveByRename(const fs::path& path, const std::string& text) {
    writeFile(path.string() + ".saving", text);
    fs::rename(path.string() + ".saving", path);
}

// Calls poll until it answers true or a second and a half has gone; the time it took, or -1.
template <typename Poll>
double secondsUntil(Poll poll) {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(1500)) {
        if (poll()) return std::chrono::duration<double>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// Whether poll stays false for that long.
template <typename Poll>
bool quietFor(Poll poll, int milliseconds) {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(milliseconds)) {
        if (poll()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(LevelWatch, SeesEachKindOfSaveOnceAndNothingElse) {
    for (CLevelWatch::Method method : {CLevelWatch::Method::Best, CLevelWatch::Method::Poll}) {
        SCOPED_TRACE(method == CLevelWatch::Method::Best ? "inotify" : "poll");
        testsupport::ScratchFolder dir;
        fs::create_directory(dir.path() / "tiles");
        const fs::path map = dir.path() / "level.tmx", picture = dir.path() / "tiles/meadow.png";
        writeFile(map, "map");
        writeFile(picture, "picture");
        CLevelWatch watch(method);
        watch.watch({map.string(), picture.string(), (dir.path() / "later.tsx").string()});
#if defined(__linux__)
        EXPECT_EQ(watch.usesNotify(), method == CLevelWatch::Method::Best);
#endif
        auto changed = [&] { return watch.changed(); };
        EXPECT_TRUE(quietFor(changed, 300)) << "nothing was saved";
        writeFile(dir.path() / "notes.txt", "a file beside the map");
        EXPECT_TRUE(quietFor(changed, 300)) << "another file";

        struct Save {
            const char* name;
            std::function<void()> save;
        } saves[] = {
            {"written in place", [&] { writeFile(map, "map, saved"); }},
            {"moved over the old one", [&] { saveByRename(picture, "picture, saved"); }},
            {"a file that was not there", [&] { writeFile(dir.path() / "later.tsx", "tileset"); }},
        };
        for (const Save& s : saves) {
            SCOPED_TRACE(s.name);
            // The poll compares times; a save within the same tick of the file system's clock would not show.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            s.save();
            const double seconds = secondsUntil(changed);
            EXPECT_GE(seconds, 0) << "not seen";
            EXPECT_LT(seconds, 1.0);
            EXPECT_TRUE(quietFor(changed, 300)) << "seen twice";
        }
    }
}

// The reload reads the files after changed() and then watches what it read: a save between the two
// (Tiled writing the tileset while the map is imported) must bring one more reload, not be lost.
TEST(LevelWatch, ASaveWhileTheFilesAreReadIsSeenByTheNewWatch) {
    for (CLevelWatch::Method method : {CLevelWatch::Method::Best, CLevelWatch::Method::Poll}) {
        SCOPED_TRACE(method == CLevelWatch::Method::Best ? "inotify" : "poll");
        testsupport::ScratchFolder dir;
        const fs::path map = dir.path() / "level.tmx";
        writeFile(map, "map");
        CLevelWatch watch(method);
        watch.watch({map.string()});
        auto changed = [&] { return watch.changed(); };
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        writeFile(map, "map, saved");
        ASSERT_GE(secondsUntil(changed), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        saveByRename(map, "map, saved again while it was read");
        watch.watch({map.string()});
        EXPECT_GE(secondsUntil(changed), 0) << "the second save was lost";
    }
}

// Two pictures of one name, one in a folder that is not there yet: that folder cannot be watched, so
// the files are polled, and the picture saved once the folder comes is seen.
TEST(LevelWatch, AFileInAFolderNotThereIsSeenWhenItComes) {
    testsupport::ScratchFolder dir;
    fs::create_directory(dir.path() / "grass");
    writeFile(dir.path() / "grass/tiles.png", "picture");
    const fs::path later = dir.path() / "walls/tiles.png";
    CLevelWatch watch;
    watch.watch({(dir.path() / "grass/tiles.png").string(), later.string()});
    auto changed = [&] { return watch.changed(); };
    EXPECT_TRUE(quietFor(changed, 300));
    fs::create_directory(dir.path() / "walls");
    writeFile(later, "picture");
    EXPECT_GE(secondsUntil(changed), 0) << "not seen";
}

#if defined(__linux__)
// A folder busy with other files fills inotify's queue, and the save that comes then is dropped with
// the rest: the queue's overflow counts as a change.
TEST(LevelWatch, AFullQueueCountsAsAChange) {
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    if (!(limitFile >> limit) || limit <= 0 || limit > (1 << 20)) GTEST_SKIP() << "no inotify queue limit to fill";
    testsupport::ScratchFolder dir;
    const fs::path map = dir.path() / "level.tmx";
    writeFile(map, "map");
    const fs::path others[] = {dir.path() / "a.txt", dir.path() / "b.txt"};
    for (const fs::path& other : others) writeFile(other, "other");
    CLevelWatch watch;
    watch.watch({map.string()});
    ASSERT_TRUE(watch.usesNotify());
    // Two files in turn, since the same event twice in a row is queued once.
    for (long i = 0; i <= limit; ++i) fs::permissions(others[i % 2], i % 4 < 2 ? fs::perms(0644) : fs::perms(0600));
    writeFile(map, "map, saved");
    EXPECT_GE(secondsUntil([&] { return watch.changed(); }), 0) << "the save was lost with the queue";
}
#endif

// The map's folder removed and made again (a checkout, a sync): its watch ended with it, so the going
// is a change, and the watch that follows it sees the map saved in the new folder.
TEST(LevelWatch, AFolderMadeAgainIsWatchedAgain) {
    testsupport::ScratchFolder dir;
    const fs::path folder = dir.path() / "level", map = folder / "level.tmx";
    fs::create_directory(folder);
    writeFile(map, "map");
    CLevelWatch watch;
    watch.watch({map.string()});
    auto changed = [&] { return watch.changed(); };
    fs::remove_all(folder);
    EXPECT_GE(secondsUntil(changed), 0) << "the folder's going is not seen";
    watch.watch({map.string()});  // as the reload does after a refused save
    fs::create_directory(folder);
    writeFile(map, "map, saved");
    EXPECT_GE(secondsUntil(changed), 0) << "the map in the new folder is not seen";
}

// Between two looks changed() only reads the clock. A level of many pictures makes a look that came
// on every call cost seconds here, where a look of one file would pass unseen.
TEST(LevelWatch, CostsNothingWhileNothingChanges) {
    testsupport::ScratchFolder dir;
    std::vector<std::string> files;
    for (int i = 0; i < 64; ++i) {
        files.push_back((dir.path() / ("tiles" + std::to_string(i) + ".png")).string());
        writeFile(files.back(), "picture");
    }
    CLevelWatch watch(CLevelWatch::Method::Poll);
    watch.watch(files);
    const auto start = Clock::now();
    for (int i = 0; i < 100000; ++i) watch.changed();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.5);
}

// A 40 x 30 map of the meadow tileset: grass everywhere but cell (1, 1), which shows tile `cornerTile`.
std::string meadowMap(int cornerTile) {
    std::string cells;
    for (int i = 0; i < 40 * 30; ++i) cells += std::string(i ? "," : "") + (i == 41 ? std::to_string(cornerTile + 1) : "1");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" width=\"40\" "
           "height=\"30\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n <tileset firstgid=\"1\" source=\"meadow.tsx\"/>\n"
           " <layer id=\"1\" name=\"background\" width=\"40\" height=\"30\"><data encoding=\"csv\">" + cells +
           "</data></layer>\n</map>\n";
}

class LevelReload : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::DataFolder::sourceHasData()) GTEST_SKIP() << "the data files are not built";
        registerBuiltinResources();
        const fs::path fixtures = fs::path(QUAZO_TEST_FIXTURES) / "meadow";
        for (const char* name : {"meadow.tsx", "meadow.png"}) fs::copy_file(fixtures / name, dir.path() / name);
        map = (dir.path() / "level.tmx").string();
        writeFile(map, meadowMap(2));
    }
    void TearDown() override { shutDown(); }

    // The colours the map shows at cell (1, 1) now.
    std::vector<uint8_t> cornerPixels() const {
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(soft::surfaceToRgb(*g_game->map->blockAt(1, 1).background, rgb));
        return rgb;
    }

    testsupport::ScratchFolder dir;
    std::string map;
};

TEST_F(LevelReload, ASaveLoadsARefusedSaveKeepsTheLevelAndSaysWhy) {
    testsupport::DataFolder data;
    level::LevelFile first = level::readLevelFile(map);
    ASSERT_TRUE(first.ok()) << first.refusal;
    ASSERT_NE(startUp(ShellSetup{3, nullptr, first.bytes, "level.tmx"}), 0) << startFailure();
    std::vector<std::string> shown;
    level::CLevelReload reload(map, first.files, [&](const std::string& why) { shown.push_back(why); });
    auto poll = [&] { return reload.poll(); };
    const std::vector<uint8_t> wall = cornerPixels();
    EXPECT_TRUE(quietFor(poll, 300));

    // The map saved with another tile at (1, 1): a new level, the hero back at its start.
    g_game->hero->x += 16;
    saveByRename(map, meadowMap(0));
    EXPECT_GE(secondsUntil(poll), 0);
    ASSERT_TRUE(canRunFrame());
    const std::vector<uint8_t> grass = cornerPixels();
    EXPECT_NE(grass, wall);
    EXPECT_EQ(g_game->hero->x, 160);
    EXPECT_TRUE(shown.empty());
    // Reading the files again is no change of theirs: once loaded, the level stays.
    EXPECT_TRUE(quietFor(poll, 600)) << "loaded again with nothing saved";

    // A save Tiled was cut short in: refused, said once, and the game runs on the level it had.
    const CTileMap* before = g_game->map;
    writeFile(map, meadowMap(2).substr(0, 300));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(quietFor(poll, 600)) << "nothing new is loaded";
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("level.tmx"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("malformed XML"), std::string::npos) << shown[0];
    EXPECT_NE(said.find("the game goes on with the level it had"), std::string::npos) << said;
    EXPECT_EQ(g_game->map, before);
    EXPECT_TRUE(canRunFrame());
    EXPECT_EQ(runFrame(), KitOk);

    // The next good save loads, and the title is told the refusal is over.
    writeFile(map, meadowMap(2));
    EXPECT_GE(secondsUntil(poll), 0);
    EXPECT_EQ(cornerPixels(), wall);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "");

    // The tileset's picture saved anew: the level is made from it.
    soft::PngPicture picture;
    std::string error;
    const std::string png = (dir.path() / "meadow.png").string();
    ASSERT_TRUE(soft::readPngPicture(png, picture, error)) << error;
    // Every colour turned over: in the palette of an indexed picture, else in the pixels (not alpha).
    if (picture.indexed) {
        for (uint8_t& byte : picture.palette) byte = uint8_t(255 - byte);
    } else {
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            if (i % 4 != 3) picture.pixels[i] = uint8_t(255 - picture.pixels[i]);
        }
    }
    ASSERT_TRUE(soft::writePngPicture(png, picture));
    EXPECT_GE(secondsUntil(poll), 0);
    EXPECT_NE(cornerPixels(), wall);
}

// A save that names a new tileset, itself refused: the fix comes in the tileset, which the last good
// level did not name, and it loads.
TEST_F(LevelReload, ARefusedNewTilesetIsWatchedForItsFix) {
    testsupport::DataFolder data;
    level::LevelFile first = level::readLevelFile(map);
    ASSERT_TRUE(first.ok()) << first.refusal;
    ASSERT_NE(startUp(ShellSetup{3, nullptr, first.bytes, "level.tmx"}), 0) << startFailure();
    std::string shown;
    level::CLevelReload reload(map, first.files, [&](const std::string& why) { shown = why; });
    auto poll = [&] { return reload.poll(); };
    const fs::path extra = dir.path() / "extra.tsx";
    writeFile(extra, "<tileset");
    std::string withExtra = meadowMap(2);
    withExtra.insert(withExtra.find(" <layer"), " <tileset firstgid=\"100\" source=\"extra.tsx\"/>\n");
    testing::internal::CaptureStderr();
    saveByRename(map, withExtra);
    EXPECT_TRUE(quietFor(poll, 600));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(shown.find("extra.tsx"), std::string::npos) << shown;

    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::remove(extra);
    fs::copy_file(dir.path() / "meadow.tsx", extra);
    EXPECT_GE(secondsUntil(poll), 0) << "the tileset's fix was not seen";
    EXPECT_EQ(shown, "");
}

// A map the game's own reader refuses (a map file saved damaged) is tried before the level that
// runs is released.
TEST_F(LevelReload, AMapFileTheReaderRefusesKeepsTheLevel) {
    testsupport::DataFolder data;
    const std::string fmp = (dir.path() / "level.fmp").string();
    fs::copy_file(data.path() / "Map.fmp", fmp);
    level::LevelFile first = level::readLevelFile(fmp);
    ASSERT_TRUE(first.ok()) << first.refusal;
    ASSERT_NE(startUp(ShellSetup{3, nullptr, first.bytes, "level.fmp"}), 0) << startFailure();
    std::string shown;
    level::CLevelReload reload(fmp, first.files, [&](const std::string& why) { shown = why; });
    std::ifstream whole(fmp, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    writeFile(fmp, bytes.substr(0, 100));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(quietFor([&] { return reload.poll(); }, 600));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("the game's map reader refuses it"), std::string::npos) << shown;
    EXPECT_TRUE(canRunFrame());
}

}  // namespace
