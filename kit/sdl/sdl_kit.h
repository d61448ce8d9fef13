// kit/sdl/sdl_kit.h -- what the SDL entry point needs from the SDL back end beyond the kit headers:
// the main window, its full-screen state, the platform's error report, the pace of the frames and the
// gamepads' comings and goings.
#pragma once

#include <string>

struct SDL_Window;
union SDL_Event;

namespace sdlkit {

constexpr const char* IconName = "APPICON";

// Starts SDL's video on a real display. SDL's drivers that show nothing (offscreen, dummy) are taken
// only when SDL_VIDEODRIVER names them; otherwise, and when no driver starts, false with the reason
// ("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"). Each success is one SDL video user.
// The entry point calls it first, so that a start without a display fails naming why.
bool startVideo(std::string& why);

// The largest whole factor up to `asked` (at least 1) at which width x height fits the usable area.
int fittingScale(int asked, int width, int height, int usableWidth, int usableHeight);

// Starts SDL's video (startVideo) and makes the main window: scale times width x height, or the
// largest factor that fits the screen's usable area (said with kit::notice), placed on that area,
// resizable down to width x height, titled `title`, with the icon of the "APPICON" resource when it
// can be read, and its renderer (vertical sync where the system offers it), not yet shown. Null on
// failure, after the failure was reported.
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

// How the frames are paced. Fixed60: 60 game frames a second whatever the display's refresh rate,
// each refresh showing the newest. Display: one frame per refresh, as the game was first made.
enum class Pace { Fixed60, Display };
// Fixed60 until told otherwise; the entry point sets it from the command line before the game starts.
void setPace(Pace pace);

// How the picture fills a window or screen larger than itself. Whole: the largest whole factor that
// fits, centred on black, so every source pixel is a square of the same size. Fill: as large as fits
// with the aspect kept, by fractional factors. Whole until told otherwise; set like the pace.
enum class Scaling { Whole, Fill };
void setScaling(Scaling scaling);

// A pad plugged in or pulled out (SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED) while the
// game runs: it is opened or closed for the keyboard state. Other events are ignored. Called by the
// entry point's event loop.
void handleControllerEvent(const SDL_Event& event);

}  // namespace sdlkit
