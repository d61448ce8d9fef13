// kit/sdl/sdl_kit.h -- what the SDL entry point needs from the SDL back end beyond the kit headers:
// the main window, its full-screen state, the platform's error report, the pace of the frames and the
// gamepads' comings and goings.
#pragma once

#include <string>

struct SDL_Window;
union SDL_Event;

namespace sdlkit {

constexpr const char* IconName = "APPICON";

// Starts SDL's video and makes the main window: width x height, not resizable, titled `title`,
// with the icon of the "APPICON" resource when it can be read, and its renderer (vertical sync where
// the system offers it), not yet shown. Null on failure, after the failure was reported.
SDL_Window* createMainWindow(const char* title, int width, int height);
// Shows and raises the window, so that it takes the input focus where a window manager allows.
void showMainWindow(SDL_Window* window);
// Destroys the window made by createMainWindow and its renderer (with every texture made on it), and
// ends SDL's video for it. The display's Screen goes first.
void destroyMainWindow(SDL_Window* window);

// Full screen on the desktop's own mode (the picture is scaled by the renderer), or back to a window
// of width x height. Called by the shell's applyWindowStyle and by the display's open functions.
void setFullScreen(SDL_Window* window, bool fullScreen, int width, int height);

// The platform's error box: a message box captioned "Error" with the text, the same line on standard
// error, then a quit request (an SDL_QUIT event), as the Windows kit does after a DirectX failure.
void reportError(SDL_Window* owner, const std::string& text);

// How the frames are paced. Fixed60: 60 game frames a second whatever the display's refresh rate,
// each refresh showing the newest. Display: one frame per refresh, as the game was first made.
enum class Pace { Fixed60, Display };
// Fixed60 until told otherwise; the entry point sets it from the command line before the game starts.
void setPace(Pace pace);

// A pad plugged in or pulled out (SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED) while the
// game runs: it is opened or closed for the keyboard state. Other events are ignored. Called by the
// entry point's event loop.
void handleControllerEvent(const SDL_Event& event);

}  // namespace sdlkit
