// tools/map/map_tool.h -- the commands of quazo-map; each answers the program's exit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map_format.h"

class CTileMap;
class Screen;

struct RenderOptions {
    int scrollX = 0;
    int scrollY = 0;
    int width = 640;
    int height = 480;
    int depth = 32;
    bool background = true;
    bool foreground = true;
    int ticks = 0;
};

int runInfo(const std::string& path);
int runRender(const std::string& path, const std::string& out, const RenderOptions& options);
int runFlags(const std::string& path, const std::string& out);
// Tiled: export writes DIR/NAME.tmx, NAME.tsx, NAME.png and NAME-flags.png; import writes the map
// file (depth 0: the map's own). Both leave no file behind when they answer 2.
int runExport(const std::string& path, const std::string& tmx);
int runImport(const std::string& source, const std::string& out, int depth);

// Every command answers 0 when it is done, 1 for a command line it does not take (main.cpp's usage),
// and 2, with one line on standard error saying why, when it cannot be done: an input missing,
// damaged or refused, an output that cannot be written, or memory that runs out.

// Loads the map on the screen with the game's colour key; on failure prints the status and the
// reason on standard error and answers 2, else 0.
int loadForTool(CTileMap& map, Screen& screen, const std::string& path, int viewWidth, int viewHeight);

// Opens the screen windowed on the headless kit at that desktop depth; false when it cannot be (each
// command says so in its own words).
bool openHeadlessScreen(Screen& screen, int depth, int width, int height);

// Says "quazo-map: what" on standard error and answers 2.
int refuse(const std::string& what);

// The flag bits the game reads, and their colours in quazo-map flags and in export's flag tiles.
inline constexpr uint8_t FlagBits = BlockStopsWalkers | BlockStopsBullets;
inline constexpr uint8_t FlagColors[4][3] = {
    {40, 40, 40},    // no bit: free for everyone (export's tile leaves it clear)
    {230, 200, 40},  // bit 0: stops the hero and the wanderers
    {40, 110, 230},  // bit 1 alone: stops no one
    {220, 40, 40},   // both: stops walkers and bullets
};
