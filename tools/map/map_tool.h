// tools/map/map_tool.h -- the commands of quazo-map; each answers the program's exit code.
#pragma once

#include <string>
#include <vector>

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
// file (depth 0: the map's own). Both answer 2, with the reason on standard error, for bad input,
// and leave no file behind then.
int runExport(const std::string& path, const std::string& tmx);
int runImport(const std::string& source, const std::string& out, int depth);

// Loads the map on the screen with the game's colour key; on failure prints the status and the
// reason on standard error and answers the exit code (1 + status), else 0.
int loadForTool(CTileMap& map, Screen& screen, const std::string& path, int viewWidth, int viewHeight);
