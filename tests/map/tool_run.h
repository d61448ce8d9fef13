// tests/map/tool_run.h -- the map tests' programs run end to end, folders of their own to run in, and
// their files read back.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_folder.h"

namespace maptest {

struct ToolRun {
    int code = -1;
    std::string out;
};

// Runs a shell command; standard error goes to standard output.
inline ToolRun runCommand(const std::string& command) {
    ToolRun run;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs quazo-map with the arguments, ended after `seconds` (exit 124).
inline ToolRun tool(const std::string& arguments, int seconds = 120) {
    return runCommand("timeout " + std::to_string(seconds) + " " + QUAZO_MAP_TOOL + " " + arguments);
}

// The whole file, or "" when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of the test's own, named by a string as the tool's command lines want it.
struct TempDir {
    testsupport::ScratchFolder folder;
    std::string path = folder.path().string();
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The game's data files in a folder of their own, with the map replaced.
struct GameFolder {
    explicit GameFolder(const std::string& map) {
        for (const char* name : {"Hero.BMP", "Bullet.BMP", "Explosio.BMP", "Music.Mid", "BLASTER.WAV"}) {
            std::filesystem::copy_file(name, dir / name);
        }
        std::filesystem::copy_file(map, dir / "Map.fmp");
    }
    TempDir dir;
};

inline bool tiledInstalled() { return runCommand("command -v tiled").code == 0; }

// Tiled run with no window, its settings in the scratch folder.
inline ToolRun tiled(const TempDir& scratch, const std::string& arguments) {
    return runCommand("cd " + scratch.path + " && QT_QPA_PLATFORM=offscreen HOME=" + scratch.path + " XDG_RUNTIME_DIR=" +
                      scratch.path + " tiled " + arguments);
}

}  // namespace maptest
