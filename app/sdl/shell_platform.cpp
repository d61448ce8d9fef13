// app/sdl/shell_platform.cpp -- the shell core's platform work on SDL: the window follows g_fullScreen.
#include <SDL.h>

#include "app/shell.h"
#include "kit/sdl/sdl_kit.h"

namespace shellplatform {

void applyWindowStyle() {
    sdlkit::setFullScreen(static_cast<SDL_Window*>(g_window), g_fullScreen != 0, DisplayWidth, DisplayHeight);
}

}  // namespace shellplatform
