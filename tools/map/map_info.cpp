// tools/map/map_info.cpp -- quazo-map info: the header, the chunks in file order and the counts, as JSON.
#include <cstdio>
#include <string>
#include <vector>

#include "kit/bytes.h"
#include "kit/resources.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "map/map_format.h"
#include "map/tile_map.h"
#include "map_tool.h"

namespace {

// Opens a map on a headless screen and prints what it holds as one line of JSON. runInfo goes
// through openHeadlessScreen and loadForTool, then reads the file again as raw bytes: the chunk
// list comes from those bytes, the counts from the loaded CTileMap. jsonString turns the four id
// bytes of a chunk into valid JSON whatever they hold. Failures reported here go to standard error
// and answer 2.
std::string jsonString(const uint8_t* text, size_t size) {
    std::string out = "\"";
    for (size_t i = 0; i < size; ++i) {
        uint8_t c = text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int loadForTool(CTileMap& map, Screen& screen, const std::string& path, int viewWidth, int viewHeight) {
    map.setColorKey(0);
    if (map.load(screen, path.c_str(), 0, 0, viewWidth, viewHeight) == 0) return 0;
    // An empty reason would leave the message ending in a bare colon, so a general one stands in.
    const char* reason = map.failureReason()[0] ? map.failureReason() : "the map cannot be loaded";
    std::fprintf(stderr, "quazo-map: %s: status %d: %s\n", path.c_str(), map.status(), reason);
    return 2;
}

bool openHeadlessScreen(Screen& screen, int depth, int width, int height) {
    // openWindowed takes no depth, so the screen is told it beforehand.
    headless::setDesktopDepth(screen, depth);
    return screen.openWindowed(nullptr, width, height);
}

int refuse(const std::string& what) {
    std::fprintf(stderr, "quazo-map: %s\n", what.c_str());
    return 2;
}

int runInfo(const std::string& path) {
    Screen screen;
    if (!openHeadlessScreen(screen, 32, 640, 480)) {
        std::fprintf(stderr, "quazo-map: cannot open the headless screen\n");
        return 2;
    }
    CTileMap map;
    if (int code = loadForTool(map, screen, path, 640, 480)) return code;

    // The reader has accepted the file, so every chunk header lies inside it.
    std::vector<uint8_t> bytes;
    kit::readWholeFile(path, bytes, size_t(1) << 32);
    std::string chunks;
    for (size_t at = FormHeaderSize; at + ChunkHeaderSize <= bytes.size();) {
        // A chunk header starts with the four id bytes; the big-endian length follows at offset 4.
        uint32_t length = kit::be32(&bytes[at + 4]);
        if (!chunks.empty()) chunks += ", ";
        chunks += "{\"id\": " + jsonString(&bytes[at], 4) + ", \"length\": " + std::to_string(length) + "}";
        // The length counts the data alone, so the header is added. Even a chunk of length 0 moves
        // the position on, and the loop ends.
        at += ChunkHeaderSize + size_t(length);
    }
    int animatedCells = 0;
    // isAnimatedCell counts as 0 or 1 in the sum.
    for (int y = 0; y < map.heightInCells(); ++y)
        for (int x = 0; x < map.widthInCells(); ++x) animatedCells += isAnimatedCell(map.cellValue(x, y));

    std::printf("{\"status\": %d, \"header\": {\"mapWidth\": %d, \"mapHeight\": %d, \"blockWidth\": %d, "
                "\"blockHeight\": %d, \"blockDepth\": %d, \"blockRecordSize\": %d, \"blockRecordCount\": %d, "
                "\"graphicCount\": %d}, \"chunks\": [%s], \"blocks\": %d, \"graphics\": %d, \"animations\": %zu, "
                "\"animatedCells\": %d}\n",
                map.status(), map.widthInCells(), map.heightInCells(), map.blockWidthField(), map.blockHeightField(),
                map.blockDepth(), map.blockRecordSize(), map.blockRecordCount(), map.graphicCount(), chunks.c_str(),
                map.blockRecordCount(), map.graphicCount(), map.animations().size(), animatedCells);
    return 0;
}
