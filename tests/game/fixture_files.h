// tests/game/fixture_files.h -- a folder of small data files for the game (a map from the writer,
// solid-colour sheets, a short sound and an empty tune), for the game's tests and benchmarks.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ostream>

#include "game/data_files.h"
#include "map/map_writer.h"
#include "tests/support/bmp_file.h"
#include "tests/support/scratch_folder.h"

namespace gametest {

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

// Every frame of every sheet is one solid colour, so a pixel tells which actor and frame lies on top.
inline Rgb heroFrameColor(int frame) { return {static_cast<uint8_t>(8 + frame * 6), 100, 200}; }
inline Rgb bulletFrameColor(int frame) { return {200, static_cast<uint8_t>(8 + frame * 6), 50}; }
inline Rgb explosionFrameColor(int frame) { return {250, 250, static_cast<uint8_t>(10 + frame * 40)}; }
constexpr Rgb FloorColor{40, 40, 40};
constexpr Rgb WallColor{90, 90, 90};
constexpr Rgb ForegroundColor{0, 180, 0};

// Block indices of the fixture map.
constexpr int FloorBlock = 0;
constexpr int WallBlock = 1;       // flags 0x03: blocks walkers and bullets
constexpr int ForegroundBlock = 2;  // a free floor cell with a foreground graphic

struct MapLayout {
    using Cells = std::vector<std::pair<int, int>>;
    MapLayout(int w = 60, int h = 50, Cells wallCells = {}, Cells foregroundCells = {}, bool everywhere = false)
        : width(w), height(h), walls(std::move(wallCells)), foreground(std::move(foregroundCells)),
          wallEverywhere(everywhere) {}

    int width;  // cells
    int height;
    Cells walls;
    Cells foreground;
    bool wallEverywhere;
    // The hero's frames as shapes of their own over black (heroFramePixel), not solid squares.
    bool shapedHero = false;
};

// A shaped hero frame: an off-centre ring whose size and holes differ from frame to frame.
inline bool heroFramePixel(int frame, int x, int y) {
    const int dx = x - 20 - frame % 5, dy = y - 24 + frame % 3;
    const int d2 = dx * dx + dy * dy;
    const int inner = 3 * (frame % 4), outer = 12 + 2 * (frame % 6);
    return d2 >= inner * inner && d2 <= outer * outer && (x + 2 * y + frame) % 7 != 0;
}

// A 24-bit bottom-up BMP of frames laid out row by row, perRow frames per row.
// Where shape is given, a frame's pixels outside its shape are black.
inline std::vector<uint8_t> sheetBitmap(int frameSize, int frames, int perRow, Rgb (*color)(int),
                                        bool (*shape)(int frame, int x, int y) = nullptr) {
    const int rows = (frames + perRow - 1) / perRow;
    const int width = frameSize * perRow;
    const int height = frameSize * rows;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int frame = (y / frameSize) * perRow + x / frameSize;
            const bool inShape = shape == nullptr || shape(frame, x % frameSize, y % frameSize);
            const Rgb c = frame < frames && inShape ? color(frame) : Rgb{0, 0, 0};
            uint8_t* pixel = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3u];
            pixel[0] = c.red;
            pixel[1] = c.green;
            pixel[2] = c.blue;
        }
    }
    return testsupport::makeBmp24(width, height, rgb);
}

inline CMapWriter fixtureMap(const MapLayout& layout) {
    CMapWriter writer;
    writer.header.blockDepth = 24;
    const auto rgb = [](Rgb c) { return MapRgb{c.red, c.green, c.blue}; };
    const int floorGraphic = writer.addSolidGraphic(rgb(FloorColor));
    const int wallGraphic = writer.addSolidGraphic(rgb(WallColor));
    const int foreGraphic = writer.addSolidGraphic(rgb(ForegroundColor));
    MapBlock floor;
    floor.background = floorGraphic;
    writer.addBlock(floor);
    MapBlock wall;
    wall.background = wallGraphic;
    wall.flags = 0x03;
    writer.addBlock(wall);
    MapBlock fore;
    fore.background = floorGraphic;
    fore.foreground1 = foreGraphic;
    writer.addBlock(fore);
    writer.resize(layout.width, layout.height);
    if (layout.wallEverywhere) writer.fillLayer(0, CMapWriter::blockCell(WallBlock));
    for (const auto& cell : layout.walls) writer.setBlock(cell.first, cell.second, WallBlock);
    for (const auto& cell : layout.foreground) writer.setBlock(cell.first, cell.second, ForegroundBlock);
    return writer;
}

// A Standard MIDI File with one empty track.
inline std::vector<uint8_t> emptyTune() {
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
            'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
}

// A canonical WAV of 8-bit mono at 8000 Hz lasting `milliseconds`.
inline std::vector<uint8_t> shortSound(int milliseconds) {
    const uint32_t dataSize = static_cast<uint32_t>(8 * milliseconds);
    std::vector<uint8_t> file(44 + dataSize, 0x80);
    auto put16 = [&](size_t at, uint32_t v) { file[at] = uint8_t(v); file[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    const char* tags = "RIFF....WAVEfmt ";
    for (int i = 0; i < 16; ++i) file[static_cast<size_t>(i)] = static_cast<uint8_t>(tags[i]);
    put32(4, 36 + dataSize);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 8000);
    put32(28, 8000);
    put16(32, 1);
    put16(34, 8);
    file[36] = 'd';
    file[37] = 'a';
    file[38] = 't';
    file[39] = 'a';
    put32(40, dataSize);
    return file;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A temporary folder holding the six data files for a layout; removed at the end.
class FixtureFolder {
public:
    explicit FixtureFolder(const MapLayout& layout) {
        const std::filesystem::path& dir = folder_.path();
        fixtureMap(layout).writeFile((dir / MapFile).string());
        writeFile(dir / HeroSheetFile,
                  sheetBitmap(48, 40, 8, heroFrameColor, layout.shapedHero ? heroFramePixel : nullptr));
        writeFile(dir / BulletSheetFile, sheetBitmap(16, 40, 8, bulletFrameColor));
        writeFile(dir / ExplosionSheetFile, sheetBitmap(32, 5, 5, explosionFrameColor));
        writeFile(dir / MusicFile, emptyTune());
        writeFile(dir / FireSoundFile, shortSound(100));
    }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    testsupport::ScratchFolder folder_;
};

}  // namespace gametest
