// kit/web/web_display.cpp -- the software Screen shown on the page's canvas: a 32-bit back buffer in
// the canvas's byte order put on a 2D canvas as it stands (other depths turned into RGBA each frame);
// full screen through the Fullscreen API.
#include <emscripten.h>

#include <vector>

#include "kit/bitmap.h"
#include "kit/pixel_format.h"
#include "kit/soft/display_device.h"
#include "kit/soft/surface_impl.h"
#include "kit/surface.h"
#include "kit/web/web_kit.h"
#include "kit/web/web_picture.h"

// The canvas is the page's (Module.canvas). The ImageData views the program's memory without a copy;
// it is kept while the same pixels are put, and made anew for other pixels or after a grown memory
// moved the buffer (which leaves the old view empty).
EM_JS(int, quazo_canvas_put, (const uint8_t* rgba, int width, int height), {
    var canvas = Module['canvas'];
    if (!canvas) return 0;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    var q = Module['quazoCanvas'] || (Module['quazoCanvas'] = {});
    if (!q.context || q.canvas !== canvas) {
        q.canvas = canvas;
        q.context = canvas.getContext('2d', {alpha: false});
    }
    if (!q.context) return 0;
    var image = q.image;
    if (!image || q.buffer !== HEAPU8.buffer || q.at !== rgba || image.width !== width || image.height !== height) {
        image = q.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
        q.buffer = HEAPU8.buffer;
        q.at = rgba;
    }
    q.context.putImageData(image, 0, 0);
    return 1;
});

EM_JS(void, quazo_canvas_full_screen, (int on), {
    var canvas = Module['canvas'];
    if (on) {
        if (canvas && !document.fullscreenElement && canvas.requestFullscreen)
            canvas.requestFullscreen({navigationUI: 'hide'}).catch(function(e) { console.warn('full screen refused:', e.message); });
    } else if (document.fullscreenElement && document.exitFullscreen) {
        document.exitFullscreen().catch(function() {});
    }
});

EM_JS(int, quazo_canvas_is_full_screen, (), {
    return document.fullscreenElement && document.fullscreenElement === Module['canvas'] ? 1 : 0;
});

namespace webkit {

void setFullScreen(bool fullScreen) { quazo_canvas_full_screen(fullScreen ? 1 : 0); }
bool isFullScreen() { return quazo_canvas_is_full_screen() != 0; }
void showPicture(const uint8_t* rgba, int width, int height) { quazo_canvas_put(rgba, width, height); }

bool showBitmap(const char* name) {
    kit::Bitmap bitmap;
    if (!kit::loadBitmap(name, bitmap)) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(bitmap.width) * bitmap.height * 4);
    uint8_t* out = rgba.data();
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x, out += 4) {
            bitmap.colorAt(x, y, out[0], out[1], out[2]);
            out[3] = 0xFF;
        }
    }
    showPicture(rgba.data(), bitmap.width, bitmap.height);
    return true;
}

}  // namespace webkit

namespace softdisplay {

struct Device {
    std::vector<uint8_t> rgba;
};

Device* create() { return new Device; }
void destroy(Device* device) { delete device; }

// The canvas takes 8-8-8 colour; a 32-bit back buffer needs the least work per frame.
int desktopDepth(Device*) { return 32; }

// At 32 bits the bytes red, green, blue, then one unused: the canvas's own order, so a frame goes to it
// as it stands. The unused byte is 0 and the canvas is opaque (alpha: false), which ignores it.
PixelFormat backBufferFormat(Device*, int depth) {
    if (depth == 32) return PixelFormat{32, 0x0000FFu, 0x00FF00u, 0xFF0000u};
    return kit::pixelFormatForDepth(depth);
}

bool openWindowed(Device* device, WindowHandle, int width, int height) {
    return device != nullptr && width > 0 && height > 0;
}

bool openFullScreen(Device* device, WindowHandle, int width, int height, int) {
    // The page scales the canvas; the back buffer keeps its size and takes the depth asked for.
    return device != nullptr && width > 0 && height > 0;
}

void restoreMode(Device*) { webkit::setFullScreen(false); }

KitResult present(Device* device, Surface& backBuffer, const PaletteEntry* palette, bool) {
    if (device == nullptr) return KitFailed;
    if (backBuffer.isLost()) return KitSurfaceLost;
    const Surface::Impl& impl = backBuffer.impl();
    if (!impl.hasMemory()) return KitFailed;
    // A frame in the canvas's byte order is handed over as it is: converting it took a third of the
    // browser's frame (0.155 -> 0.100 ms for the 1000-wanderer game).
    if (webkit::isCanvasOrder(impl.format) && impl.pitch == impl.width * 4)
        return quazo_canvas_put(impl.memory.get(), impl.width, impl.height) ? KitOk : KitFailed;
    device->rgba.resize(static_cast<size_t>(impl.width) * impl.height * 4);
    webkit::toRgba(impl.memory.get(), impl.pitch, impl.width, impl.height, impl.format, palette, device->rgba.data());
    // The browser shows the canvas at its next paint, in step with the display; the pace is the
    // entry point's, from requestAnimationFrame.
    return quazo_canvas_put(device->rgba.data(), impl.width, impl.height) ? KitOk : KitFailed;
}

}  // namespace softdisplay
