// app/headless/replay_options.cpp -- parsing of the replay's options and key scripts.
#include "app/headless/replay_options.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "kit/input.h"

namespace replay {
namespace {

// Far beyond any real run, small enough that a typo cannot ask for days of frames.
constexpr long MaxFrames = 10000000;
// Both limits fit in an int, so the casts to int after parseNumber lose nothing.
constexpr long MaxWanderers = 1000000;

// Accepts plain decimal digits whose value lies from low to high, both included. On failure value
// keeps what it held, so a caller must look at the result before using it.
bool parseNumber(const std::string& text, long low, long high, long& value) {
    if (text.empty()) return false;
    // strtol alone would take leading spaces and a sign, so "+5" and " 5" have to be turned away
    // here. Leading zeros pass: "007" is 7, since the base is fixed at 10.
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old error left in
    // place would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// Wants at least one character before the ending: "a.png" passes, ".png" alone does not. The
// comparison is case-sensitive, so "a.PNG" is refused.
bool isShotPath(const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
}

}  // namespace

const char* const UsageText =
    "usage: quazo-replay [OPTION]...\n"
    "Runs the game with no window: a key script in, traces and pictures out.\n"
    "\n"
    "  --data DIR           folder with the data files (default: the program's own folder)\n"
    "  --map FILE           the level: a Tiled map (.tmx, .tmj), imported as the game starts, or\n"
    "                       a map file (.fmp) (default: the data folder's Map.fmp)\n"
    "  --frames N           frames to run (default 1)\n"
    "  --keys FILE          lines 'FIRST LAST KEY...': keys held from frame FIRST to LAST;\n"
    "                       keys kp1..kp9, lshift or 0xNN; '#' starts a comment\n"
    "  --trace FILE         one JSON line per frame\n"
    "  --shot [N:]FILE.png  the picture presented at frame N (default: the last); repeatable\n"
    "  --wanderers N        crowd size (default 50)\n"
    "  --depth 8|16|24|32   the headless desktop's depth\n"
    "  --switch-at N        a display switch before frame N; repeatable\n"
    "  --seed-check         print the first wanderers' cells and exit\n"
    "  --help               print this and exit\n"
    "\n"
    "Exit status: 0 after the run, 1 on a usage error, 2 when the game does not start.\n";

// Tries the table of names first, then the form 0xNN. Names match exactly, in lower case, and
// scanCode is written only when the result is true.
bool keyNameToScanCode(const std::string& name, uint16_t& scanCode) {
    static const struct {
        const char* name;
        uint16_t code;
    } names[] = {
        {"kp1", KeyNumpad1}, {"kp2", KeyNumpad2}, {"kp3", KeyNumpad3},
        {"kp4", KeyNumpad4}, {"kp6", KeyNumpad6}, {"kp7", KeyNumpad7},
        {"kp8", KeyNumpad8}, {"kp9", KeyNumpad9}, {"lshift", KeyLeftShift},
    };
    for (const auto& entry : names) {
        if (name == entry.name) {
            scanCode = entry.code;
            return true;
        }
    }
    // Exactly two hex digits must follow the prefix: "0x4" and "0x04F" fall through to the false
    // at the end. The digits may be in either case.
    if (name.size() == 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        unsigned value = 0;
        for (size_t i = 2; i < 4; ++i) {
            const char c = name[i];
            unsigned digit;
            if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
            else return false;
            // For "0x4F" the value goes from 0 to 4, then to 4 * 16 + 15 = 79. Two digits reach
            // 255 at most, so the cast below cannot cut anything off.
            value = value * 16 + digit;
        }
        scanCode = static_cast<uint16_t>(value);
        return true;
    }
    return false;
}

// Reads line by line and stops at the first malformed one. The spans read before it stay in the
// vector, so after a false the caller should not use them.
bool parseKeyScript(const std::string& text, std::vector<headless::KeySpan>& spans, std::string& error) {
    spans.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so that the number in an error is the one a text
        // editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // '#' starts a comment wherever it stands, after keys too.
        const size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream words(line);
        std::string first;
        // No first word means the line was blank or held only a comment.
        if (!(words >> first)) continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";

        std::string last;
        long firstFrame = 0;
        long lastFrame = 0;
        if (!parseNumber(first, 1, MaxFrames, firstFrame)) {
            error = where + "the first frame '" + first + "' is not a frame number from 1";
            return false;
        }
        // The short circuit lets one message cover both a missing word and a bad number.
        if (!(words >> last) || !parseNumber(last, 1, MaxFrames, lastFrame)) {
            error = where + "the last frame is missing or not a frame number from 1";
            return false;
        }
        // Equal frames are fine: "5 5 kp8" holds the key for frame 5 alone.
        if (lastFrame < firstFrame) {
            error = where + "the last frame comes before the first";
            return false;
        }
        headless::KeySpan span;
        span.first = static_cast<int>(firstFrame);
        span.last = static_cast<int>(lastFrame);
        std::string key;
        while (words >> key) {
            uint16_t code = 0;
            if (!keyNameToScanCode(key, code)) {
                error = where + "unknown key '" + key + "'";
                return false;
            }
            span.scanCodes.push_back(code);
        }
        // Also reached when a comment swallows the keys, as in "10 20 # kp8".
        if (span.scanCodes.empty()) {
            error = where + "no key given";
            return false;
        }
        // Spans stay in the order of the script; overlapping ones are neither merged nor refused.
        spans.push_back(std::move(span));
    }
    return true;
}

bool parseArguments(int argc, const char* const* argv, Options& options, std::string& error) {
    // Starting from the defaults keeps a second call from adding to the shots and switches of the
    // first.
    options = Options{};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--seed-check") {
            options.seedCheck = true;
            continue;
        }
        if (option == "--help") {
            // Parsing goes on after --help, so a bad argument later on the line still makes the
            // call fail.
            options.help = true;
            continue;
        }
        const bool takesValue = option == "--data" || option == "--map" || option == "--frames" || option == "--keys" ||
                                option == "--trace" || option == "--shot" || option == "--wanderers" ||
                                option == "--depth" || option == "--switch-at";
        // Checked before the value is looked for, so an unknown option at the end of the line is
        // reported as unknown, not as lacking a value.
        if (!takesValue) {
            error = "unknown option '" + option + "'";
            return false;
        }
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like: "--map --help" sets the map path to
        // "--help". A repeated option overwrites its earlier value, except --shot and --switch-at,
        // which add to their lists.
        const std::string value = argv[++i];
        long number = 0;
        if (option == "--data") {
            options.dataDir = value;
        } else if (option == "--map") {
            options.mapPath = value;
        } else if (option == "--frames") {
            if (!parseNumber(value, 1, MaxFrames, number)) {
                error = "--frames takes a number of frames from 1";
                return false;
            }
            options.frames = static_cast<int>(number);
        } else if (option == "--keys") {
            options.keysPath = value;
        } else if (option == "--trace") {
            options.tracePath = value;
        } else if (option == "--shot") {
            ShotRequest shot;
            const size_t colon = value.find(':');
            // A colon splits off a frame only when nothing but digits stands before it. In
            // "120:a.png" the first non-digit and the colon are both at index 3, giving frame 120;
            // "x:a.png" stays a path as a whole, with frame 0.
            if (colon != std::string::npos && colon > 0 &&
                value.find_first_not_of("0123456789") == colon) {
                if (!parseNumber(value.substr(0, colon), 1, MaxFrames, number)) {
                    error = "--shot N:FILE.png takes a frame number from 1";
                    return false;
                }
                shot.frame = static_cast<int>(number);
                shot.path = value.substr(colon + 1);
            } else {
                shot.path = value;
            }
            if (!isShotPath(shot.path)) {
                error = "--shot writes a .png file, not '" + shot.path + "'";
                return false;
            }
            options.shots.push_back(shot);
        } else if (option == "--wanderers") {
            if (!parseNumber(value, 0, MaxWanderers, number)) {
                error = "--wanderers takes a count from 0 to " + std::to_string(MaxWanderers);
                return false;
            }
            options.wanderers = static_cast<int>(number);
        } else if (option == "--depth") {
            // The range check comes first, then the four depths are picked out: 12 is in range and
            // still refused.
            if (!parseNumber(value, 8, 32, number) || (number != 8 && number != 16 && number != 24 && number != 32)) {
                error = "--depth takes 8, 16, 24 or 32";
                return false;
            }
            options.depth = static_cast<int>(number);
        } else {  // --switch-at
            if (!parseNumber(value, 1, MaxFrames, number)) {
                error = "--switch-at takes a frame number from 1";
                return false;
            }
            options.switchAt.push_back(static_cast<int>(number));
        }
    }
    // Compared only after all arguments are read, because --frames may come after --shot. A shot
    // without a frame holds 0 and passes, as frames is at least 1.
    for (const ShotRequest& shot : options.shots) {
        if (shot.frame > options.frames) {
            error = "--shot " + std::to_string(shot.frame) + ":" + shot.path + " lies beyond the last frame (" +
                    std::to_string(options.frames) + ")";
            return false;
        }
    }
    for (int frame : options.switchAt) {
        // The last frame itself is allowed: with --frames 100, a switch at 100 passes and one at
        // 101 is refused.
        if (frame > options.frames) {
            error = "--switch-at " + std::to_string(frame) + " lies beyond the last frame (" +
                    std::to_string(options.frames) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace replay
