// kit/sdl/sdl_window.cpp -- the main window of the SDL build: title, icon, full-screen state, error box.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "kit/bitmap.h"
#include "kit/resources.h"
#include "kit/sdl/sdl_kit.h"

namespace sdlkit {

namespace {

// Where the window stood, and how large, before it went full screen; it goes back there.
constexpr const char* WindowedPlaceKey = "quazo.windowed";
struct WindowedPlace {
    bool saved = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

WindowedPlace* placeOf(SDL_Window* window) {
    return static_cast<WindowedPlace*>(SDL_GetWindowData(window, WindowedPlaceKey));
}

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

SDL_Window* createMainWindow(const char* title, int width, int height, int scale) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reportError(nullptr, std::string("SDL Error ") + SDL_GetError());
        return nullptr;
    }
    if (scale < 1) scale = 1;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                                          height * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        reportError(nullptr, std::string("SDL Error ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Larger, never smaller than the picture: the renderer scales it up with the aspect kept.
    SDL_SetWindowMinimumSize(window, width, height);
    SDL_SetWindowData(window, WindowedPlaceKey, new WindowedPlace);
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
    delete static_cast<WindowedPlace*>(SDL_SetWindowData(window, WindowedPlaceKey, nullptr));
    SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void setFullScreen(SDL_Window* window, bool fullScreen, int width, int height) {
    if (window == nullptr) return;
    WindowedPlace* place = placeOf(window);
    const bool isFull = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullScreen) {
        if (!isFull) {
            if (place != nullptr) {
                SDL_GetWindowPosition(window, &place->x, &place->y);
                SDL_GetWindowSize(window, &place->width, &place->height);
                place->saved = true;
            }
            // The desktop's mode stays; the renderer scales the picture, so no mode change can fail.
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    if (isFull) SDL_SetWindowFullscreen(window, 0);
    if (place != nullptr && place->saved) {
        // Back to the size and the place the player left it at.
        place->saved = false;
        SDL_SetWindowSize(window, place->width, place->height);
        SDL_SetWindowPosition(window, place->x, place->y);
    } else if (place == nullptr) {
        SDL_SetWindowSize(window, width, height);
    }
}

void reportError(SDL_Window* owner, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), owner);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace sdlkit
