// kit/soft/screen.cpp -- the software Screen: a back buffer in memory shown by a display device
// (headless or SDL), the 256-entry palette, and the lost surfaces of a display change.
#include <algorithm>

#include "kit/bitmap.h"
#include "kit/pixel_format.h"
#include "kit/soft/screen_impl.h"

namespace {

// Each surface loses its memory on a display change, as DirectDraw's do; the back buffer is made anew.
void loseEverySurface(Screen::Impl& impl) {
    for (Surface::Impl* surface : impl.surfaces) surface->setLost(true);
}

bool makeBackBuffer(Screen& screen, int width, int height, int depth) {
    Screen::Impl& impl = screen.impl();
    const PixelFormat format = softdisplay::backBufferFormat(impl.device, depth);
    if (format.bitsPerPixel == 0) return false;
    impl.format = format;
    auto back = std::make_unique<Surface>(screen, 0, 0, PlacementVideo);
    if (!back->impl().allocate(format, width, height)) return false;
    impl.backBuffer = std::move(back);
    impl.width = width;
    impl.height = height;
    return true;
}

}  // namespace

Screen::Screen() : impl_(std::make_unique<Impl>()) {
    kit::fillDefaultPalette(impl_->palette);
    impl_->device = softdisplay::create();
    if (impl_->device != nullptr) impl_->format = kit::pixelFormatForDepth(softdisplay::desktopDepth(impl_->device));
}

Screen::~Screen() {
    restoreDisplayMode();
    impl_->backBuffer.reset();
    // Surfaces that outlive the Screen must not reach back into it.
    for (Surface::Impl* surface : impl_->surfaces) surface->registered = false;
    impl_->surfaces.clear();
    if (impl_->device != nullptr) softdisplay::destroy(impl_->device);
}

int Screen::openWindowed(WindowHandle window, int width, int height) {
    Impl& impl = *impl_;
    impl.backBuffer.reset();
    impl.open = false;
    impl.fullScreen = false;
    loseEverySurface(impl);
    if (impl.device == nullptr) return 0;
    if (!softdisplay::openWindowed(impl.device, window, width, height)) return 0;
    if (!makeBackBuffer(*this, width, height, softdisplay::desktopDepth(impl.device))) return 0;
    impl.open = true;
    return 1;
}

int Screen::openFullScreen(WindowHandle window, int width, int height, int depth, int refreshRate) {
    (void)refreshRate;  // the driver's choice
    Impl& impl = *impl_;
    impl.backBuffer.reset();
    impl.open = false;
    loseEverySurface(impl);
    if (impl.device == nullptr || kit::pixelFormatForDepth(depth).bitsPerPixel == 0) return 0;
    if (!softdisplay::openFullScreen(impl.device, window, width, height, depth)) return 0;
    if (!makeBackBuffer(*this, width, height, depth)) return 0;
    impl.fullScreen = true;
    impl.open = true;
    return 1;
}

KitResult Screen::present(int waitForRetrace) {
    Impl& impl = *impl_;
    if (!impl.open || impl.backBuffer == nullptr) return KitFailed;
    // The back buffer plays the primary's part here: a lost one is restored and the frame not repeated.
    if (impl.backBuffer->isLost()) {
        impl.backBuffer->restore();
        return KitSurfaceLost;
    }
    return softdisplay::present(impl.device, *impl.backBuffer, impl.palette, waitForRetrace != 0);
}

void Screen::restoreDisplayMode() {
    if (impl_->device != nullptr) softdisplay::restoreMode(impl_->device);
}

bool Screen::isOpen() const { return impl_->open; }
bool Screen::isFullScreen() const { return impl_->open && impl_->fullScreen; }

Surface& Screen::backBuffer() {
    // Before an open there is still an object to hand out: one without memory, which every copy refuses.
    if (impl_->backBuffer == nullptr) impl_->backBuffer = std::make_unique<Surface>(*this, 0, 0, PlacementVideo);
    return *impl_->backBuffer;
}

int Screen::width() const { return impl_->open ? impl_->width : 0; }
int Screen::height() const { return impl_->open ? impl_->height : 0; }

PixelFormat Screen::pixelFormat() const {
    if (!impl_->open && impl_->device != nullptr)
        return kit::pixelFormatForDepth(softdisplay::desktopDepth(impl_->device));
    return impl_->format;
}

int Screen::loadPaletteFromBitmap(const char* bitmapName) {
    kit::Bitmap bitmap;
    if (bitmapName == nullptr || !kit::loadBitmap(bitmapName, bitmap) || !bitmap.isPalettised()) return 1;
    for (int i = 0; i < 256; ++i) {
        PaletteEntry entry;
        if (i < static_cast<int>(bitmap.colors.size())) entry = bitmap.colors[static_cast<size_t>(i)];
        entry.flags = 0;
        impl_->palette[i] = entry;
    }
    return 1;
}

void Screen::setPaletteEntries(int flags, int first, int count, const PaletteEntry* entries) {
    (void)flags;
    if (entries == nullptr || first < 0 || count <= 0 || first >= 256) return;
    const int n = std::min(count, 256 - first);
    std::copy(entries, entries + n, impl_->palette + first);
}

const PaletteEntry* Screen::paletteEntries() const { return impl_->palette; }
