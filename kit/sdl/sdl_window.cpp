// kit/sdl/sdl_window.cpp -- the main window of the SDL build: title, icon, full-screen state, error box.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "kit/bitmap.h"
#include "kit/resources.h"
#include "kit/sdl/sdl_kit.h"

namespace sdlkit {

namespace {

// The icon is decoded by the kit's own reader; a missing or damaged icon leaves SDL's default.
void setIcon(SDL_Window* window) {
    std::vector<uint8_t> bytes;
    if (!kit::readResourceOrFile(IconName, bytes, 1u << 20)) return;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    if (!kit::readIcon(bytes.data(), bytes.size(), width, height, rgba)) return;
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);  // SDL copies the pixels
    SDL_FreeSurface(icon);
}

}  // namespace

SDL_Window* createMainWindow(const char* title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reportError(nullptr, std::string("SDL Error ") + SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        reportError(nullptr, std::string("SDL Error ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    setIcon(window);
    // The renderer is made now, before the window is shown: SDL makes the window anew when the
    // renderer needs another visual, which would flash a second window on the desktop.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) == nullptr)
        SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return window;
}

void showMainWindow(SDL_Window* window) {
    if (window == nullptr) return;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void destroyMainWindow(SDL_Window* window) {
    if (window == nullptr) return;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void setFullScreen(SDL_Window* window, bool fullScreen, int width, int height) {
    if (window == nullptr) return;
    const bool isFull = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullScreen) {
        // The desktop's mode stays; the renderer scales the picture, so no mode change can fail.
        if (!isFull) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    if (isFull) SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, width, height);
}

void reportError(SDL_Window* owner, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), owner);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace sdlkit
