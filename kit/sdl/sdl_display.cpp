// kit/sdl/sdl_display.cpp -- the software Screen shown in an SDL window: a streaming texture the back
// buffer is copied into, scaled to the window with sharp pixels and presented with vertical sync, at
// 60 frames a second or one frame per refresh.
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/pace.h"
#include "kit/pixel_format.h"
#include "kit/sdl/sdl_kit.h"
#include "kit/soft/display_device.h"
#include "kit/surface.h"

namespace softdisplay {

struct Device {
    SDL_Window* window = nullptr;
    bool ownsWindow = false;  // made here because the caller gave none
    SDL_Renderer* renderer = nullptr;  // the window's own; it goes with the window
    SDL_Texture* texture = nullptr;
    Uint32 textureFormat = SDL_PIXELFORMAT_UNKNOWN;
    int textureWidth = 0;
    int textureHeight = 0;
    int width = 0;
    int height = 0;
    std::vector<Uint32> staging;  // 8-bit back buffers go through the palette into this
    kit::RefreshHold hold;        // Pace::Display
    kit::FramePacer pacer;        // Pace::Fixed60
};

namespace {

sdlkit::Pace pace = sdlkit::Pace::Fixed60;
sdlkit::Scaling scaling = sdlkit::Scaling::Whole;

void dropTexture(Device& device) {
    if (device.texture != nullptr) SDL_DestroyTexture(device.texture);
    device.texture = nullptr;
    device.textureFormat = SDL_PIXELFORMAT_UNKNOWN;
    device.textureWidth = 0;
    device.textureHeight = 0;
}

bool fail(Device& device, const char* what) {
    sdlkit::reportError(device.window, std::string("SDL Error ") + what + ": " + SDL_GetError());
    return false;
}

// One window and one renderer for the program's life; an open only refits them.
bool prepare(Device& device, WindowHandle window, int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0) {
        SDL_SetError("bad display size %dx%d", width, height);
        return fail(device, "open");
    }
    dropTexture(device);
    if (device.window == nullptr) {
        if (window != nullptr) {
            device.window = static_cast<SDL_Window*>(window);
        } else {
            // A Screen opened without the program's window (as in the kit's tests) makes its own.
            device.window = sdlkit::createMainWindow("Quazo", width, height);
            if (device.window == nullptr) return false;
            device.ownsWindow = true;
            sdlkit::showMainWindow(device.window);
        }
    }
    sdlkit::setFullScreen(device.window, fullScreen, width, height);
    if (device.renderer == nullptr) {
        device.renderer = SDL_GetRenderer(device.window);
        if (device.renderer == nullptr) return fail(device, "SDL_CreateRenderer");
    }
    // Letterboxed, aspect kept, in the window as in full screen; by whole factors unless asked to fill.
    if (SDL_RenderSetLogicalSize(device.renderer, width, height) != 0)
        return fail(device, "SDL_RenderSetLogicalSize");
    if (SDL_RenderSetIntegerScale(device.renderer, scaling == sdlkit::Scaling::Whole ? SDL_TRUE : SDL_FALSE) != 0)
        return fail(device, "SDL_RenderSetIntegerScale");
    device.width = width;
    device.height = height;
    device.hold.restart();
    device.pacer.restart();  // a display switch is a stall, not a reason to catch up
    return true;
}

// The SDL format that reads the back buffer's bytes as they are; unknown for 8 bits.
Uint32 textureFormatFor(const PixelFormat& format) {
    if (format.isPalettised()) return SDL_PIXELFORMAT_ARGB8888;
    return SDL_MasksToPixelFormatEnum(format.bitsPerPixel, format.redMask, format.greenMask, format.blueMask, 0);
}

bool fitTexture(Device& device, Uint32 format, int width, int height) {
    if (device.texture != nullptr && device.textureFormat == format && device.textureWidth == width &&
        device.textureHeight == height)
        return true;
    dropTexture(device);
    device.texture = SDL_CreateTexture(device.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (device.texture == nullptr) return false;
    SDL_SetTextureScaleMode(device.texture, SDL_ScaleModeNearest);
    device.textureFormat = format;
    device.textureWidth = width;
    device.textureHeight = height;
    return true;
}

// SDL_Delay counts whole milliseconds; waking up to one late is harmless, since the pacer's steps keep
// to its clock.
void sleepUntil(kit::Nanoseconds until) {
    const kit::Nanoseconds left = until - kit::steadyNow();
    if (left > 0) SDL_Delay(static_cast<Uint32>((left + 999999) / 1000000));
}

// Where SDL cannot wait for the retrace (a software renderer, a virtual X server) the game would run
// as fast as the processor goes; its pace is counted in frames, so hold presents to the refresh rate.
void holdToRefreshRate(Device& device) {
    SDL_DisplayMode mode{};
    device.hold.setRate(SDL_GetWindowDisplayMode(device.window, &mode) == 0 ? mode.refresh_rate : 0);
    device.hold.beforePresent(sleepUntil);
}

// Copies the back buffer into the texture and presents it (waiting for the retrace where the renderer
// has vertical sync).
KitResult show(Device& device, Surface& backBuffer, const PaletteEntry* palette) {
    PixelFormat format;
    if (!backBuffer.pixelFormat(format)) return KitFailed;
    const Uint32 sdlFormat = textureFormatFor(format);
    const int width = backBuffer.width();
    const int height = backBuffer.height();
    if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN || width <= 0 || height <= 0) return KitFailed;
    if (format.isPalettised() && palette == nullptr) return KitFailed;
    if (!fitTexture(device, sdlFormat, width, height)) return KitFailed;

    LockedPixels locked;
    if (!backBuffer.lock(locked)) return KitSurfaceLost;
    int result = 0;
    if (format.isPalettised()) {
        Uint32 colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = 0xFF000000u | (Uint32(palette[i].red) << 16) | (Uint32(palette[i].green) << 8) |
                         palette[i].blue;
        device.staging.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = locked.pixels + static_cast<ptrdiff_t>(y) * locked.pitch;
            Uint32* out = device.staging.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) out[x] = colours[row[x]];
        }
        backBuffer.unlock();
        result = SDL_UpdateTexture(device.texture, nullptr, device.staging.data(), width * 4);
    } else {
        result = SDL_UpdateTexture(device.texture, nullptr, locked.pixels, locked.pitch);
        backBuffer.unlock();
    }
    if (result != 0) return KitFailed;

    SDL_SetRenderDrawColor(device.renderer, 0, 0, 0, 255);
    SDL_RenderClear(device.renderer);
    SDL_RenderCopy(device.renderer, device.texture, nullptr, nullptr);
    SDL_RenderPresent(device.renderer);
    return KitOk;
}

}  // namespace

Device* create() {
    std::string why;
    if (!sdlkit::startVideo(why)) {
        sdlkit::reportError(nullptr, why);
        return nullptr;
    }
    return new Device;
}

void destroy(Device* device) {
    if (device == nullptr) return;
    dropTexture(*device);
    if (device->ownsWindow) sdlkit::destroyMainWindow(device->window);
    delete device;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelFormat backBufferFormat(Device*, int depth) { return kit::pixelFormatForDepth(depth); }

int desktopDepth(Device* device) {
    SDL_DisplayMode mode{};
    int display = 0;
    if (device != nullptr && device->window != nullptr) {
        display = SDL_GetWindowDisplayIndex(device->window);
        if (display < 0) display = 0;
    }
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return 32;
    switch (SDL_BITSPERPIXEL(mode.format)) {
    case 8: return 8;
    case 15:
    case 16: return 16;
    default: return 32;  // 24-bit desktops keep their pixels in 32 bits
    }
}

bool openWindowed(Device* device, WindowHandle window, int width, int height) {
    if (device == nullptr) return false;
    return prepare(*device, window, width, height, false);
}

bool openFullScreen(Device* device, WindowHandle window, int width, int height, int /*depth*/) {
    // The depth is the back buffer's business; the texture takes whatever format it has.
    if (device == nullptr) return false;
    return prepare(*device, window, width, height, true);
}

void restoreMode(Device* device) {
    if (device == nullptr || device->window == nullptr) return;
    if ((SDL_GetWindowFlags(device->window) & SDL_WINDOW_FULLSCREEN) != 0)
        SDL_SetWindowFullscreen(device->window, 0);
}

KitResult present(Device* device, Surface& backBuffer, const PaletteEntry* palette, bool waitForRetrace) {
    if (device == nullptr || device->renderer == nullptr) return KitFailed;
    if (!waitForRetrace) return show(*device, backBuffer, palette);
    if (pace == sdlkit::Pace::Display) {
        const KitResult result = show(*device, backBuffer, palette);
        if (result == KitOk) holdToRefreshRate(*device);
        return result;
    }
    // A frame the display has no refresh for is not shown: the next one is due already.
    if (!device->pacer.showStep()) return KitOk;
    const KitResult result = show(*device, backBuffer, palette);
    // Paced even when the show failed, so that a lost surface never lets the game run away.
    device->pacer.awaitStep(sleepUntil);
    return result;
}

}  // namespace softdisplay

namespace sdlkit {

void setPace(Pace wanted) { softdisplay::pace = wanted; }

void setScaling(Scaling wanted) { softdisplay::scaling = wanted; }

}  // namespace sdlkit
