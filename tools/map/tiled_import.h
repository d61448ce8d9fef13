// tools/map/tiled_import.h -- a Tiled map turned into the game's map: the layers composited under and
// over the actors, blocks from the distinct combinations the cells show, graphics from the distinct
// stacks of tile pictures.
#pragma once

#include "map/map_writer.h"
#include "tiled_model.h"

namespace tiled {

// The names and properties export writes and import reads (docs/maps.md explains them).
namespace names {
constexpr const char* Background = "background";
constexpr const char* Foreground[3] = {"foreground1", "foreground2", "foreground3"};
constexpr const char* Flags = "flags";
// Layer property: a layer drawn over the actors (a foreground, in the order the layers come).
constexpr const char* AboveActors = "aboveActors";
// Tile properties: the two flag bits, the animation's type and delay, and a foreground cell that
// shows no graphic (a frame of an animation that has a graphic in its other frames).
constexpr const char* StopsWalkers = "stopsWalkers";
constexpr const char* StopsBullets = "stopsBullets";
constexpr const char* AnimType = "animType";
constexpr const char* Delay = "delay";
constexpr const char* Animation = "animation";  // the record's place in the map, to keep their order
constexpr const char* NoGraphic = "noGraphic";
// Map properties: what Tiled has no place for.
constexpr const char* BlockDepth = "blockDepth";
constexpr const char* ColorTable = "colorTable";  // 256 colours as 1536 hex digits
constexpr const char* Graphics = "graphics";      // the first tileset's first N tiles are graphics 0..N-1
constexpr const char* Blocks = "blocks";          // "bg,fg1,fg2,fg3,flags;..." as those tiles' ids, -1 for none
}  // namespace names

// The depth used when neither the command line nor the map's blockDepth property gives one.
constexpr int DefaultImportDepth = 24;

// Builds the map; depth 0 takes the map's blockDepth property or DefaultImportDepth. Throws Error.
// What import leaves out (hidden layers, object and image layers, collision shapes too small to
// stop anyone) is said once each in notes, "FILE: what".
CMapWriter buildLevel(const Map& map, int depth, std::vector<std::string>* notes = nullptr);

// Milliseconds of one Tiled frame for a delay (the animation steps every delay + 1 ticks at 60 a
// second), and back.
int frameDuration(int delay);
int delayOfDuration(int milliseconds);

}  // namespace tiled
