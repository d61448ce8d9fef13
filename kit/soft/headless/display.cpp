// kit/soft/headless/display.cpp -- the headless display: no window, a chosen desktop depth, and a
// record of every picture presented.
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
    std::vector<uint8_t> picture;
};

Device* create() { return new Device; }
void destroy(Device* device) { delete device; }
int desktopDepth(Device* device) { return device->desktopDepth; }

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
    if (!soft::surfaceToRgb(backBuffer, palette, device->picture)) return KitFailed;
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
    return screen.impl().device != nullptr ? screen.impl().device->picture : none;
}

}  // namespace headless
