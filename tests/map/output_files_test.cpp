// tests/map/output_files_test.cpp -- the outputs of import and export: all or nothing when a rename
// fails, no temporary file left by an interrupted run, and a killed run's leftovers removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tool_run.h"
#include "tools/map/output_files.h"

using namespace maptest;
namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every file of a folder by name, with its bytes ("(folder)" for a folder in it).
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = entry.is_directory() ? "(folder)" : readFile(entry.path().string());
    }
    return files;
}

// The id of a process that has ended, as a killed run's is: a child that exits at once.
pid_t endedRun() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    return child > 0 && waitpid(child, nullptr, 0) == child ? child : -1;
}

const char* const Names[] = {"level.png", "level-flags.png", "level.tsx", "level.tmx"};

// An export's four files from before, each with bytes of its own.
std::map<std::string, std::string> earlierExport(const TempDir& dir) {
    for (const char* name : Names) writeFile(dir / name, std::string("earlier ") + name);
    return contents(dir.path);
}

// Export's four files: when the last rename fails (its temporary file went away), the three
// already in place were the new map's, and the old .tmx named another map's tileset.
TEST(OutputFiles, AFailedRenamePutsBackTheFilesBeforeIt) {
    TempDir dir;
    const auto before = earlierExport(dir);
    COutputFiles out;
    std::string error, last;
    for (const char* name : Names) {
        ASSERT_TRUE(out.write(dir / name, std::string("new ") + name, error)) << error;
    }
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("level.tmx.tmp-", 0) == 0) last = entry.path().string();
    }
    ASSERT_FALSE(last.empty());
    fs::remove(last);
    EXPECT_FALSE(out.commit(error));
    EXPECT_NE(error.find("level.tmx"), std::string::npos) << error;
    EXPECT_EQ(contents(dir.path), before) << "old files back, no temporary file left";

    // The same four commit whole when nothing is in the way.
    COutputFiles again;
    for (const char* name : Names) ASSERT_TRUE(again.write(dir / name, std::string("new ") + name, error)) << error;
    ASSERT_TRUE(again.commit(error)) << error;
    for (const char* name : Names) EXPECT_EQ(readFile(dir / name), std::string("new ") + name);
    EXPECT_EQ(contents(dir.path).size(), 4u);
}

// SIGINT or SIGTERM while the files are written: the program ends as the signal says, its
// temporary files and the folders made for them are gone, and the earlier files are as they were.
TEST(OutputFiles, AnInterruptedRunLeavesNoTemporaryFile) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const auto before = earlierExport(dir);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            COutputFiles out({}, true);
            std::string error;
            for (const char* name : {"level.png", "level.tsx", "new/deeper/level.tmx"}) {
                if (!out.write(dir / name, "new", error)) _exit(3);
            }
            raise(signal);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(contents(dir.path), before) << "a temporary file or a folder made for one is left";
    }
}

// After SIGKILL the next run removes the leftovers of its own naming whose run is over, and keeps
// those of a run still going and files it did not make.
TEST(OutputFiles, AKilledRunsLeftoversGoWithTheNextRun) {
    TempDir dir;
    const pid_t ended = endedRun();
    ASSERT_GT(ended, 0);
    const std::string stale = "Map.fmp.tmp-" + std::to_string(ended) + "-Ab12Cd";
    const std::string running = "Map.fmp.tmp-1-Ab12Cd";  // pid 1 never ends
    const std::string others[] = {"Map.fmp.tmp-x", "Other.fmp.tmp-" + std::to_string(ended) + "-Ab12Cd"};
    for (const std::string& name : {stale, running, others[0], others[1]}) writeFile(dir / name, "left");
    COutputFiles out;
    std::string error;
    ASSERT_TRUE(out.write(dir / "Map.fmp", "map", error) && out.commit(error)) << error;
    const auto after = contents(dir.path);
    EXPECT_EQ(after.count(stale), 0u);
    for (const std::string& name : {running, others[0], others[1], std::string("Map.fmp")}) EXPECT_EQ(after.count(name), 1u) << name;
}

// A commit killed between moving the old file aside (where there are no hard links) and renaming the
// new one in leaves the old map only under its kept name: the next run puts it back, not away.
TEST(OutputFiles, AKilledCommitsMovedAsideFileGoesBack) {
    TempDir dir;
    const pid_t ended = endedRun();
    ASSERT_GT(ended, 0);
    writeFile(dir / ("Map.fmp.tmp-" + std::to_string(ended) + "-before"), "the old map");
    {
        COutputFiles out;
        std::string error;
        ASSERT_TRUE(out.write(dir / "Map.fmp", "a new map, never committed", error)) << error;
    }
    EXPECT_EQ(contents(dir.path), (std::map<std::string, std::string>{{"Map.fmp", "the old map"}}));
}

// A folder that export made for its files goes again when they are not written.
TEST(OutputFiles, FoldersMadeForNothingAreTakenAway) {
    TempDir dir;
    {
        COutputFiles out({}, true);
        std::string error;
        ASSERT_TRUE(out.write(dir / "new/deeper/level.tmx", "tmx", error)) << error;
        EXPECT_TRUE(fs::is_directory(dir / "new/deeper"));
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
