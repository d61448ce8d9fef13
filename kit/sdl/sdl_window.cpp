// kit/sdl/sdl_window.cpp -- the main window of the SDL build: title, icon, full-screen state, error box.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/bitmap.h"
#include "kit/report.h"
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

// Whether SDL's comma-separated list of drivers names this one.
bool namedIn(const char* list, const char* driver) {
    if (list == nullptr || driver == nullptr) return false;
    const size_t length = std::strlen(driver);
    for (const char* at = list; *at != '\0';) {
        const char* end = std::strchr(at, ',');
        const size_t size = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        if (size == length && SDL_strncasecmp(at, driver, length) == 0) return true;
        if (end == nullptr) break;
        at = end + 1;
    }
    return false;
}

// Why no window can be had: what the environment names, or that it names nothing.
std::string noDisplayReason() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX11 = x11 != nullptr && *x11 != '\0';
    const bool hasWayland = wayland != nullptr && *wayland != '\0';
    if (!hasX11 && !hasWayland) return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    std::string named;
    if (hasWayland) named = std::string("WAYLAND_DISPLAY '") + wayland + "'";
    if (hasX11) named += std::string(named.empty() ? "" : " or ") + "DISPLAY '" + x11 + "'";
    return "no display (" + named + " cannot be opened)";
}

// The usable part of the display a centred window lands on; false where SDL cannot tell.
bool usableBounds(SDL_Rect& bounds) {
    return SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
}

// Once shown, the window manager has put its frame around the window; where frame and window do not
// fit the usable area together, the frame is centred on it (its title bar kept in reach).
void keepOnScreen(SDL_Window* window) {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) return;
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    // No window manager's frame is this thick: a window this far inside the usable area keeps its
    // frame on it, and the start does not wait for the frame's size.
    constexpr int RoomForAnyFrame = 100;
    if (x - usable.x >= RoomForAnyFrame && y - usable.y >= RoomForAnyFrame &&
        usable.x + usable.w - (x + width) >= RoomForAnyFrame && usable.y + usable.h - (y + height) >= RoomForAnyFrame)
        return;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // The frame's size arrives from the window manager a moment after the window is mapped; with
    // none, nothing arrives and the window is taken as it is. A driver that cannot tell frames
    // (Wayland's, the unseen ones) never will.
    for (int wait = 0; wait < 25; ++wait) {
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
            top = left = bottom = right = 0;
            break;
        }
        if ((top | left | bottom | right) != 0) break;
        SDL_Delay(10);
        SDL_PumpEvents();
    }
    const SDL_Rect frame{x - left, y - top, width + left + right, height + top + bottom};
    if (frame.x >= usable.x && frame.y >= usable.y && frame.x + frame.w <= usable.x + usable.w &&
        frame.y + frame.h <= usable.y + usable.h)
        return;
    SDL_SetWindowPosition(window, usable.x + std::max(0, (usable.w - frame.w) / 2) + left,
                          usable.y + std::max(0, (usable.h - frame.h) / 2) + top);
}

}  // namespace

bool startVideo(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = noDisplayReason() + ": " + SDL_GetError();
        return false;
    }
    // With no display SDL settles for a driver that draws nowhere: the game would run unseen until
    // killed. Those drivers serve tests and only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool unseen =
        driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (unseen && !namedIn(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = noDisplayReason();
        return false;
    }
    return true;
}

int fittingScale(int asked, int width, int height, int usableWidth, int usableHeight) {
    if (asked < 1) asked = 1;
    if (width <= 0 || height <= 0 || usableWidth <= 0 || usableHeight <= 0) return asked;
    int scale = asked;
    while (scale > 1 && (int64_t(width) * scale > usableWidth || int64_t(height) * scale > usableHeight)) --scale;
    return scale;
}

SDL_Window* createMainWindow(const char* title, int width, int height, int scale) {
    std::string why;
    if (!startVideo(why)) {
        reportError(nullptr, why);
        return nullptr;
    }
    if (scale < 1) scale = 1;
    // A window larger than the screen would put its title bar out of reach: the largest factor
    // that fits, said once, and the window placed on the screen's usable part.
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable{};
    if (usableBounds(usable)) {
        const int fitting = fittingScale(scale, width, height, usable.w, usable.h);
        if (fitting != scale) {
            const std::string picture = std::to_string(width) + " x " + std::to_string(height);
            kit::notice("a window " + std::to_string(scale) + " times " + picture + " does not fit the screen (" +
                        std::to_string(usable.w) + " x " + std::to_string(usable.h) + " usable); it opens at " +
                        std::to_string(fitting) + " times " + picture);
        }
        scale = fitting;
        x = usable.x + std::max(0, (usable.w - width * scale) / 2);
        y = usable.y + std::max(0, (usable.h - height * scale) / 2);
    }
    SDL_Window* window =
        SDL_CreateWindow(title, x, y, width * scale, height * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        reportError(nullptr, std::string("SDL Error ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowData(window, WindowedPlaceKey, new WindowedPlace);
    setIcon(window);
    // The renderer is made now, before the window is shown: SDL makes the window anew when the
    // renderer needs another visual, which would flash a second window on the desktop.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) == nullptr)
        SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    // Larger, never smaller than the picture. Set after the renderer: a window SDL made anew for it
    // has lost the size hints of the first (X11 and Wayland alike).
    SDL_SetWindowMinimumSize(window, width, height);
    return window;
}

void showMainWindow(SDL_Window* window) {
    if (window == nullptr) return;
    SDL_ShowWindow(window);
    keepOnScreen(window);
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
