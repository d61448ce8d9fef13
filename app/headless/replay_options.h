// app/headless/replay_options.h -- the replay's command line and key scripts, parsed without side effects.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "kit/soft/headless/headless.h"

namespace replay {

// A picture to write: the one presented at `frame` (0: the last frame of the run).
struct ShotRequest {
    int frame = 0;
    std::string path;
};

struct Options {
    std::string dataDir;   // empty: the program's own folder
    std::string mapPath;   // empty: the data folder's Map.fmp
    int frames = 1;
    std::string keysPath;  // empty: no key held
    std::string tracePath;
    std::vector<ShotRequest> shots;
    int wanderers = StandardWanderers;
    int depth = 0;       // 0: the headless screen's own desktop depth
    std::vector<int> switchAt;
    bool seedCheck = false;
    bool help = false;  // --help: print the usage and run nothing
};

// The usage text --help prints.
extern const char* const UsageText;

// Fills options from argv[1..]; false with a one-line reason on a usage error.
bool parseArguments(int argc, const char* const* argv, Options& options, std::string& error);

// A key script: one span per line, "FIRST LAST KEY...", frames from 1, both ends included; keys
// kp1 kp2 kp3 kp4 kp6 kp7 kp8 kp9 lshift or a scan code 0xNN. '#' starts a comment to the end of its
// line, after keys too; blank lines are skipped. False with a reason naming the line on the first malformed one.
bool parseKeyScript(const std::string& text, std::vector<headless::KeySpan>& spans, std::string& error);

// The scan code of a key name; false for an unknown name.
bool keyNameToScanCode(const std::string& name, uint16_t& scanCode);

}  // namespace replay
