// bench/crowd_game.h -- a whole quazo-crowd game on the headless kit, and one of its frames recorded
// copy by copy, so other blitters can build the same frame.
#pragma once

#include <memory>
#include <vector>

#include "bench/crowd.h"
#include "game/game.h"
#include "kit/screen.h"
#include "kit/soft/soft_testing.h"
#include "kit/surface.h"
#include "tests/game/fixture_files.h"

namespace bench {

// The crowd at a depth (16 or 32), with Left Shift held so fans and explosions come and go.
struct CrowdGame {
    explicit CrowdGame(int depth, int wanderers = CrowdWanderers);
    ~CrowdGame();

    // What the shell's runFrame does, short of presenting.
    void frame();
    // The same picture without the step: clear, background, layers and actors.
    void drawFrame();
    // drawFrame with the kit's copy log on: every copy onto the back buffer that went through.
    std::vector<softtest::BlitRecord> recordFrame();
    // The source is one of the game's three sheets.
    bool isSheet(const Surface* source) const;

    std::unique_ptr<gametest::FixtureFolder> fixture;
    Screen screen;
    std::unique_ptr<Surface> background;
    std::unique_ptr<CGame> game;
};

// Why the crowd cannot be measured, or null when it can.
const char* crowdGameProblem(const CrowdGame& crowd);

// The crowd game of a depth, shared by the benchmarks of whole frames.
CrowdGame& crowdGame(int depth);
// A crowd game of a depth a minute into play and held there: every picture-only benchmark, the kit's
// and SDL2's, draws this one frame, whichever benchmarks ran before it.
CrowdGame& crowdPicture(int depth);
// A game at the depth with that many wanderers, made on first use and kept for the run.
CrowdGame& crowdGameOf(int depth, int wanderers);

}  // namespace bench
