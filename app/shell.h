// app/shell.h -- the shell core: start-up, the frame, the display switch and shutdown, written once
// for every platform. The entry points (app/sdl, app/win32, the headless replay) drive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/types.h"

class CGame;
class Screen;
class Surface;

// Shell state: one of each for the process, all zero at start.
extern InstanceHandle g_instance;
extern WindowHandle g_window;
extern int g_active;      // nonzero while the application is the active one
extern int g_fullScreen;  // 0 windowed, 1 full screen; the program starts in a window
extern Screen* g_screen;
extern Surface* g_background;
extern CGame* g_game;
// The main window's title, the display's fixed size, and the background picture's resource name.
constexpr const char* WindowTitle = "Quazo - Demo by Tobrik (Lodvik Teram Duvale)";
constexpr int DisplayWidth = 640;
constexpr int DisplayHeight = 480;
constexpr int FullScreenDepth = 16;
constexpr const char* BackgroundName = "SPLASH";

// What an entry point tells the shell core when it starts it.
struct ShellSetup {
    // Wanderers the game places at start (StandardWanderers for quazo, CrowdWanderers for quazo-crowd).
    int wanderers;
    // Fits the window to g_fullScreen: a popup covering the display, or a 640 x 480 client area.
    // Called by switchDisplayMode before the display is set up anew; null where there is no window.
    void (*applyWindowStyle)();
    // The level's map file bytes (--map: a map file, or a Tiled map imported in memory) and the name
    // the reports give it; empty: the game reads MapFile beside the program.
    std::vector<uint8_t> level = {};
    std::string levelName = {};
};

// Screen, windowed set-up, background and game. Nonzero when the game is ready to run; after a 0 the
// entry point posts the quit request and ends with 0.
int startUp(const ShellSetup& setup);

// Why the last startUp answered 0, naming the step that stopped it and its file, as in
// "the start-up step 'map (Map.fmp)' failed". Called by the entry points before shutDown.
std::string startFailure();

// Why a display switch left no frame to run: the set-up, or the reload step that failed.
std::string switchFailure();

// Deletes the game, then the background, then the Screen (which restores the display mode). A second
// call finds nothing to free.
void shutDown();

// True when a frame may run: the shell is set up and the game holds all its resources (a failed
// reload or a failed display set-up leaves no frame to run).
bool canRunFrame();

// Clear, background, update, draw, present. Does nothing when canRunFrame() is false.
KitResult runFrame();

// Alt+Enter: flips g_fullScreen, releases the game, sets the display up anew, makes a new background
// and reloads the game. Without a game it does nothing. Answers 0.
int switchDisplayMode();

// A new level while the game runs (a --map file saved anew): the bytes are tried on the display
// first, and a map the game's reader refuses changes nothing (false, with its reason in why). A good
// one goes through the display switch's steps, release and reload: sheets, map, hero and wanderers
// made anew; input, sound, the music, the display and the random generator go on. False with the
// reload step in why when that reload fails (then no frame runs, as after a failed switch).
bool reloadLevel(std::vector<uint8_t> level, std::string& why);

// Clear, background, the game's picture as it stands, present: no step of the game. Shows a
// reloaded level in a window that is not active, where no frame runs. Does nothing when
// canRunFrame() is false.
KitResult drawFrame();


// Alt+Enter as players type it, for entry points that see key presses and releases: the switch comes
// with Enter's release, as Windows' WM_SYSKEYUP, and Alt held at the press counts too, since players
// (and xdotool) often let go of Alt first.
class AltEnterKey {
public:
    void enterPressed(bool altHeld) { altAtPress_ = altHeld; }
    // True when this release of Enter completes Alt+Enter.
    bool enterReleased(bool altHeld) {
        const bool altEnter = altAtPress_ || altHeld;
        altAtPress_ = false;
        return altEnter;
    }

private:
    bool altAtPress_ = false;
};
