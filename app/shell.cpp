// app/shell.cpp -- the shell core: start-up, one frame, the display switch and shutdown.
#include "app/shell.h"

#include <new>
#include <utility>

#include "game/game.h"
#include "kit/screen.h"
#include "kit/surface.h"
#include "map/tile_map.h"

InstanceHandle g_instance = nullptr;
WindowHandle g_window = nullptr;
int g_active = 0;
int g_fullScreen = 0;
Screen* g_screen = nullptr;
Surface* g_background = nullptr;
CGame* g_game = nullptr;

namespace {

// Set by startUp from the entry point's ShellSetup.
void (*g_applyWindowStyle)() = nullptr;
std::string g_levelName = MapFile;

void applyWindowStyle() {
    if (g_applyWindowStyle) g_applyWindowStyle();
}

template <typename T>
void deleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

std::string stepName(StartStep step) {
    switch (step) {
    case StartStep::Sound: return "sound";
    case StartStep::Input: return "keyboard input";
    case StartStep::Sheets: return "palette, sheets and actor list";
    case StartStep::Map: return "map (" + g_levelName + ")";
    case StartStep::Music: return std::string("music (") + MusicFile + ")";
    case StartStep::Actors: return "hero and wanderers";
    case StartStep::None: break;
    }
    return "none";
}

bool makeBackground() {
    g_background = new (std::nothrow) Surface(*g_screen, BackgroundName, PlacementAny);
    return g_background != nullptr;
}

}  // namespace

int startUp(const ShellSetup& setup) {
    g_applyWindowStyle = setup.applyWindowStyle;
    g_levelName = setup.level.empty() || setup.levelName.empty() ? std::string(MapFile) : setup.levelName;
    g_screen = new (std::nothrow) Screen;
    if (!g_screen) return 0;
    if (!g_screen->openWindowed(g_window, DisplayWidth, DisplayHeight)) return 0;
    if (!makeBackground()) return 0;
    g_game = new (std::nothrow) CGame(g_screen, g_instance, g_window, setup.wanderers, setup.level);
    return g_game && g_game->isReady();
}

std::string startFailure() {
    if (!g_screen || !g_screen->isOpen()) return "the screen could not be opened";
    if (!g_background) return std::string("the background picture (") + BackgroundName + ") could not be made";
    if (!g_game) return "the game could not be made";
    return std::string("the start-up step '") + stepName(g_game->failedStep()) + "' failed";
}

std::string switchFailure() {
    if (!g_screen || !g_screen->isOpen()) return "the display could not be set up again";
    if (!g_background) return "the background could not be made again";
    if (!g_game) return "the game is gone";
    return std::string("the reload step '") + stepName(g_game->failedStep()) + "' failed";
}

void shutDown() {
    deleteAndClear(g_game);
    deleteAndClear(g_background);
    // Destroying the Screen restores the display mode before its surfaces go.
    deleteAndClear(g_screen);
}

bool canRunFrame() {
    return g_screen && g_screen->isOpen() && g_game && g_game->isReady() && g_game->hasResources();
}

namespace {

KitResult frame(bool step) {
    if (!canRunFrame()) return KitFailed;
    // The clear and the background picture (none if it could not be loaded) go under the map, and
    // only where the map's background layer leaves any of the view to show them.
    if (step)
        g_game->step(g_background);
    else
        g_game->drawFrame(g_background);
    return g_screen->present(1);
}

}  // namespace

KitResult runFrame() { return frame(true); }

KitResult drawFrame() { return frame(false); }

bool reloadLevel(std::vector<uint8_t> level, std::string& why) {
    if (!g_game || !g_screen || !g_screen->isOpen()) {
        why = "the game is not running";
        return false;
    }
    {
        // Tried first, so that a map the reader refuses leaves the level that runs as it is.
        CTileMap trial;
        trial.setColorKey(0);
        if (trial.loadFromMemory(*g_screen, level.data(), level.size(), 0, 0, g_screen->width(), g_screen->height()) != 0) {
            why = std::string("the game's map reader refuses it: ") + trial.failureReason();
            return false;
        }
    }
    g_game->release();
    g_game->setLevel(std::move(level));
    if (!g_game->reload()) {
        why = switchFailure();
        return false;
    }
    return true;
}

int switchDisplayMode() {
    // A switch queued behind a close finds no game and does nothing.
    if (!g_game || !g_screen) return 0;
    g_fullScreen = !g_fullScreen;
    g_game->release();

    int opened;
    if (g_fullScreen) {
        applyWindowStyle();
        deleteAndClear(g_background);
        opened = g_screen->openFullScreen(g_window, DisplayWidth, DisplayHeight, FullScreenDepth, 0);
    } else {
        g_screen->restoreDisplayMode();
        applyWindowStyle();
        deleteAndClear(g_background);
        opened = g_screen->openWindowed(g_window, DisplayWidth, DisplayHeight);
    }
    // A failed set-up has already reported itself and asked to quit; nothing may be made on the
    // surfaces it did not create, so the game stays released and no frame runs.
    if (!opened) return 0;
    if (!makeBackground()) return 0;
    g_game->reload();
    return 0;
}
