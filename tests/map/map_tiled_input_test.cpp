// tests/map/map_tiled_input_test.cpp -- what import reads: every layer encoding and tileset form Tiled
// writes gives the same map, and damaged input is refused with its reason, exit code 2 and no file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "kit/soft/png.h"
#include "map_fixtures.h"
#include "support/not_a_file.h"
#include "tools/map/tiled_map_file.h"
#include "tool_run.h"

using namespace maptest;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, closed at the end of the statement, so the file is complete when the
// caller starts the tool. Binary mode keeps the bytes as given.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Changes the first match only. If the text is not there the test fails here, since an input left
// undamaged would make the case fail later for a misleading reason.
void replaceIn(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readFile(path);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    writeFile(path, text.replace(at, from.size(), to));
}

// Packs three bytes into 24 bits and writes them as four digits of 6 bits, with '=' for the digits
// that have no byte behind them. The single byte 1 gives v = 0x010000, digits 0 and 16, so
// \"AQ==\".
std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The step through uint8_t matters where char is signed: a byte such as 0x80, which the
        // flipped cell has, would otherwise spread its sign over the upper bits.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        const size_t n = bytes.size() - i;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += n > 1 ? digits[(v >> 6) & 63] : '=';
        out += n > 2 ? digits[v & 63] : '=';
    }
    return out;
}

// Compresses in one call. Adding 16 to the window bits tells zlib to write a gzip header and
// trailer; without it the result is a zlib stream, the form that PNG data needs too.
std::string deflated(const std::string& bytes, bool gzip) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case for this stream, so a single deflate call with Z_FINISH
    // can end it without a loop for more output room.
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused rest of the buffer, which would otherwise follow the stream as zero
    // bytes.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The small level: 4 x 3 cells of the meadow tileset (walls, water, grass, a flower) and one cell
// of tree top above the actors, in the corner of a map as large as the game's view (the rest empty).
constexpr int Across = 40, Down = 30;
// Spreads a list of rows 4 cells wide over rows 40 cells wide. Entry 5 is column 1 of row 1, so it
// lands at 1 * 40 + 1 = 41; the cells not named stay 0, which is empty.
std::vector<uint32_t> inView(const std::vector<uint32_t>& corner) {
    std::vector<uint32_t> cells(Across * Down, 0);
    for (size_t i = 0; i < corner.size(); ++i) cells[i / 4 * Across + i % 4] = corner[i];
    return cells;
}
// Gids start at 1, so gid 3 is tile 2 of the tileset and gid 5 is tile 4, the animated one. The
// top bit of 0x80000003 is Tiled's mark for a tile flipped left to right; it is entry 9, which is
// cell (1, 2).
const std::vector<uint32_t> Ground = inView({1, 1, 3, 3, 5, 2, 1, 4, 3, 0x80000003u, 3, 9});
// The single tile is gid 8, tile 7 of the tileset, in cell (1, 0). Refusals below that name that
// cell of foreground1 mean this one.
const std::vector<uint32_t> Tops = inView({0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

// Writes each gid as four bytes, lowest first, the layout Tiled's base64 forms carry. 0x80000003
// becomes 03 00 00 80.
std::string cellBytes(const std::vector<uint32_t>& cells) {
    std::string bytes;
    for (uint32_t v : cells)
        for (int k = 0; k < 4; ++k) bytes += char(v >> (8 * k));
    return bytes;
}

std::string csv(const std::vector<uint32_t>& cells) {
    std::string text = "\n";
    // A comma follows each number but the last, and a line ends after column 39. The damage rows
    // search for the start of this text, \"1,1,3,3,\", so the layout of the first row matters to
    // them.
    for (size_t i = 0; i < cells.size(); ++i) text += std::to_string(cells[i]) + (i + 1 < cells.size() ? (i % Across == Across - 1 ? ",\n" : ",") : "\n");
    return text;
}

// Layer data in one of Tiled's forms: "csv", "base64", "zlib", "gzip" or "xml" (tile elements).
std::string xmlData(const std::vector<uint32_t>& cells, const std::string& form) {
    if (form == "csv") return "<data encoding=\"csv\">" + csv(cells) + "</data>";
    if (form == "xml") {
        std::string text = "<data>\n";
        // An empty cell is a tile element without a gid, so the reader has to take a missing
        // attribute as 0 and not as damage.
        for (uint32_t v : cells) text += v ? "   <tile gid=\"" + std::to_string(v) + "\"/>\n" : "   <tile/>\n";
        return text + "  </data>";
    }
    std::string bytes = cellBytes(cells);
    if (form == "base64") return "<data encoding=\"base64\">\n   " + base64(bytes) + "\n  </data>";
    // Whatever is not csv, xml or base64 goes out as the compression name, and all names but gzip
    // get a zlib stream.
    return "<data encoding=\"base64\" compression=\"" + form + "\">\n   " + base64(deflated(bytes, form == "gzip")) + "\n  </data>";
}

// The width and height go into the map element alone, while both layers keep their 40 x 30 cells.
// A row that asks for another map size is therefore to be refused for the size of the map, before
// the layers are compared with it. The name foreground1 is what puts the second layer above the
// actors.
std::string xmlMap(const std::string& form, const std::string& tileset = "<tileset firstgid=\"1\" source=\"meadow.tsx\"/>",
                   int width = Across, int height = Down) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\">\n " + tileset +
           "\n <layer id=\"1\" name=\"Ground\" width=\"40\" height=\"30\">\n  " + xmlData(Ground, form) +
           "\n </layer>\n <layer id=\"2\" name=\"foreground1\" width=\"40\" height=\"30\">\n  " + xmlData(Tops, form) +
           "\n </layer>\n</map>\n";
}

// Returns members for the inside of a layer object, without braces. The array form has no encoding
// member at all; the others name base64 and a compression.
std::string jsonData(const std::vector<uint32_t>& cells, const std::string& form) {
    if (form == "array") {
        std::string text = "[";
        for (size_t i = 0; i < cells.size(); ++i) text += (i ? "," : "") + std::to_string(cells[i]);
        return "\"data\":" + text + "]";
    }
    return "\"encoding\":\"base64\", \"compression\":\"" + form + "\", \"data\":\"" + base64(deflated(cellBytes(cells), form == "gzip")) + "\"";
}

std::string jsonMap(const std::string& form, const std::string& tileset = "{\"firstgid\":1, \"source\":\"meadow.tsx\"}") {
    auto layer = [&](int id, const char* name, const std::vector<uint32_t>& cells) {
        return "{" + jsonData(cells, form) + ", \"height\":30, \"id\":" + std::to_string(id) + ", \"name\":\"" + name +
               "\", \"opacity\":1, \"type\":\"tilelayer\", \"visible\":true, \"width\":40, \"x\":0, \"y\":0}";
    };
    // The map's own width stands last, followed by a space and a brace. A layer's width has a
    // comma after it, so a search for the text of the map's width cannot hit a layer.
    return "{ \"compressionlevel\":-1, \"height\":30, \"infinite\":false, \"layers\":[" + layer(1, "Ground", Ground) + ", " +
           layer(2, "foreground1", Tops) + "], \"nextlayerid\":3, \"nextobjectid\":1, \"orientation\":\"orthogonal\", "
           "\"renderorder\":\"right-down\", \"tiledversion\":\"1.8.2\", \"tileheight\":16, \"tilesets\":[" + tileset +
           "], \"tilewidth\":16, \"type\":\"map\", \"version\":\"1.8\", \"width\":40 }\n";
}

// Members without the outer braces, so the same text serves as a file of its own and, after a
// firstgid, as an embedded tileset. Its ids count from 0 within the tileset. The properties and
// the animation have to agree with meadow.tsx, since maps made through either are compared byte
// for byte.
const char* const JsonTileset =
    "\"columns\":8, \"image\":\"meadow.png\", \"imageheight\":32, \"imagewidth\":128, \"margin\":0, \"name\":\"meadow\", "
    "\"spacing\":0, \"tilecount\":16, \"tileheight\":16, \"tilewidth\":16, \"tiles\":["
    "{\"id\":2, \"properties\":[{\"name\":\"stopsBullets\", \"type\":\"bool\", \"value\":true}, {\"name\":\"stopsWalkers\", \"type\":\"bool\", \"value\":true}]}, "
    "{\"id\":3, \"properties\":[{\"name\":\"stopsWalkers\", \"type\":\"bool\", \"value\":true}]}, "
    "{\"animation\":[{\"duration\":200, \"tileid\":4}, {\"duration\":200, \"tileid\":5}, {\"duration\":200, \"tileid\":6}], \"id\":4, "
    "\"properties\":[{\"name\":\"stopsWalkers\", \"type\":\"bool\", \"value\":true}]}]";

// A folder with the meadow tileset beside the map files a case writes.
struct InputFolder : ::testing::Test {
    void SetUp() override {
        // The fixtures are copied so that a case can change or delete them without touching the
        // originals that other tests read.
        const std::string fixtures = std::string(QUAZO_TEST_FIXTURES) + "/meadow/";
        for (const char* name : {"meadow.tsx", "meadow.png"}) fs::copy_file(fixtures + name, dir / name);
        writeFile(dir / "meadow.tsj", std::string("{ \"type\":\"tileset\", \"version\":\"1.8\", ") + JsonTileset + " }\n");
        // The output gets a folder of its own inside the second temporary folder, so a stray file
        // beside the map can be found by counting what is there.
        ASSERT_TRUE(fs::create_directory(out.path + "/maps"));
    }
    // Imports a file of the folder into the output folder's Map.fmp.
    ToolRun import(const std::string& name, const std::string& options = "") {
        return tool("import " + (dir / name) + " " + target() + (options.empty() ? "" : " " + options));
    }
    std::string target() const { return out / "maps/Map.fmp"; }
    TempDir dir, out;
};

struct Form {
    const char* name;
    const char* file;
    // A function, because the row with the embedded tileset needs text read from the fixture when
    // the test runs.
    std::function<std::string()> text;
};

TEST_F(InputFolder, EveryFormTiledWritesGivesTheSameMap) {
    // Drops everything up to and including \"<tileset \", which is 9 characters. What is left
    // starts with the attributes, so the row can put its own opening and the firstgid in front,
    // and the XML declaration does not land in the middle of the map.
    const std::string embedded =
        readFile(dir / "meadow.tsx").substr(readFile(dir / "meadow.tsx").find("<tileset ") + 9);
    // The CSV row comes first and sets the expected bytes. In the out-of-order row firstgid 17 is
    // listed before 1, yet gids 1 to 9 must still be found in the tileset that starts at 1.
    const Form forms[] = {
        {"XmlCsv", "a.tmx", [] { return xmlMap("csv"); }},
        {"XmlBase64", "a.tmx", [] { return xmlMap("base64"); }},
        {"XmlZlib", "a.tmx", [] { return xmlMap("zlib"); }},
        {"XmlGzip", "a.tmx", [] { return xmlMap("gzip"); }},
        {"XmlTileElements", "a.tmx", [] { return xmlMap("xml"); }},
        {"XmlEmbeddedTileset", "a.tmx", [&] { return xmlMap("csv", "<tileset firstgid=\"1\" " + embedded); }},
        {"XmlJsonTileset", "a.tmx", [] { return xmlMap("zlib", "<tileset firstgid=\"1\" source=\"meadow.tsj\"/>"); }},
        // A gid belongs to the tileset of the highest first gid at or below it, wherever it is listed.
        {"XmlTilesetsOutOfOrder", "a.tmx",
         [] { return xmlMap("csv", "<tileset firstgid=\"17\" source=\"meadow.tsx\"/>\n <tileset firstgid=\"1\" source=\"meadow.tsx\"/>"); }},
        {"JsonArray", "a.tmj", [] { return jsonMap("array"); }},
        {"JsonZlib", "a.json", [] { return jsonMap("zlib"); }},
        {"JsonGzipEmbeddedTileset", "a.tmj", [] { return jsonMap("gzip", std::string("{\"firstgid\":1, ") + JsonTileset + "}"); }},
    };
    std::string expected;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        writeFile(dir / form.file, form.text());
        ToolRun run = import(form.file);
        ASSERT_EQ(run.code, 0) << run.out;
        std::string bytes = readFile(target());
        // The first form gives the bytes the others are held to, so its own comparison is with
        // itself; what its content should be is checked after the loop.
        if (expected.empty()) expected = bytes;
        // Compared as a plain truth value, so a difference does not print two binary files into
        // the test's output.
        EXPECT_TRUE(bytes == expected) << "differs from " << forms[0].name;
    }

    // The target now holds the map of the last form. The loop compared it with the first, so one
    // load speaks for all the forms that matched.
    TestScreen screen(32, 64, 64);
    CTileMap map;
    ASSERT_EQ(map.load(screen.screen, target().c_str(), 0, 0, 64, 64), 0) << map.failureReason();
    // Cell (2, 0) is gid 3, tile 2, which has both properties, and cell (3, 1) is gid 4, tile 3,
    // which stops walkers alone. A reader that took gids for tile ids would be one tile off and
    // give other flags.
    EXPECT_EQ(map.blockAt(2, 0).flags, BlockStopsWalkers | BlockStopsBullets) << "wall";
    EXPECT_EQ(map.blockAt(3, 1).flags, BlockStopsWalkers) << "hedge";
    EXPECT_TRUE(isAnimatedCell(map.cellValue(0, 1))) << "water";
    EXPECT_EQ(map.blockAt(0, 1).flags, BlockStopsWalkers) << "the animated tile's own property";
    EXPECT_NE(map.blockAt(1, 0).foreground1, nullptr) << "tree top";
    EXPECT_EQ(map.blockAt(0, 0).foreground1, nullptr);
    // Cell (1, 2) is the wall flipped left to right.
    std::vector<uint8_t> wall, flipped;
    // Turns both backgrounds into three bytes a pixel, so they can be compared by position: pixel
    // 0 of a flipped row must equal pixel 15 of the same row of the wall. The rows themselves stay
    // in order, which tells this flip from an upside-down one.
    ASSERT_TRUE(soft::surfaceToRgb(*map.blockAt(2, 0).background, wall));
    ASSERT_TRUE(soft::surfaceToRgb(*map.blockAt(1, 2).background, flipped));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(flipped[size_t((y * 16 + x) * 3 + c)], wall[size_t((y * 16 + 15 - x) * 3 + c)]);
}

// A palette PNG of side x side pixels of one bit each: a file of a few kilobytes for a picture that
// decodes to side * side bytes.
void largePicture(const std::string& path, uint32_t side) {
    // PNG stores its numbers with the highest byte first.
    auto be32 = [](std::string& out, uint32_t v) {
        for (int k = 3; k >= 0; --k) out += char(v >> (8 * k));
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length counts the data alone, while the checksum covers the type and the data. A wrong
    // checksum could get the picture refused as damaged, before its size came into question.
    auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        be32(png, uint32_t(data.size()));
        png += body;
        be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    be32(header, side);
    be32(header, side);
    // The length 5 is given because the text holds zero bytes, at which a plain literal would end.
    // The bytes are a bit depth of 1, the palette colour type, and 0 for compression, filter and
    // interlace.
    chunk("IHDR", header + std::string("\x01\x03\x00\x00\x00", 5));
    chunk("PLTE", "\x20\x40\x60\x80\xa0\xc0");
    // A row is one filter byte and side / 8 bytes of pixels, so side should be a multiple of 8.
    // For 8192 that is 1025 bytes a row, about 8.4 million in all, and as they are all zero they
    // compress to very little.
    chunk("IDAT", deflated(std::string(size_t(side) * (1 + side / 8), '\0'), false));
    chunk("IEND", "");
    writeFile(path, png);
}

// A tileset of one tile, named by the map with a tileset of its own per picture name.
std::string oneTileTilesets(const std::vector<std::string>& pictures) {
    std::string text;
    // Tileset i takes gid i + 1 and holds that one tile. The level uses gids up to 9, so at least
    // nine names are needed for each of its cells to find a tileset.
    for (size_t i = 0; i < pictures.size(); ++i) {
        text += "<tileset firstgid=\"" + std::to_string(i + 1) + "\" name=\"t" + std::to_string(i) +
                "\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"1\" columns=\"1\"><image source=\"" + pictures[i] + "\"/></tileset>\n ";
    }
    return text;
}

TEST_F(InputFolder, OnePictureUnderManyNamesIsDecodedOnce) {
    // The picture alone fills the budget of an import: a second decoding of it would be refused.
    largePicture(dir / "large.png", 8192);
    fs::create_symlink("large.png", dir / "link.png");
    // Three kinds of alias are covered: the plain name, a symbolic link, and paths with a growing
    // row of \"./\" in front. The first two show that neither the text of the name nor the folder
    // entry can be what tells pictures apart.
    std::vector<std::string> names = {"large.png", "link.png"};
    // Each round puts one more \"./\" before the last name, so the list ends with ten spellings
    // that differ as text and mean the same file.
    for (std::string name = "large.png"; names.size() < 12;) names.push_back(name = "./" + name);
    writeFile(dir / "a.tmx", xmlMap("csv", oneTileTilesets(names)));
    ToolRun run = import("a.tmx");
    EXPECT_EQ(run.code, 0) << run.out;
}

// The entry point the game shares with import: the same bytes, the files to watch, and a refusal
// that still names the files read so far.
TEST_F(InputFolder, ImportInMemoryNamesTheFilesItRead) {
    writeFile(dir / "a.tmx", xmlMap("csv"));
    ASSERT_EQ(import("a.tmx").code, 0);
    // Reads the same file the tool has just imported, so its bytes can be held against the tool's
    // output.
    tiled::ImportedMap imported = tiled::importMapFile(dir / "a.tmx");
    ASSERT_TRUE(imported.ok()) << imported.refusal;
    EXPECT_TRUE(std::string(imported.bytes.begin(), imported.bytes.end()) == readFile(target()));
    // The order is that of reading: the map, the tileset it names, and the picture the tileset
    // names.
    EXPECT_EQ(imported.files, (std::vector<std::string>{dir / "a.tmx", dir / "meadow.tsx", dir / "meadow.png"}));

    // Gid 99 lies past the 16 tiles of the tileset. That fault can be seen only once the tileset
    // is known, so the refusal comes after files have been read.
    replaceIn(dir / "a.tmx", "1,1,3,3,", "1,99,3,3,");
    imported = tiled::importMapFile(dir / "a.tmx");
    EXPECT_FALSE(imported.ok());
    EXPECT_TRUE(imported.bytes.empty());
    EXPECT_NE(imported.refusal.find("a.tmx:"), std::string::npos) << imported.refusal;
    // A caller that watches the files needs the list after a refusal as well, because correcting
    // any of the three may be what makes the next import work.
    EXPECT_EQ(imported.files.size(), 3u);
    EXPECT_TRUE(tiled::isTiledMapName("a.tmj") && tiled::isTiledMapName("a.json") && !tiled::isTiledMapName("Map.fmp"));
}

// A tileset of distinct noise tiles, for levels that need more than the format holds.
void noiseTileset(const TempDir& dir, int tiles) {
    soft::PngPicture png;
    png.width = 32 * 16;
    // Rounds up to whole rows of 32 tiles: 80 tiles need 3 rows, 48 pixels, and 1100 tiles need 35
    // rows, 560 pixels.
    png.height = (tiles + 31) / 32 * 16;
    png.pixels.resize(size_t(png.width) * size_t(png.height) * 4);
    // A fixed seed gives the same picture on each run, so the counts in the expected messages do
    // not vary.
    uint32_t seed = 12345;
    for (size_t i = 0; i < png.pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // Each fourth byte is the alpha and stays 255, so the tiles are opaque. The others take
        // bits 16 to 23 of the seed, since the low bits of such a generator repeat after a short
        // run.
        png.pixels[i] = i % 4 == 3 ? 255 : uint8_t(seed >> 16);
    }
    ASSERT_TRUE(soft::writePngPicture(dir / "noise.png", png));
    writeFile(dir / "noise.tsx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"noise\" tilewidth=\"16\" "
                                 "tileheight=\"16\" tilecount=\"" + std::to_string(tiles) + "\" columns=\"32\">\n <image source=\"noise.png\" "
                                 "width=\"512\" height=\"" + std::to_string(png.height) + "\"/>\n</tileset>\n");
}

// A 40 x 30 map of the noise tileset, its cells' tiles given by (x, y).
std::string noiseMap(const std::function<uint32_t(int, int)>& ground, const std::function<uint32_t(int, int)>& tops) {
    std::string layers[2];
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The functions return gids, so 1 is the first noise tile and 0 leaves the cell empty.
            // No comma follows the last cell, which would otherwise read as one cell more.
            layers[0] += std::to_string(ground(x, y)) + (x == 39 && y == 29 ? "" : ",");
            layers[1] += std::to_string(tops(x, y)) + (x == 39 && y == 29 ? "" : ",");
        }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" width=\"40\" height=\"30\" "
           "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n <tileset firstgid=\"1\" source=\"noise.tsx\"/>\n <layer id=\"1\" "
           "name=\"background\" width=\"40\" height=\"30\"><data encoding=\"csv\">" + layers[0] + "</data></layer>\n <layer id=\"2\" "
           "name=\"foreground1\" width=\"40\" height=\"30\"><data encoding=\"csv\">" + layers[1] + "</data></layer>\n</map>\n";
}

// The build imports level/level.tmx into Map.fmp again whenever a file in level/ changes: a tileset
// or picture the level took from elsewhere would leave the built Map.fmp stale when it changed.
TEST(TiledLevelFiles, TheGamesLevelIsMadeOfTheFilesInLevelAlone) {
    const tiled::ImportedMap imported = tiled::importMapFile(QUAZO_LEVEL_DIR "/level.tmx");
    ASSERT_TRUE(imported.ok()) << imported.refusal;
    // The built map is looked up in the folder the test runs in, so the test has to start where
    // the build puts Map.fmp.
    EXPECT_TRUE(std::string(imported.bytes.begin(), imported.bytes.end()) == readFile("Map.fmp")) << "the built Map.fmp is not the level's";
    for (const std::string& file : imported.files) {
        // Both sides are resolved through links and \"..\", so a file that only appears to lie in
        // the level's folder is found out. The parent must be that folder itself; a folder below
        // it does not pass.
        EXPECT_EQ(fs::canonical(file).parent_path(), fs::canonical(QUAZO_LEVEL_DIR)) << file;
    }
}

// What import leaves out is said in a line a reader can take in: names cut short, the first few of
// many (a map of thousands of hidden layers with long names made notes of megabytes).
TEST_F(InputFolder, WhatImportLeavesOutIsSaidInShortLines) {
    // Twelve hidden layers and twelve object layers, each with a name of 1000 characters that
    // starts with a letter of its own, so the shortened names can still be told apart.
    std::string t = xmlMap("csv");
    std::string more;
    for (int i = 0; i < 12; ++i) {
        more += " <layer id=\"" + std::to_string(10 + i) + "\" name=\"" + std::string(1000, char('a' + i)) +
                "\" width=\"40\" height=\"30\" visible=\"0\"><data encoding=\"csv\">" + csv(Tops) + "</data></layer>\n";
        more += " <objectgroup id=\"" + std::to_string(30 + i) + "\" name=\"" + std::string(1000, char('A' + i)) + "\"/>\n";
    }
    writeFile(dir / "a.tmx", t.insert(t.find("</map>"), more));
    ToolRun run = import("a.tmx");
    ASSERT_EQ(run.code, 0) << run.out;
    // One line for the hidden layers and one for the object layers, however many there are of
    // each.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    // A name is cut after 40 characters and gets three dots.
    const std::string first = "'" + std::string(40, 'a') + "...', '" + std::string(40, 'b') + "...'";
    EXPECT_NE(run.out.find("hidden layers left out: " + first), std::string::npos) << run.out;
    // Eight of the twelve names are given and the other four are just counted.
    EXPECT_NE(run.out.find("...' and 4 more\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tile layers only: object layer '" + std::string(40, 'A') + "...'"), std::string::npos) << run.out;
    // The names alone come to 24000 characters, so this bound fails if either shortening, of the
    // names or of the list, stops working.
    EXPECT_LT(run.out.size(), 1500u) << run.out;
}

struct Damage {
    const char* name;
    const char* file;  // what is imported
    // Gets a folder that already holds the tileset and its picture, and writes the map into it;
    // some rows then change or remove what was there.
    std::function<void(const TempDir&)> make;
    const char* says;   // part of the message
    const char* names;  // the file the message names
    const char* options = "";
};

TEST_F(InputFolder, DamagedInputIsRefusedForItsOwnReason) {
    // The text is captured by value because the function that is returned runs long after the
    // argument is gone.
    auto map = [](const std::string& text) { return [text](const TempDir& d) { writeFile(d / "a.tmx", text); }; };
    const std::string good = xmlMap("csv");
    auto json = [](const std::string& from, const std::string& to) {
        std::string text = jsonMap("array");
        // If the text to replace is not found, find gives npos and replace throws, so a row cannot
        // go on with undamaged input.
        text.replace(text.find(from), from.size(), to);
        return [text](const TempDir& d) { writeFile(d / "a.tmj", text); };
    };
    // A value 100 000 arrays deep (200 KB): serialising it into the message overflowed the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Tiles of 16 with a spacing of 4096, tilecount and columns of 2^24: each in range, but the tile's
    // place in the picture is no int. The first cell shows the given gid.
    auto wide = [](uint32_t gid) {
        // With this many columns each tile lies in row 0, at x = tile * (16 + 4096). Tile 8878216
        // would start at 36507224192, far past the range of an int. Tile 16711935 would start at
        // 68719476720, which is 2^36 - 16 and in 32 bits becomes -16, just left of the picture.
        std::string t = xmlMap("csv", "<tileset firstgid=\"1\" name=\"wide\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"16777216\" "
                                      "columns=\"16777216\" spacing=\"4096\"><image source=\"meadow.png\"/></tileset>");
        return t.replace(t.find("1,1,3,3,"), 8, std::to_string(gid) + ",1,3,3,");
    };
    // The loop below expects the same of each row: exit code 2, one line that holds both the
    // reason and the file, and an output left as it was. The reason is as exact as the message
    // allows, so that a row cannot pass by being refused for some other fault.
    const Damage cases[] = {
        {"MalformedXml", "a.tmx", map(good.substr(0, good.size() / 2)), "malformed XML", "a.tmx:"},
        {"MalformedJson", "a.tmj", [](const TempDir& d) { writeFile(d / "a.tmj", jsonMap("array").substr(0, 200)); }, "malformed JSON", "a.tmj:"},
        {"NotAMap", "a.tmx", map("<?xml version=\"1.0\"?>\n<tileset/>\n"), "no <map> element", "a.tmx"},
        // Read as JSON, and refused with the parser's message.
        {"NotATiledMapName", "a.lua", [](const TempDir& d) { writeFile(d / "a.lua", "return {\n  version = \"1.10\"\n}\n"); },
         "not a Tiled map: expected .tmx, .tmj or .json", "a.lua"},
        // The message named no line: "a.tmj (top): width is ...".
        {"JsonNumberTooLarge", "a.tmj", json("\"width\":40 }", "\"width\":\n99999999999999999999999 }"),
         "a.tmj:2: width is 9.999999999999999e+22, not a whole number from 1 to 1048576", "a.tmj:2:"},
        // The library's message, "[json.exception.out_of_range.406] number overflow parsing '1e400'", without a line.
        {"JsonNumberBeyondDouble", "a.tmj", json("\"width\":40 }", "\"width\":\n1e400 }"), "a.tmj:2: a number too large for any field", "a.tmj:2:"},
        // Signal 11, each of the three.
        {"JsonNestedDeepForANumber", "a.tmj", json("\"width\":40 }", "\"width\":" + deep + " }"),
         "width is an array of 1 value, not a whole number", "a.tmj:1:"},
        {"JsonNestedDeepInAProperty", "a.tmj",
         json("\"height\":30, \"infinite\"", "\"height\":30, \"properties\":[{\"name\":\"blockDepth\", \"type\":\"class\", \"value\":{\"a\":" +
                                               deep + "}}], \"infinite\""),
         "property blockDepth is 'an object of 1 member', not a whole number from 8 to 32", "a.tmj"},
        {"JsonNestedDeepInLayerData", "a.tmj", json("\"data\":[1,", "\"data\":[" + deep + ","),
         "layer 'Ground', cell (0, 0) holds an array of 1 value, not a tile number", "a.tmj:1:"},
        {"MissingTileset", "a.tmx", [&](const TempDir& d) { writeFile(d / "a.tmx", good); fs::remove(d / "meadow.tsx"); }, "cannot open", "meadow.tsx"},
        {"TilesetIsANamedPipe", "a.tmx",
         [&](const TempDir& d) {
             writeFile(d / "a.tmx", good);
             ASSERT_TRUE(testsupport::putInPlace(d / "meadow.tsx", testsupport::NotAFile::Pipe));
         },
         "cannot open", "meadow.tsx"},
        {"MissingTilesetPicture", "a.tmx", [&](const TempDir& d) { writeFile(d / "a.tmx", good); fs::remove(d / "meadow.png"); }, "tileset picture", "meadow.png"},
        {"DamagedTilesetPicture", "a.tmx",
         [&](const TempDir& d) {
             writeFile(d / "a.tmx", good);
             // The first 300 bytes keep the file recognisable as a PNG but end it before the
             // picture is complete.
             writeFile(d / "meadow.png", readFile(d / "meadow.png").substr(0, 300));
         },
         "tileset picture", "meadow.png"},
        {"TilesOf32", "a.tmx",
         [&](const TempDir& d) {
             writeFile(d / "a.tmx", good);
             // The same size stands in the map as before, so it is the tileset that disagrees and
             // the message has to name its file.
             replaceIn(d / "meadow.tsx", "tilewidth=\"16\" tileheight=\"16\"", "tilewidth=\"32\" tileheight=\"32\"");
         },
         "tiles of 32 x 32 pixels", "meadow.tsx"},
        {"MapTilesOf8", "a.tmx", map(std::string(good).replace(good.find("tilewidth=\"16\""), 14, "tilewidth=\"8\"")), "the map's tiles are 8 x 16", "a.tmx"},
        {"TooSmall", "a.tmx", map(xmlMap("csv", "<tileset firstgid=\"1\" source=\"meadow.tsx\"/>", 20, 60)), "a map of 20 x 60 cells is smaller than the game's view of 640 x 480 pixels, 40 x 30 cells", "a.tmx"},
        {"TooLarge", "a.tmx", map(xmlMap("csv", "<tileset firstgid=\"1\" source=\"meadow.tsx\"/>", 5000, 3)), "too large", "a.tmx"},
        {"Infinite", "a.tmx", map(std::string(good).replace(good.find("infinite=\"0\""), 12, "infinite=\"1\"")), "infinite", "a.tmx"},
        {"Isometric", "a.tmx", map(std::string(good).replace(good.find("\"orthogonal\""), 12, "\"isometric\"")), "an isometric map", "a.tmx"},
        {"UnknownEncoding", "a.tmx", map(std::string(good).replace(good.find("encoding=\"csv\""), 14, "encoding=\"base32\"")), "unknown layer encoding 'base32'", "a.tmx:"},
        {"UnknownCompression", "a.tmx", map([] { std::string t = xmlMap("zlib"); return t.replace(t.find("\"zlib\""), 6, "\"zstd\""); }()), "unknown layer compression 'zstd'", "a.tmx:"},
        {"DamagedZlib", "a.tmx",
         map([] {
             std::string t = xmlMap("zlib");
             return t.replace(t.find("compression=\"zlib\">\n   ") + 22, 4, "AAAA");
         }()),
         "not a whole zlib stream", "a.tmx:"},
        {"MissingCells", "a.tmx", map([] { std::string t = xmlMap("csv"); return t.replace(t.find("1,1,3,3,"), 8, "1,1,3,"); }()), "holds 1199 cells, the map 1200", "a.tmx:"},
        // A <tile gid="..."> was read with a bare strtoul: "abc" became an empty cell, 20 digits a wrong tile.
        {"GidNotANumber", "a.tmx", map([] { std::string t = xmlMap("xml"); return t.replace(t.find("<tile gid=\"1\""), 13, "<tile gid=\"abc\""); }()),
         "layer 'Ground', cell (0, 0) holds 'abc', not a tile number", "a.tmx:"},
        {"CsvGidNotANumber", "a.tmx", map([] { std::string t = xmlMap("csv"); return t.replace(t.find("1,1,3,3,"), 8, "1,x,3,3,"); }()),
         "layer 'Ground', cell (1, 0) holds 'x', not a tile number", "a.tmx:"},
        {"GidOfTwentyDigits", "a.tmx",
         map([] { std::string t = xmlMap("xml"); return t.replace(t.find("<tile gid=\"1\""), 13, "<tile gid=\"18446744073709551617\""); }()),
         "a tile number of more than 32 bits", "a.tmx:"},
        // Signal 11: the tile's x wrapped to -2^31.
        {"TileRectangleWrapsInInt", "a.tmx", map(wide(8878217)),
         "cell (0, 0) of layer 'Ground' shows tile 8878216 of tileset 'wide'",
         "a.tmx:"},
        // Exit 0, the tile's pixels read from 16 bytes before the picture.
        {"TileRectangleWrapsBeforeThePicture", "a.tmx", map(wide(16711936)), "shows tile 16711935 of tileset 'wide'", "a.tmx:"},
        {"TilePastThePictureEdge", "a.tmx",
         [&](const TempDir& d) {
             writeFile(d / "a.tmx", good);
             // A margin of 1 moves tile 7 to x = 1 + 7 * 16 = 113. It would need the pixels up to
             // 128, while the picture is 128 wide and ends at 127.
             replaceIn(d / "meadow.tsx", "columns=\"8\"", "columns=\"8\" margin=\"1\"");
         },
         "cell (1, 0) of layer 'foreground1' shows tile 7 of tileset 'meadow' (", "a.tmx:"},
        // Each picture is counted once however it is named, and all of them within one budget.
        {"PicturesOverTheBudget", "a.tmx",
         [](const TempDir& d) {
             largePicture(d / "large.png", 8192);
             // Two names of the large picture count once and fill the budget exactly; the third
             // name is the small picture, which is the first to go over it. Had the large one been
             // counted twice, the refusal would name that file.
             std::vector<std::string> names = {"large.png", "./large.png"};
             names.resize(12, "meadow.png");
             writeFile(d / "a.tmx", xmlMap("csv", oneTileTilesets(names)));
         },
         "a picture of 128 x 32 after 67108864 pixels of others: the pictures of one import hold at most 67108864 pixels in all",
         "meadow.png"},
        {"TileBeyondTheTileset", "a.tmx", map([] { std::string t = xmlMap("csv"); return t.replace(t.find("1,1,3,3,"), 8, "1,99,3,3,"); }()), "which has 16", "a.tmx:"},
        // Tiled names a cell of an offset layer by the layer's own column and row, not where it shows.
        {"TileBeyondTheTilesetInAnOffsetLayer", "a.tmx",
         map([] {
             std::string t = xmlMap("csv");
             // An offset of 16 pixels is one whole cell, which is allowed, so the tile with gid 99
             // would be shown at (2, 0) while it belongs to cell (1, 0) of the layer.
             t.replace(t.find("name=\"Ground\""), 13, "name=\"Ground\" offsetx=\"16\"");
             return t.replace(t.find("1,1,3,3,"), 8, "1,99,3,3,");
         }()),
         "cell (1, 0) of layer 'Ground': tile number 99", "a.tmx:"},
        {"OffsetOfHalfACell", "a.tmx",
         map([] { std::string t = xmlMap("csv"); return t.replace(t.find("name=\"Ground\""), 13, "name=\"Ground\" offsetx=\"8\""); }()),
         "layer 'Ground' is offset by (8, 0) pixels; the game shifts layers by whole cells", "a.tmx:"},
        {"LongLayerName", "a.tmx",
         map([] { std::string t = xmlMap("csv"); return t.replace(t.find("name=\"Ground\""), 13, "name=\"" + std::string(5000, 'W') + "\" offsetx=\"8\""); }()),
         "layer 'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW...' is offset by (8, 0) pixels", "a.tmx:"},
        {"SeeThroughAboveTheActors", "a.tmx",
         map([] { std::string t = xmlMap("csv"); return t.replace(t.find("name=\"foreground1\""), 18, "name=\"foreground1\" opacity=\"0.5\""); }()),
         "layer 'foreground1' is above the actors and partly see-through (opacity 0.5)", "a.tmx:"},
        {"BackgroundAboveTheActors", "a.tmx",
         map([] {
             std::string t = xmlMap("csv");
             // Put in just before the end of the map, which makes it the last layer and so the
             // topmost, above foreground1.
             return t.insert(t.find("</map>"), " <layer id=\"3\" name=\"background\" width=\"40\" height=\"30\"><data encoding=\"csv\">" + csv(Tops) + "</data></layer>\n");
         }()),
         "layer 'background' comes after layer 'foreground1', which is above the actors", "a.tmx:"},
        {"Parallax", "a.tmx",
         map([] { std::string t = xmlMap("csv"); return t.replace(t.find("name=\"Ground\""), 13, "name=\"Ground\" parallaxx=\"0.5\""); }()),
         "layer 'Ground' has a parallax factor other than 1", "a.tmx:"},
        {"AnimTypeOutOfRange", "a.tmx",
         [&](const TempDir& d) {
             writeFile(d / "a.tmx", good);
             // The search text runs on to the animation element because other tiles have the same
             // property line. That way the animated tile is the one changed.
             replaceIn(d / "meadow.tsx", "<property name=\"stopsWalkers\" type=\"bool\" value=\"true\"/>\n  </properties>\n  <animation>",
                       "<property name=\"animType\" type=\"int\" value=\"12\"/>\n  </properties>\n  <animation>");
         },
         "property animType is '12'", "a.tmx:"},
        {"TooManyGraphics", "a.tmx",
         [](const TempDir& d) {
             noiseTileset(d, 1100);
             // The level has 1200 cells, so the first 1100 show a tile each that no other of them
             // shows, and the last 100 start again from the first tile.
             writeFile(d / "a.tmx", noiseMap([](int x, int y) { return uint32_t(1 + (y * 40 + x) % 1100); }, [](int, int) { return 0u; }));
         },
         "1100 distinct graphics; the map format holds 1023", "a.tmx"},
        {"TooManyBlocks", "a.tmx",
         [](const TempDir& d) {
             noiseTileset(d, 80);
             // The ground depends on the column and the top on the row, so 40 * 30 = 1200 pairs
             // come out of just 70 tiles. The graphics stay well below their limit and the number
             // of blocks is what fails.
             writeFile(d / "a.tmx", noiseMap([](int x, int) { return uint32_t(1 + x); }, [](int, int y) { return uint32_t(41 + y); }));
         },
         "1200 distinct blocks", "a.tmx"},
        // Two layers under the actors, the upper one half seen through: every stack is a picture of its own.
        {"TooManyGraphicsFromStacks", "a.tmx",
         [](const TempDir& d) {
             noiseTileset(d, 80);
             std::string t = noiseMap([](int x, int) { return uint32_t(1 + x); }, [](int, int y) { return uint32_t(41 + y); });
             // Under a name that does not put it above the actors, the layer is blended into the
             // background. The same 1200 pairs that were blocks in the row before are now 1200
             // different pictures.
             writeFile(d / "a.tmx", t.replace(t.find("name=\"foreground1\""), 18, "name=\"Mist\" opacity=\"0.5\""));
         },
         "the level needs 1200 distinct graphics; the map format holds 1023", "a.tmx"},
        // Water under a flag layer of a tile of its own in each of 80 x 30 cells: 2400 animations. Import
        // stops at the 2049th (it held one record a cell, 3.6 GB for a map of 4000 x 4000 such cells).
        {"TooManyAnimations", "a.tmx",
         [](const TempDir& d) {
             // The meadow tileset has 16 tiles, so the noise tiles start at gid 17 and the flags
             // layer counts up from there.
             noiseTileset(d, 2400);
             std::string water, flags;
             for (int i = 0; i < 80 * 30; ++i) {
                 // Gid 5 is the animated water tile. Each cell combines it with another flag tile,
                 // so no two cells can share an animation.
                 water += std::string(i ? "," : "") + "5";
                 flags += std::string(i ? "," : "") + std::to_string(17 + i);
             }
             writeFile(d / "a.tmx",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" width=\"80\" "
                       "height=\"30\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n <tileset firstgid=\"1\" source=\"meadow.tsx\"/>\n"
                       " <tileset firstgid=\"17\" source=\"noise.tsx\"/>\n <layer id=\"1\" name=\"Water\" width=\"80\" height=\"30\"><data "
                       "encoding=\"csv\">" + water + "</data></layer>\n <layer id=\"2\" name=\"flags\" width=\"80\" height=\"30\"><data "
                       "encoding=\"csv\">" + flags + "</data></layer>\n</map>\n");
         },
         "the level needs more than 2048 animations", "a.tmx"},
        {"TooManyColoursForEightBits", "a.tmx",
         [](const TempDir& d) {
             noiseTileset(d, 4);
             // Four tiles of 256 random pixels give 1024 pixels, nearly all of different colours,
             // which is far beyond a table of 256. The row needs its option, as the limit exists
             // at depth 8 alone.
             writeFile(d / "a.tmx", noiseMap([](int x, int) { return uint32_t(1 + x % 4); }, [](int, int) { return 0u; }));
         },
         "colours; an 8-bit map holds 256", "a.tmx", "--depth 8"},
    };
    // Stands in the target before each run, so a refusal that had already opened or emptied the
    // output would show.
    const std::string before = "the map that was there";
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, since rows delete, shorten or replace the shared files.
        TempDir d;
        for (const char* name : {"meadow.tsx", "meadow.png"}) fs::copy_file(dir / name, d / name);
        c.make(d);
        writeFile(target(), before);
        ToolRun run = tool("import " + (d / c.file) + " " + target() + (c.options[0] ? std::string(" ") + c.options : ""));
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.names), std::string::npos) << run.out;
        // One line break means one message: a refusal must not be followed by further errors or by
        // notes.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_EQ(readFile(target()), before) << "the output was changed";
        // Counts the entries beside the output. A temporary file that was not cleared away would
        // make it 2.
        EXPECT_EQ(std::distance(fs::directory_iterator(out.path + "/maps"), fs::directory_iterator()), 1) << "a file was left behind";
    }
}

// What a folder holds: each file's bytes, a link's target, or the kind of anything else.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Looks at the entry itself and does not follow a link, so a link is recorded by its
        // target and a pipe is not opened, which could block.
        const fs::file_status status = fs::symlink_status(entry.path());
        std::string& what = files[entry.path().filename().string()];
        if (fs::is_symlink(status)) what = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status)) what = readFile(entry.path().string());
        else what = "kind " + std::to_string(int(status.type()));
    }
    return files;
}

// An output that is a device, a pipe, a socket or a folder, or that is one of the command's own
// inputs, is refused and nothing changes: as root, import replaced /dev/null itself with a map
// file, and import could write over its own tileset.
TEST_F(InputFolder, OutputsThatAreNotRegularFilesOrAreInputsAreRefused) {
    writeFile(dir / "a.tmx", xmlMap("csv"));
    ASSERT_EQ(import("a.tmx").code, 0);
    const std::string maps = out / "maps", small = dir / "small.fmp";
    // Moves the map in with the inputs. The output folder is then free for each case to place
    // something at the target, and the snapshot of the inputs covers the map as well.
    fs::rename(target(), small);
    // The four files of an earlier export, to be left as they are.
    ASSERT_EQ(tool("export " + small + " " + maps + "/level.tmx").code, 0);
    using testsupport::NotAFile;
    struct Case {
        const char* name;
        std::string command;
        std::string at;                      // what is put in the way
        // Puts the obstacle in place and says whether that worked. The row with no obstacle leaves
        // it null, as its output is an input that is already there.
        std::function<bool(const std::string&)> put;
        const char* says;
    };
    auto notAFile = [](NotAFile kind) { return [kind](const std::string& path) { return testsupport::putInPlace(path, kind); }; };
    // create_symlink throws when it fails, so returning true afterwards is enough.
    auto linkTo = [](const std::string& to) { return [to](const std::string& path) { fs::create_symlink(to, path); return true; }; };
    const std::string importA = "import " + (dir / "a.tmx") + " ";
    // An export writes several files, so two rows block just one of them, the .tmx or the .tsx
    // beside it. All of them must be checked before the first is written, or the snapshot would
    // show the files that got through.
    const Case cases[] = {
        {"ImportOntoAPipe", importA + target(), target(), notAFile(NotAFile::Pipe), "it is a named pipe, not a regular file"},
        {"ImportOntoAFolder", importA + target(), target(), notAFile(NotAFile::Folder), "it is a folder, not a regular file"},
        {"ImportOntoASocket", importA + target(), target(), notAFile(NotAFile::Socket), "it is a socket, not a regular file"},
        {"ImportOntoADevice", importA + target(), target(), notAFile(NotAFile::Device), "it is a device, not a regular file"},
        {"ImportOntoItsTileset", importA + (dir / "meadow.tsx"), "", nullptr, "it is one of the files the command reads"},
        {"ImportThroughALinkOntoItsPicture", importA + (maps + "/pic.fmp"), maps + "/pic.fmp", linkTo(dir / "meadow.png"),
         "it is one of the files the command reads"},
        {"ExportWhoseLastFileIsAFolder", "export " + small + " " + maps + "/other.tmx", maps + "/other.tmx", notAFile(NotAFile::Folder),
         "other.tmx: it is a folder"},
        // The pictures were written with a plain open: a pipe made the tool wait for a reader forever.
        {"RenderOntoAPipe", "render " + small + " " + maps + "/shot.png", maps + "/shot.png", notAFile(NotAFile::Pipe),
         "it is a named pipe, not a regular file"},
        {"FlagsOntoAFolder", "flags " + small + " " + maps + "/flags.png", maps + "/flags.png", notAFile(NotAFile::Folder),
         "it is a folder, not a regular file"},
        {"ExportThroughALinkOntoItsMap", "export " + small + " " + maps + "/other.tmx", maps + "/other.tsx", linkTo(small),
         "it is one of the files the command reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failure to place the obstacle is recorded and the loop goes on, so one kind that needs
        // special rights does not hide the results of the others.
        if (c.put && !c.put(c.at)) {
            ADD_FAILURE() << "cannot put it in place (making a device needs root)";
            continue;
        }
        // Taken after the obstacle is in place, so the obstacle is part of what must stay as it
        // was.
        const auto inputs = snapshot(dir.path), outputs = snapshot(maps);
        ToolRun run = tool(c.command);
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_EQ(snapshot(dir.path), inputs);
        EXPECT_EQ(snapshot(maps), outputs) << "changed, or a temporary file left";
        // Clears the way for the next row, which may use the same path. remove_all takes folders
        // too, and for a link it removes the link and not the file behind it.
        if (!c.at.empty()) fs::remove_all(c.at);
    }
}

// Export into a folder that is not there yet makes it (it was refused, "cannot write").
TEST_F(InputFolder, ExportMakesTheFolderItWritesInto) {
    writeFile(dir / "a.tmx", xmlMap("csv"));
    ASSERT_EQ(import("a.tmx").code, 0);
    // Two levels of the path, new and level, are missing, so making just the last folder would not
    // be enough.
    ToolRun run = tool("export " + target() + " " + (out / "maps/new/level/level.tmx"));
    ASSERT_EQ(run.code, 0) << run.out;
    // An export leaves four files, and the exact count also shows that no temporary file stayed
    // with them.
    EXPECT_EQ(snapshot(out / "maps/new/level").size(), 4u);
}

// An output that is a symbolic link is written through: its target gets the new file, atomically,
// and the link stays, as a map author's link into a game's data folder should.
TEST_F(InputFolder, AnOutputThatIsALinkIsWrittenThrough) {
    writeFile(dir / "a.tmx", xmlMap("csv"));
    ASSERT_EQ(import("a.tmx").code, 0);
    const std::string expected = readFile(target());
    ASSERT_TRUE(fs::create_directory(out / "data"));
    writeFile(out / "data/Map.fmp", "the old map");
    struct Case {
        // The rows run in order and build on each other: the last link points to level.fmp, the
        // link made by the first row, so the write has to follow two links to reach the data
        // folder. The relative targets count from the folder of the link, not from the one the
        // tool runs in.
        const char* name;
        std::string link, to, written;
    } cases[] = {
        {"ToAFile", out / "maps/level.fmp", "../data/Map.fmp", out / "data/Map.fmp"},
        {"ToAFileNotYetThere", out / "maps/new.fmp", out / "data/New.fmp", out / "data/New.fmp"},
        {"ToALink", out / "maps/twice.fmp", "level.fmp", out / "data/Map.fmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old text back before each row, so the bytes written by an earlier row cannot
        // make a later one pass.
        writeFile(out / "data/Map.fmp", "the old map");
        fs::create_symlink(c.to, c.link);
        ToolRun run = tool("import " + (dir / "a.tmx") + " " + c.link);
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_TRUE(readFile(c.written) == expected);
    }
    // The two files are Map.fmp and New.fmp, the second made by the row whose link pointed to
    // nothing.
    EXPECT_EQ(snapshot(out / "data").size(), 2u) << "no temporary file left";
}

TEST_F(InputFolder, ExportRefusesABadMapAndWritesNothing) {
    writeFile(dir / "bad.fmp", "FORM");
    // The reader takes blocks of any size; export read 4 x 4 graphics as 16 x 16, past their end.
    CMapWriter small = gradientMap(4, 3, 3);
    small.header.blockWidth = small.header.blockHeight = 4;
    // The graphics from gradientMap were made for blocks of 16 x 16. They are made again after the
    // size changes, so the file is a valid map with 4 x 4 graphics and is refused by export, not
    // by the reader.
    small.graphics.clear();
    for (int k = 0; k < 3; ++k) small.addGraphic([k](int x, int y) { return gradientColor(k, x, y); });
    ASSERT_TRUE(small.writeFile(dir / "small-blocks.fmp"));
    // The first three rows fail on the map and the last two on the output. Those two use the built
    // Map.fmp, which loads, so the output path is left as the one thing to refuse.
    struct Case {
        std::string map, tmx;
        const char* says;
    } cases[] = {
        {dir / "bad.fmp", out / "maps/level.tmx", "status 2"},
        {dir / "none.fmp", out / "maps/level.tmx", "status 3"},
        {dir / "small-blocks.fmp", out / "maps/level.tmx", "small-blocks.fmp: the map's blocks are 4 x 4 pixels"},
        {"Map.fmp", out / "maps/level.txt", "writes a .tmx file"},
        {"Map.fmp", out / "a-file/level.tmx", "cannot write"},
    };
    // A regular file where the last row's path needs a folder, so the folder cannot be made.
    writeFile(out / "a-file", "not a folder");
    for (const Case& c : cases) {
        ToolRun run = tool("export " + c.map + " " + c.tmx);
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        // Checked after each row. Four of the rows aim into this folder, and none may leave even a
        // part of an export there.
        EXPECT_TRUE(fs::is_empty(out.path + "/maps")) << c.tmx;
    }
}

}  // namespace
