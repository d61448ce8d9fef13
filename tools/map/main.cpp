// tools/map/main.cpp -- quazo-map: info, render, flags, and export to and import from Tiled for map authors.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "map/map_format.h"
#include "map_tool.h"

namespace {

// Both usage and help pass this text as a %s argument, so it is never read as a format string
// itself.
constexpr const char* Usage =
    "quazo-map info FILE | render FILE OUT.png [--scroll X,Y] [--size WxH] [--depth 8|16|24|32] "
    "[--layers bg,fg] [--ticks N] | flags FILE OUT.png | export FILE DIR/NAME.tmx | "
    "import NAME.tmx|NAME.tmj FILE [--depth 8|15|16|24|32]";

// Returns the exit status 1 that help promises for a bad command line, so main can report and
// leave in one return statement.
int usage(const char* why) {
    std::fprintf(stderr, "quazo-map: %s (usage: %s)\n", why, Usage);
    return 1;
}

int help() {
    std::printf("usage: %s\n"
                "Map tools for map authors, on the game's own map code.\n"
                "\n"
                "  info FILE            the map's chunks, sizes and counts as one JSON object\n"
                "  render FILE OUT.png  the map's layers as the game draws them:\n"
                "    --scroll X,Y         view origin in map pixels (default 0,0)\n"
                "    --size WxH           view size (default 640x480)\n"
                "    --depth 8|16|24|32   the display depth the blocks are made for (default 32)\n"
                "    --layers bg,fg       layers to draw (default both)\n"
                "    --ticks N            animation steps before the picture (default 0)\n"
                "  flags FILE OUT.png   each cell's collision bits as a coloured square\n"
                "  export FILE DIR/NAME.tmx\n"
                "                       the map for Tiled: NAME.tmx, its tileset NAME.tsx and the\n"
                "                       pictures NAME.png and NAME-flags.png\n"
                "  import NAME.tmx|NAME.tmj FILE\n"
                "                       a Tiled map (XML or JSON) as the map file FILE:\n"
                "    --depth 8|15|16|24|32  the graphics' depth (default the Tiled map's blockDepth, else 24)\n"
                "  --help               print this and exit\n"
                "\n"
                "Exit status: 0 when done; 1 for a command line it does not take; 2, with the reason on\n"
                "standard error, when the command cannot be done (a map or Tiled file missing, damaged or\n"
                "refused, an output that cannot be written, memory that runs out).\n",
                Usage);
    return 0;
}

// The pictures are PNG files; another name would be a lie about what is inside.
bool isPngName(const std::string& path) {
    // The length test comes first because size() - 4 is unsigned and would wrap on a shorter path.
    // A bare ".png" is refused, and so is "A.PNG", since the comparison is case-sensitive.
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
}

// Decimal only, with low and high both allowed; value is left untouched on failure.
bool parseInt(const std::string& text, int& value, int low, int high) {
    // Without this, strtol would read an empty string as 0 with end on the terminator, and it
    // would pass as a number.
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Anything left after the digits refuses the text, so "12x" fails. The range is checked while
    // v is still a long, before the cast could narrow it; a number too big for long comes back as
    // its limit and falls outside the bounds used here.
    if (*end != '\0' || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

// Splits at the first separator; a second one lands in the right half, where parseInt stops on it,
// so "1,2,3" fails. If just the right half is bad, a has already been changed.
bool parsePair(const std::string& text, char separator, int& a, int& b, int low, int high) {
    size_t at = text.find(separator);
    return at != std::string::npos && parseInt(text.substr(0, at), a, low, high) &&
           parseInt(text.substr(at + 1), b, low, high);
}

bool parseLayers(const std::string& text, RenderOptions& options) {
    // Both layers go off first, so the list replaces the default: "bg" alone leaves the foreground
    // undrawn.
    options.background = options.foreground = false;
    size_t start = 0;
    // With <= rather than <, an empty list or a trailing comma still gives one more, empty name,
    // which is refused: "bg," ends with start at 3, equal to the size.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        std::string name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name == "bg") options.background = true;
        else if (name == "fg") options.foreground = true;
        else return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command");
    std::string command = argv[1];
    if (command == "--help" || command == "-h") return help();
    if (command == "info") {
        if (argc != 3) return usage("info takes one file");
        return runInfo(argv[2]);
    }
    if (command == "flags") {
        if (argc != 4) return usage("flags takes a map and a picture");
        if (!isPngName(argv[3])) return usage("flags writes a .png file");
        return runFlags(argv[2], argv[3]);
    }
    if (command == "export") {
        if (argc != 4) return usage("export takes a map and a .tmx file");
        return runExport(argv[2], argv[3]);
    }
    if (command == "import") {
        // Stays 0 when --depth is absent; the lower bound of 8 below keeps 0 from being typed, so
        // runImport can tell the two apart.
        int depth = 0;
        if (argc != 4 && argc != 6) return usage("import takes a Tiled map, a map file and perhaps --depth N");
        // The order matters: argc guards argv[4] and argv[5], and parseInt fills depth before
        // isBlockDepth looks at it.
        if (argc == 6 && (std::strcmp(argv[4], "--depth") != 0 || !parseInt(argv[5], depth, 8, 32) || !isBlockDepth(depth))) {
            return usage("import's option is --depth 8, 15, 16, 24 or 32");
        }
        return runImport(argv[2], argv[3], depth);
    }
    // The other commands have returned by now, so what follows is render's alone.
    if (command != "render") return usage("unknown command");
    if (argc < 4) return usage("render takes a map and a picture");
    if (!isPngName(argv[3])) return usage("render writes a .png file");
    RenderOptions options;
    // Options come as name and value pairs after the two file names; when one is repeated, the
    // later value wins.
    for (int i = 4; i < argc; i += 2) {
        std::string option = argv[i];
        if (i + 1 >= argc) return usage("option without a value");
        std::string value = argv[i + 1];
        bool ok = false;
        if (option == "--scroll") ok = parsePair(value, ',', options.scrollX, options.scrollY, -1000000, 1000000);
        else if (option == "--size") ok = parsePair(value, 'x', options.width, options.height, 1, 8192);
        else if (option == "--depth") ok = parseInt(value, options.depth, 8, 32) &&
                                           (options.depth == 8 || options.depth == 16 || options.depth == 24 || options.depth == 32);
        else if (option == "--layers") ok = parseLayers(value, options);
        else if (option == "--ticks") ok = parseInt(value, options.ticks, 0, 100000000);
        else return usage(("unknown option " + option).c_str());
        // A failed parse may leave options half filled, but this returns before runRender sees
        // them. The joined string lives until the end of the statement, so its c_str() stays valid
        // throughout the call.
        if (!ok) return usage(("bad value for " + option).c_str());
    }
    return runRender(argv[2], argv[3], options);
}
