// tools/map/tiled_read.cpp -- what Tiled's XML and JSON files share: properties, paths, the choice of
// reader, and the layer data in CSV or base64 with zlib or gzip.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kit/report.h"
#include "kit/resources.h"
#include "tiled_map_file.h"
#include "tiled_read.h"

namespace tiled {

namespace {

// Works out to 268,435,456 bytes. readText applies it to every file it loads, so maps and external
// tilesets share the one limit.
constexpr size_t MaxTextSize = size_t(256) << 20;

// The size test has to come first: with a text shorter than the ending, the unsigned subtraction
// would wrap round to a huge position. The match is case-sensitive.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A known extension decides by itself. For other names the first character that is not blank
// decides, since an XML document opens with '<' and a JSON value cannot; empty or blank text goes
// to the JSON reader.
bool looksLikeXml(const std::string& path, const std::string& text) {
    if (endsWith(path, ".tmx") || endsWith(path, ".tsx")) return true;
    if (endsWith(path, ".tmj") || endsWith(path, ".tsj") || endsWith(path, ".json")) return false;
    size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '<';
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Each character adds 6 bits at the low end, and a byte is taken off as soon as 8 are held.
// "AQAAAA==" gives 1, 0, 0, 0: 'A' and 'Q' make 12 bits of value 16, the upper 8 of them are the
// byte 1, and 4 bits wait for the next character.
std::vector<uint8_t> base64Decode(const std::string& text, const LayerData& at) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int held = 0;
    bool padded = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int v = base64Value(c);
        // Once a '=' has been seen only blanks and more '=' may follow, so two encoded blocks run
        // together are refused.
        if (v < 0 || padded) at.fail("layer data is not base64");
        bits = (bits << 6) | uint32_t(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            // Bits already written out stay in the upper part of bits; the cast cuts them off, and
            // later shifts push them out of the top.
            out.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Binary layer data: four bytes a cell.
void checkCellBytes(size_t bytes, size_t count, const LayerData& at) {
    // Tested before the division, which would hide a remainder: 17 bytes / 4 gives 4 and would
    // pass for a map of 4 cells.
    if (bytes % 4 != 0) at.fail("layer data holds " + std::to_string(bytes) + " bytes, not whole cells of 4");
    checkCellCount(bytes / 4, count, at);
}

// Inflates into exactly size bytes; more or fewer is damaged data.
std::vector<uint8_t> inflateExactly(const std::vector<uint8_t>& packed, size_t size, bool gzip, const LayerData& at) {
    // The spare byte is how too much data shows itself: for 4 cells the buffer is 17 bytes, and a
    // stream that writes the 17th holds more than the map. Memory stays bounded by the map's size,
    // whatever the stream would inflate to.
    std::vector<uint8_t> out(size + 1);
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, without it a zlib
    // one. Neither detects the other, so data must match the compression the file names.
    if (inflateInit2(&stream, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) at.fail("cannot start zlib");
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = inflate(&stream, Z_FINISH);
    size_t produced = out.size() - stream.avail_out;
    // Comes before the checks below because at.fail throws, and zlib's state would leak if it were
    // still held then. The produced count is taken from stream beforehand.
    inflateEnd(&stream);
    const char* kind = gzip ? "gzip" : "zlib";
    // With Z_FINISH, only Z_STREAM_END means the stream was complete and its checksum matched.
    // Otherwise the spare byte tells too much data from a cut or damaged stream.
    if (result != Z_STREAM_END) {
        if (produced > size) at.fail(std::string("layer data inflates to more than the map's ") + std::to_string(size / 4) + " cells");
        at.fail(std::string("layer data is not a whole ") + kind + " stream");
    }
    // A complete stream can still have the wrong size: 12 bytes for a map of 4 cells are refused
    // as 3 cells, and one that ends in the spare byte as not whole cells.
    checkCellBytes(produced, size / 4, at);
    out.resize(size);
    return out;
}

}  // namespace

std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20; as
        // unsigned they pass unchanged, which keeps UTF-8 names readable.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static const char hex[] = "0123456789abcdef";
            out += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string quoted(const std::string& text) { return "'" + kit::shortened(text, 40) + "'"; }

bool propertyIsTrue(const Properties& properties, const std::string& name) {
    auto found = properties.find(name);
    // Only the exact text "true" counts; a missing property, "True" or "1" is false.
    return found != properties.end() && found->second == "true";
}

int propertyInt(const Properties& properties, const std::string& name, int fallback, int low, int high, const Place& place) {
    auto found = properties.find(name);
    if (found == properties.end()) return fallback;
    const std::string& text = found->second;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good value.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // end must reach the terminator, so "12px" is refused for stopping at 'p'. The range is tested
    // while v is still a long, which makes the cast to int below lossless.
    if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) {
        place.fail("property " + name + " is " + quoted(text) + ", not a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high));
    }
    return static_cast<int>(v);
}

// Returns a combined copy and changes neither side, so nested groups are taken in by applying it
// once for each level.
Look Look::inside(const Look& group) const {
    Look look = *this;
    look.visible = visible && group.visible;
    look.opacity = opacity * group.opacity;
    uint32_t t = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (tint >> shift) & 255, b = (group.tint >> shift) & 255;
        // Multiplies channel by channel, with 255 standing for 1 and 127 added to round to
        // nearest. White leaves the other value as it is: (255 * 200 + 127) / 255 = 200, while 128
        // with 128 gives 64.
        t |= ((a * b + 127) / 255) << shift;
    }
    look.tint = t;
    look.offsetX = offsetX + group.offsetX;
    look.offsetY = offsetY + group.offsetY;
    return look;
}

uint32_t parseTint(const std::string& text, const Place& place) {
    if (text.empty()) return 0xFFFFFFFFu;
    // The search starts after the '#'. The empty text has already returned, so text[0] below
    // exists, and a lone "#" passes here but fails on its length.
    const bool hex = text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (text[0] != '#' || !hex || (text.size() != 7 && text.size() != 9)) {
        place.fail("tint colour '" + text.substr(0, 20) + "' is not #RRGGBB or #AARRGGBB");
    }
    const uint32_t v = static_cast<uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 16));
    // Six digits carry no alpha and are made opaque: "#ff0000" becomes 0xFFFF0000.
    return text.size() == 7 ? 0xFF000000u | v : v;
}

double checkOpacity(double opacity, const Place& place) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(opacity >= 0 && opacity <= 1)) place.fail("opacity " + std::to_string(opacity) + " is not from 0 to 1");
    return opacity;
}

void checkParallax(double x, double y, const std::string& name, const Place& place) {
    if (x != 1 || y != 1) {
        place.fail("layer " + quoted(name) + " has a parallax factor other than 1; the game scrolls every layer with the view");
    }
}

std::string besideFile(const std::string& file, const std::string& path) {
    // An empty path stays empty, so a picture that is not named does not turn into the name of a
    // folder.
    if (path.empty() || path[0] == '/') return path;
    size_t slash = file.rfind('/');
    // "maps/a.tmx" naming "../art/b.png" gives "maps/../art/b.png"; the ".." is left for the file
    // system to resolve.
    return slash == std::string::npos ? path : file.substr(0, slash + 1) + path;
}

std::string readText(const std::string& path, const Place& from) {
    // Only a regular file: a named pipe would wait for a writer forever, a folder is no map.
    std::FILE* file = kit::openRegularFile(path.c_str());
    if (!file) from.fail("cannot open " + path);
    std::vector<uint8_t> bytes;
    const bool read = kit::readWholeStream(file, bytes, MaxTextSize);
    // Has to be asked before fclose, after which the stream may not be used. It separates a read
    // error from a file over the limit in the message.
    const bool damaged = std::ferror(file) != 0;
    std::fclose(file);
    if (!read) from.fail(damaged ? "cannot read " + path : path + " is larger than 256 MiB");
    return std::string(bytes.begin(), bytes.end());
}

int lineAt(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n'));
}

void checkMapKind(const std::string& orientation, bool infinite, const Place& place) {
    if (orientation != "orthogonal") {
        const bool vowel = !orientation.empty() && std::string("aeiou").find(orientation[0]) != std::string::npos;
        place.fail((vowel ? "an " : "a ") + orientation + " map; Quazo's maps are orthogonal");
    }
    if (infinite) place.fail("an infinite map; Quazo reads fixed-size maps (Map > Map Properties > Infinite off)");
}

void checkMapSize(const Map& map) {
    if (map.width > MaxCellsAcross || map.height > MaxCellsAcross) {
        map.place.fail("a map of " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                       " cells is too large: the map format's 16-bit pixel sizes hold at most " +
                       std::to_string(MaxCellsAcross) + " cells of " + std::to_string(Cell) + " pixels across and down");
    }
}

void checkShapeBudget(size_t shapes, size_t corners, const Place& place) {
    constexpr size_t MaxShapes = 256, MaxCorners = 4096;
    if (shapes > MaxShapes || corners > MaxCorners) {
        place.fail("a tile with more than " + std::to_string(MaxShapes) + " collision shapes or " + std::to_string(MaxCorners) +
                   " polygon corners");
    }
}

void checkLayerBudget(const Map& map, size_t layers, const Place& place) {
    constexpr uint64_t MaxCells = uint64_t(1) << 27;
    // Widened to 64 bits before multiplying, as the product can exceed an int. At the largest
    // size, 4095 x 4095, 8 layers make 134,152,200 cells and pass under 134,217,728; a ninth is
    // refused.
    if (uint64_t(map.width) * uint64_t(map.height) * layers > MaxCells) {
        place.fail("the map's " + std::to_string(layers) + " tile layers hold more than 2^27 cells in all");
    }
}

Map readMap(const std::string& path) {
    // Tiled writes other formats too (.lua, .tscn, ...): say so, not what a JSON parser makes of them.
    if (!isTiledMapName(path)) Place{path}.fail("not a Tiled map: expected .tmx, .tmj or .json");
    // The empty Place keeps the path from appearing twice, since readText's messages name it
    // already.
    std::string text = readText(path, Place{});
    // The JSON reader takes the text over, which saves a second copy of what may be a large file;
    // the XML reader only borrows it.
    return endsWith(path, ".tmx") ? readXmlMap(path, text) : readJsonMap(path, std::move(text));
}

Tileset readTilesetFile(const std::string& path, const Place& from) {
    try {
        std::string text = readText(path, from);
        return looksLikeXml(path, text) ? readXmlTileset(path, text) : readJsonTileset(path, std::move(text));
    } catch (Error& e) {
        // Changes the exception in flight, caught by reference, and the bare throw passes on that
        // same object. importMapFile then adds the path to its files, even when the tileset could
        // not be opened.
        e.tilesetFiles.push_back(path);
        throw;
    }
}

void LayerData::fail(const std::string& what) const { place.fail("layer " + quoted(layer) + ": " + what); }

void LayerData::failAt(size_t cell, const std::string& what) const {
    // At least 1, so the remainder and division below cannot divide by zero. With a width of 5,
    // cell 7 is reported as (2, 1), both counted from 0.
    const size_t across = size_t(std::max(width, 1));
    place.fail("layer " + quoted(layer) + ", cell (" + std::to_string(cell % across) + ", " + std::to_string(cell / across) + ") " + what);
}

uint32_t parseGid(const std::string& text, const LayerData& at, size_t cell) {
    if (text.empty()) at.failAt(cell, "is an empty entry where a tile number belongs");
    // strtoull would accept blanks and a sign, and turn "-1" into a huge number, so anything but
    // digits is refused first.
    if (text.find_first_not_of("0123456789") != std::string::npos) at.failAt(cell, "holds " + quoted(text) + ", not a tile number");
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    // errno catches numbers too large for 64 bits, the comparison those between 32 and 64. All 32
    // bits are allowed because the flip bits sit at the top of a tile number.
    if (errno != 0 || v > 0xFFFFFFFFull) at.failAt(cell, "holds " + quoted(text) + ", a tile number of more than 32 bits");
    return static_cast<uint32_t>(v);
}

void checkCellCount(size_t cells, size_t count, const LayerData& at) {
    if (cells != count) at.fail("layer data holds " + std::to_string(cells) + " cells, the map " + std::to_string(count));
}

std::vector<uint32_t> decodeLayerData(const std::string& encoding, const std::string& compression,
                                      const std::string& text, size_t count, const LayerData& at) {
    std::vector<uint32_t> cells;
    if (encoding == "csv") {
        if (!compression.empty()) at.fail("CSV layer data cannot be compressed (" + quoted(compression) + ")");
        cells.reserve(count);
        const char* p = text.c_str();
        while (*p) {
            while (isSpace(*p)) ++p;
            if (!*p) break;
            const char* start = p;
            while (*p && *p != ',' && !isSpace(*p)) ++p;
            // Checked before the entry is stored, so cells never grows past count however long the
            // text is.
            if (cells.size() == count) at.fail("CSV layer data holds more than the map's " + std::to_string(count) + " cells");
            // A comma right after another leaves start equal to p, and parseGid refuses the empty
            // entry: "1,,2" fails at its second cell. A comma after the last number ends the loop
            // without adding a cell.
            cells.push_back(parseGid(std::string(start, p), at, cells.size()));
            while (isSpace(*p)) ++p;
            if (*p == ',') ++p;
            else if (*p) at.failAt(cells.size() - 1, "is followed by " + quoted(std::string(1, *p)) + ", not a comma");
        }
        checkCellCount(cells.size(), count, at);
        return cells;
    }
    if (encoding != "base64") at.fail("unknown layer encoding " + quoted(encoding) + " (Quazo reads CSV and base64)");
    std::vector<uint8_t> bytes = base64Decode(text, at);
    if (compression == "zlib" || compression == "gzip") {
        bytes = inflateExactly(bytes, count * 4, compression == "gzip", at);
    } else if (!compression.empty()) {
        at.fail("unknown layer compression " + quoted(compression) + " (Quazo reads zlib and gzip)");
    } else {
        // Either this or inflateExactly guarantees exactly 4 * count bytes, which the loop below
        // relies on when it indexes without checks.
        checkCellBytes(bytes.size(), count, at);
    }
    cells.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // The lowest byte comes first in the data, and shifting gives the same value on any
        // processor. The bytes 01 00 00 80 make 0x80000001, tile 1 flipped horizontally. Each byte
        // is widened to uint32_t first because a shift by 24 could overflow a signed int.
        cells[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                   uint32_t(bytes[4 * i + 3]) << 24;
    }
    return cells;
}

}  // namespace tiled
