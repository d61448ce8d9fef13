// app/headless/main.cpp -- quazo-replay: the shell core on the headless screen, driven by a key script,
// writing traces and pictures. A bug report is a key script and a frame number.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_list.h"
#include "actors/types.h"
#include "app/shell.h"
#include "game/game.h"
#include "kit/report.h"
#include "kit/resources.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "kit/surface.h"
#include "kit/soft/png.h"
#include "app/builtin_resources.h"
#include "app/headless/replay_options.h"
#include "app/headless/trace.h"
#include "app/level_file.h"

namespace {

const char* const ProgramName = "quazo-replay";
// How many wanderer cells --seed-check prints.
constexpr int SeedCheckCells = 10;
constexpr int FramesPerSecond = 60;
// A key script far longer than any run needs is refused rather than read.
constexpr size_t MaxKeyScriptSize = 16u << 20;

int usageError(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, reason.c_str());
    return 1;
}

std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string folder(path, static_cast<size_t>(length));
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
}

int soundsStartedSoFar() {
    return g_game && g_game->soundSystem ? headless::soundsStarted(*g_game->soundSystem) : 0;
}

bool writeShot(const std::string& path) {
    if (!g_screen || headless::presentCount(*g_screen) == 0) return false;
    return soft::writePng(path, g_screen->width(), g_screen->height(), headless::lastPicture(*g_screen));
}

int seedCheck() {
    int printed = 0;
    for (int i = 0; g_game->actors && i < g_game->actors->count() && printed < SeedCheckCells; ++i) {
        const CActor& actor = *g_game->actors->get(i);
        if (actor.kind != KindWanderer) continue;
        int32_t cx = 0;
        int32_t cy = 0;
        pixelToCell(actor.x, actor.y, cx, cy);
        std::printf("wanderer %d: cell (%d, %d)\n", printed, cx, cy);
        ++printed;
    }
    if (printed == 0) std::printf("no wanderer placed\n");
    return 0;
}

int run(const replay::Options& options) {
    const std::string startFolder = [] {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
    }();

    std::vector<headless::KeySpan> keySchedule;
    if (!options.keysPath.empty()) {
        // A key script is no data file: it may come through a pipe (--keys <(...)).
        std::vector<uint8_t> bytes;
        std::FILE* keys = std::fopen(level::fromFolder(startFolder, options.keysPath).c_str(), "rb");
        const int openError = errno;
        const bool read = keys != nullptr && kit::readWholeStream(keys, bytes, MaxKeyScriptSize);
        const int readError = errno;
        const bool damaged = keys != nullptr && std::ferror(keys) != 0;
        if (keys != nullptr) std::fclose(keys);
        if (!read) {
            const std::string why = keys == nullptr ? std::strerror(openError)
                                    : damaged      ? std::strerror(readError)
                                                   : "larger than " + std::to_string(MaxKeyScriptSize >> 20) + " MiB";
            return usageError("cannot read the key script '" + options.keysPath + "': " + why);
        }
        std::string error;
        if (!replay::parseKeyScript(std::string(bytes.begin(), bytes.end()), keySchedule, error)) {
            return usageError("key script '" + options.keysPath + "', " + error);
        }
    }
    std::ofstream trace;
    if (!options.tracePath.empty()) {
        trace.open(level::fromFolder(startFolder, options.tracePath), std::ios::binary | std::ios::trunc);
        if (!trace) return usageError("cannot write the trace '" + options.tracePath + "'");
    }

    // A picture is written only at its frame: a folder it cannot go into is said now, as for the trace,
    // not after the whole run.
    for (const replay::ShotRequest& shot : options.shots) {
        const std::string path = level::fromFolder(startFolder, shot.path);
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        struct stat st {};
        std::string why;
        if (stat(folder.c_str(), &st) != 0) why = errno == ENOENT ? "no such folder" : std::strerror(errno);
        else if (!S_ISDIR(st.st_mode)) why = "not in a folder";
        else if (access(folder.c_str(), W_OK) != 0) why = std::strerror(errno);
        if (!why.empty()) return usageError("cannot write the picture '" + shot.path + "': " + why);
    }

    // The level is read before the data folder becomes the working folder, so its path and those of a
    // Tiled map's tilesets and pictures mean what they say in the messages.
    level::LevelFile level;
    if (!options.mapPath.empty()) {
        level = level::readLevelFile(options.mapPath);
        if (!level.ok()) {
            std::fprintf(stderr, "%s: %s\n", ProgramName, level.refusal.c_str());
            return 2;
        }
    }

    const std::string dataDir = options.dataDir.empty() ? programFolder() : options.dataDir;
    if (chdir(dataDir.c_str()) != 0) {
        return usageError("cannot enter the data folder '" + dataDir + "': " + std::strerror(errno));
    }

    registerBuiltinResources();
    // The headless application is active from the start, as if WM_ACTIVATEAPP had come.
    g_active = 1;
    if (options.depth != 0) headless::setDefaultDesktopDepth(options.depth);
    // The headless run has no window to restyle.
    const int started = startUp(ShellSetup{options.wanderers, nullptr, std::move(level.bytes), options.mapPath});
    if (!started) {
        std::fprintf(stderr, "%s: the game did not become ready: %s\n", ProgramName, startFailure().c_str());
        shutDown();
        return 2;
    }
    if (options.seedCheck) {
        const int result = seedCheck();
        shutDown();
        return result;
    }
    headless::setKeySchedule(g_game->input, keySchedule);

    int outcome = 0;
    int soundsBefore = soundsStartedSoFar();
    for (int frame = 1; frame <= options.frames; ++frame) {
        for (int switchFrame : options.switchAt) {
            if (switchFrame == frame) switchDisplayMode();
        }
        // Only a display switch can leave no game to run (a data file gone during the run): the run
        // ends here, and no picture is saved, since the last one shows the game before the switch.
        if (!canRunFrame()) {
            std::fprintf(stderr, "%s: the display switch before frame %d failed: %s\n", ProgramName, frame,
                         switchFailure().c_str());
            shutDown();
            return 2;
        }
        runFrame();
        // Audio time follows the frames at a fixed 60 per second, so sample reuse is the same each run.
        if (g_game && g_game->soundSystem) {
            const int elapsed = frame * 1000 / FramesPerSecond - (frame - 1) * 1000 / FramesPerSecond;
            headless::advanceAudio(*g_game->soundSystem, elapsed);
        }
        const int soundsNow = soundsStartedSoFar();
        if (trace.is_open()) trace << replay::traceLine(frame, *g_game, soundsNow - soundsBefore) << '\n';
        soundsBefore = soundsNow;

        for (const replay::ShotRequest& shot : options.shots) {
            const bool now = shot.frame == frame || (shot.frame == 0 && frame == options.frames);
            if (now && !writeShot(level::fromFolder(startFolder, shot.path))) {
                std::fprintf(stderr, "%s: cannot write the picture '%s'\n", ProgramName, shot.path.c_str());
                outcome = 1;
            }
        }
    }
    if (trace.is_open()) {
        trace.flush();
        if (!trace) {
            std::fprintf(stderr, "%s: cannot write the trace '%s'\n", ProgramName, options.tracePath.c_str());
            outcome = 1;
        }
    }
    shutDown();
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    replay::Options options;
    std::string error;
    kit::setProgramName(ProgramName);
    if (!replay::parseArguments(argc, argv, options, error)) return usageError(error);
    if (options.help) {
        std::fputs(replay::UsageText, stdout);
        return 0;
    }
    return run(options);
}
