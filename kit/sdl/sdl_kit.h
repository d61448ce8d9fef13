// kit/sdl/sdl_kit.h -- what the SDL entry point needs from the SDL back end beyond the kit headers:
// the main window, its full-screen state, and the platform's error report.
#pragma once

#include <string>

struct SDL_Window;

namespace sdlkit {

constexpr const char* IconName = "APPICON";

// Starts SDL's video and makes the main window: scale times width x height, resizable down to
// width x height, titled `title`, with the icon of the "APPICON" resource when it can be read, and
// its renderer (vertical sync where the system offers it), not yet shown. Null on failure, after the
// failure was reported.
SDL_Window* createMainWindow(const char* title, int width, int height, int scale = 1);
// Shows and raises the window, so that it takes the input focus where a window manager allows.
void showMainWindow(SDL_Window* window);
// Destroys the window made by createMainWindow and its renderer (with every texture made on it), and
// ends SDL's video for it. The display's Screen goes first.
void destroyMainWindow(SDL_Window* window);

// Full screen on the desktop's own mode (the picture is scaled by the renderer, the pointer hidden),
// or back to a window at the place and size it had before (width x height for a window that was not
// made by createMainWindow). Called by the shell's applyWindowStyle and by the display's open functions.
void setFullScreen(SDL_Window* window, bool fullScreen, int width, int height);

// The platform's error box: a message box captioned "Error" with the text, the same line on standard
// error, then a quit request (an SDL_QUIT event), as the Windows kit does after a DirectX failure.
void reportError(SDL_Window* owner, const std::string& text);

// How the game's frames are paced: 60 a second on a clock whatever the display's refresh rate, or
// one per refresh as the original did. Set once by the program before the game starts.
enum class Pace { Fixed60, Display };
void setPace(Pace pace);

}  // namespace sdlkit
