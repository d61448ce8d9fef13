// app/sdl/sdl_options.cpp -- the options of the Linux programs.
#include "app/sdl/sdl_options.h"

namespace sdlapp {

namespace {

// Accepts exactly one character from '1' to '0' + MaxScale, so "3" gives 3, while "0", "9", "08"
// and an empty text are refused and leave scale as it was. The one-digit test holds only while
// MaxScale is at most 9.
bool parseScale(const std::string& text, int& scale) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + MaxScale) return false;
    scale = text[0] - '0';
    return true;
}

}  // namespace

// Walks the arguments once from left to right, so a repeated option keeps its last value. The
// first error ends the walk, with options holding whatever the earlier arguments set; error is
// written only on failure.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    options = Options{};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            // The walk goes on after a request: "--help --version" ends as Version, and a later
            // unknown option still makes the whole line a usage error.
            options.request = Options::Request::Help;
        } else if (option == "--version") {
            options.request = Options::Request::Version;
        } else if (option == "--map") {
            if (i + 1 >= argc) {
                error = "--map needs a file";
                return false;
            }
            // The step of i consumes the value, so the loop doesn't read it as an option; it is
            // taken as it stands, even when it begins with a dash.
            options.mapPath = argv[++i];
        } else if (option == "--fill") {
            options.scaling = sdlkit::Scaling::Fill;
        } else if (option == "--scale" || option == "--pace") {
            if (i + 1 >= argc) {
                error = option + " needs a value";
                return false;
            }
            const std::string value = argv[++i];
            // Only --scale and --pace reach this point, so the branches after this one judge a
            // --pace value.
            if (option == "--scale") {
                if (!parseScale(value, options.scale)) {
                    error = "--scale takes a whole number from 1 to " + std::to_string(MaxScale);
                    return false;
                }
            } else if (value == "fixed") {
                options.pace = sdlkit::Pace::Fixed60;
            } else if (value == "display") {
                options.pace = sdlkit::Pace::Display;
            } else {
                error = "--pace takes 'fixed' or 'display'";
                return false;
            }
        } else {
            error = "unknown option '" + option + "'";
            return false;
        }
    }
    return true;
}

std::string usageText(const std::string& program) {
    // The compiler joins adjacent literals before any + runs, and the number from MaxScale splits
    // them in two. The 640 x 480 is plain text here and must be kept in step with the display size
    // by hand.
    return "usage: " + program + " [--map FILE] [--scale N] [--fill] [--pace fixed|display] | --help | --version\n"
           "A hero on a scrolling map, a crowd of wanderers, fans of three bullets.\n"
           "\n"
           "  --map FILE       play this level: a Tiled map (.tmx, .tmj), imported as the game starts\n"
           "                   and again each time it, a tileset or a picture is saved, or a map file\n"
           "                   (.fmp)\n"
           "  --scale N        start with a window N times 640 x 480 (1 to " + std::to_string(MaxScale) + ")\n"
           "  --fill           fill a larger window or screen by fractional factors (the default:\n"
           "                   the largest whole factor, centred on black)\n"
           "  --pace fixed     60 game frames a second on every display (the default)\n"
           "  --pace display   one game frame per display refresh\n"
           "  --help           print this and exit\n"
           "  --version        print the version and exit\n"
           "\n"
           "Keys: the keypad, the arrows or W A S D walk; Left Shift, Space or Right Shift fire;\n"
           "a gamepad's d-pad or left stick walks and its south or west button fires;\n"
           "Alt+Enter switches window and full screen; Esc quits.\n";
}

}  // namespace sdlapp
