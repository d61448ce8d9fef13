// kit/soft/headless/display.cpp -- the headless display: no window, a chosen desktop depth, and a
// record of every picture presented.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kit/pixel_format.h"
#include "kit/soft/display_device.h"
#include "kit/soft/png.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/screen_impl.h"

namespace {
int defaultDesktopDepth = 32;
}

namespace softdisplay {

struct Device {
    int desktopDepth = defaultDesktopDepth;
    bool open = false;
    bool fullScreen = false;
    int presents = 0;
    // The last frame as it was presented: the back buffer's memory itself, which present takes and
    // hands the back buffer this one's in exchange, so a frame costs no copy. Turned into RGB only
    // when someone asks for the picture.
    soft::PixelMemory frame;
    size_t frameBytes = 0;
    int32_t pitch = 0;
    int width = 0;
    int height = 0;
    PixelFormat format;
    PaletteEntry palette[256] = {};
    std::vector<uint8_t> picture;
    bool pictureStale = false;
};

Device* create() { return new Device; }
void destroy(Device* device) { delete device; }
int desktopDepth(Device* device) { return device->desktopDepth; }

PixelFormat backBufferFormat(Device*, int depth) { return kit::pixelFormatForDepth(depth); }

bool openWindowed(Device* device, WindowHandle, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    device->open = true;
    device->fullScreen = false;
    return true;
}

bool openFullScreen(Device* device, WindowHandle, int width, int height, int depth) {
    if (width <= 0 || height <= 0 || kit::pixelFormatForDepth(depth).bitsPerPixel == 0) return false;
    device->open = true;
    device->fullScreen = true;
    return true;
}

void restoreMode(Device* device) { device->fullScreen = false; }

KitResult present(Device* device, Surface& backBuffer, const PaletteEntry* palette, bool) {
    if (backBuffer.isLost()) return KitSurfaceLost;
    Surface::Impl& impl = backBuffer.impl();
    if (!impl.hasMemory()) return KitFailed;
    // The back buffer goes on with the memory of an earlier frame, as after a flip: every frame the
    // shell draws writes each of its pixels again.
    const size_t bytes = static_cast<size_t>(impl.pitch) * static_cast<size_t>(impl.height);
    if (device->frame == nullptr || device->frameBytes != bytes) {
        auto* memory = static_cast<uint8_t*>(::operator new[](bytes, std::align_val_t{64}, std::nothrow));
        if (memory == nullptr) return KitFailed;
        std::memset(memory, 0, bytes);
        device->frame.reset(memory);
        device->frameBytes = bytes;
    }
    std::swap(device->frame, impl.memory);
    impl.pixelsChanged();
    device->pitch = impl.pitch;
    device->width = impl.width;
    device->height = impl.height;
    device->format = impl.format;
    if (impl.format.isPalettised() && palette != nullptr) std::copy(palette, palette + 256, device->palette);
    device->pictureStale = true;
    ++device->presents;
    return KitOk;
}

}  // namespace softdisplay

namespace headless {

void setDefaultDesktopDepth(int depth) { defaultDesktopDepth = depth; }

void setDesktopDepth(Screen& screen, int depth) {
    if (screen.impl().device != nullptr) screen.impl().device->desktopDepth = depth;
}

int presentCount(const Screen& screen) {
    return screen.impl().device != nullptr ? screen.impl().device->presents : 0;
}

const std::vector<uint8_t>& lastPicture(const Screen& screen) {
    static const std::vector<uint8_t> none;
    softdisplay::Device* device = screen.impl().device;
    if (device == nullptr) return none;
    if (device->pictureStale) {
        soft::pixelsToRgb(device->frame.get(), device->pitch, device->width, device->height, device->format,
                          device->palette, device->picture);
        device->pictureStale = false;
    }
    return device->picture;
}

}  // namespace headless
