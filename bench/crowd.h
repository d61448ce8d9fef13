// bench/crowd.h -- the crowds the sprite benchmarks draw: 1000 wanderers over a map and 1000 wholly
// inside the view, on the real hero sheet at 16 or 32 bits, and the program folder it comes from.
#pragma once

#include <filesystem>
#include <memory>

#include "actors/actor.h"
#include "actors/actor_list.h"
#include "actors/random.h"
#include "actors/world.h"
#include "kit/screen.h"
#include "kit/tile_sheet.h"
#include "map/tile_map.h"

namespace bench {

constexpr int CrowdSize = 1000;
constexpr int32_t CrowdCameraX = 704;  // the view in the middle of the map
constexpr int32_t CrowdCameraY = 528;
// The camera of the off-screen case: far from every actor.
constexpr int32_t FarCamera = -5000;

// The folder of the running program, where the build puts the data files.
std::filesystem::path programFolder();

// A headless screen of the depth, the map, the hero sheet, and two crowds in two worlds: one spread
// over the map (placed as the game places them, on random free cells), one wholly inside the view.
struct Crowd {
    explicit Crowd(int depth);
    ~Crowd();

    // Actors of the spread crowd that show in the view at (CrowdCameraX, CrowdCameraY).
    int visible() const;

    Screen screen;
    CTileMap map;
    std::unique_ptr<TileSheet> sheet;
    Random random;
    CWorld spread;
    CWorld onScreen;
    CActorList spreadList;
    CActorList onScreenList;
    bool realSheet = false;  // Hero.BMP from the program folder, not the stand-in discs
    bool ready = false;
};

// One T per depth, 32 or else 16, made on first use and kept for the run.
template <typename T>
T& oncePerDepth(int depth) {
    if (depth == 32) {
        static T deep(32);
        return deep;
    }
    static T standard(16);
    return standard;
}

inline Crowd& crowd(int depth) { return oncePerDepth<Crowd>(depth); }

// Draws every actor of the list, last first, as the game does.
void drawAll(CActorList& list, Surface& target, int32_t cameraX, int32_t cameraY);

}  // namespace bench
