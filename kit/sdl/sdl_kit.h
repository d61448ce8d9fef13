// kit/sdl/sdl_kit.h -- what the SDL entry point needs from the SDL back end beyond the kit headers:
// the main window, its full-screen state, and the platform's error report.
#pragma once

#include <string>

struct SDL_Window;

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

}  // namespace sdlkit
