// kit/soft/headless/display.cpp -- the headless display: no window, a chosen desktop depth, and a
// record of every picture presented.
#include <vector>

#include "kit/pixel_format.h"
#include "kit/soft/display_device.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/screen_impl.h"

namespace softdisplay {

struct Device {
    int desktopDepth = 32;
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
    const Surface::Impl& impl = backBuffer.impl();
    if (!impl.hasMemory()) return KitFailed;
    const int bytesPerPixel = impl.format.bytesPerPixel();
    device->picture.resize(static_cast<size_t>(impl.width) * static_cast<size_t>(impl.height) * 3u);
    uint8_t* out = device->picture.data();
    for (int y = 0; y < impl.height; ++y) {
        const uint8_t* row = impl.row(y);
        for (int x = 0; x < impl.width; ++x, out += 3) {
            const uint8_t* p = row + x * bytesPerPixel;
            uint32_t value = 0;
            for (int i = 0; i < bytesPerPixel; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
            if (impl.format.isPalettised()) {
                out[0] = palette[value].red;
                out[1] = palette[value].green;
                out[2] = palette[value].blue;
            } else {
                kit::unpackRgb(impl.format, value, out[0], out[1], out[2]);
            }
        }
    }
    ++device->presents;
    return KitOk;
}

}  // namespace softdisplay

namespace headless {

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
