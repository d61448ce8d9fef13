// kit/win32/screen.cpp -- the display on DirectDraw: windowed and full-screen set-ups, the palette,
// presentation with the vertical-retrace wait (or the timer where it does not wait) and the
// lost-primary restore.
#include "kit/win32/win32_kit.h"

#include <algorithm>

#include "kit/bitmap.h"
#include "kit/pixel_format.h"

namespace {

// Owns the DirectDraw object for the Screen's whole life and, below it, a set-up of primary, back
// buffer, palette and (windowed) clipper that each open call replaces. Opening releases the old
// set-up, makes the new surfaces, loads the default palette, records the pixel format and restarts
// the frame pacing; open turns true last, and present refuses to work before that. Presenting
// flips the surface chain in full screen and blits the back buffer to the window's place on the
// desktop otherwise. The 256 palette entries live in Impl and outlast the palette object made from
// them.
template <typename T>
void releaseInterface(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Everything a set-up made, in the reverse order of making it; the DirectDraw object stays.
void releaseSetUp(Screen::Impl& impl) {
    // Cleared first, so that after a failed or unfinished set-up present answers KitFailed instead
    // of touching released surfaces.
    impl.open = false;
    impl.backBuffer.reset();
    // The primary holds references to its clipper and palette; detaching them lets the releases
    // below be the last ones.
    if (impl.primary) {
        impl.primary->SetClipper(nullptr);
        impl.primary->SetPalette(nullptr);
    }
    releaseInterface(impl.clipper);
    releaseInterface(impl.palette);
    releaseInterface(impl.primary);
}

// The back buffer as a kit Surface over a DirectDraw surface the Screen made.
std::unique_ptr<Surface> wrapBackBuffer(Screen& screen, IDirectDrawSurface4* surface, int width, int height) {
    auto impl = std::make_unique<Surface::Impl>();
    impl->screen = &screen;
    impl->surface = surface;
    impl->width = width;
    impl->height = height;
    return std::make_unique<Surface>(std::move(impl));
}

// The palette object on the primary: made once per set-up from the entries in effect. Attaching it
// matters only on an 8-bit display, so its result is not looked at.
bool attachPalette(Screen::Impl& impl) {
    // Without a primary there is nothing to attach to; the entries stay in Impl until a set-up
    // exists.
    if (!impl.directDraw || !impl.primary) return false;
    if (!impl.palette) {
        PALETTEENTRY entries[256];
        // The cast relies on PaletteEntry having the same four-byte layout as PALETTEENTRY.
        std::copy(reinterpret_cast<const PALETTEENTRY*>(impl.entries),
                  reinterpret_cast<const PALETTEENTRY*>(impl.entries) + 256, entries);
        // DDPCAPS_ALLOW256 makes all 256 entries definable, including the first and last, which
        // DirectDraw otherwise keeps for itself.
        if (FAILED(impl.directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &impl.palette,
                                                  nullptr))) {
            impl.palette = nullptr;
            return false;
        }
    }
    impl.primary->SetPalette(impl.palette);
    return true;
}

int desktopDepth() {
    HDC dc = GetDC(nullptr);
    // Depth is planes times bits per plane, so 1 plane of 32 bits gives 32 and 4 planes of 1 bit
    // give 4.
    int depth = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return depth;
}

// The display's refresh rate in Hz as DirectDraw or GDI reports it; 0 when neither knows.
int displayRefreshRate(IDirectDraw4* directDraw) {
    DWORD hertz = 0;
    if (directDraw && SUCCEEDED(directDraw->GetMonitorFrequency(&hertz)) && hertz > 1) return static_cast<int>(hertz);
    HDC dc = GetDC(nullptr);
    // GDI answers 0 or 1 for "the hardware's default rate", which is no number of Hz; both become
    // 0 here, and FramePace::reset then assumes its default rate.
    int rate = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(nullptr, dc);
    return rate > 1 ? rate : 0;
}

}  // namespace

namespace win32kit {

IDirectDraw4* directDraw(Screen& screen) { return screen.impl().directDraw; }

// Leaves format untouched on failure, so the open calls can fall back to a format guessed from the
// depth. An 8-bit palettised surface gets zero masks, since its pixels are indices and not
// colours.
bool readPixelFormat(IDirectDrawSurface4* surface, PixelFormat& format) {
    if (!surface) return false;
    DDPIXELFORMAT ddFormat = {};
    ddFormat.dwSize = sizeof ddFormat;
    if (FAILED(surface->GetPixelFormat(&ddFormat))) return false;
    format = PixelFormat{};
    format.bitsPerPixel = static_cast<int>(ddFormat.dwRGBBitCount);
    if (!(ddFormat.dwFlags & DDPF_PALETTEINDEXED8)) {
        format.redMask = ddFormat.dwRBitMask;
        format.greenMask = ddFormat.dwGBitMask;
        format.blueMask = ddFormat.dwBBitMask;
    }
    return true;
}

}  // namespace win32kit

// Failure here is reported but not fatal: directDraw stays null and both open calls return 0. The
// palette is filled before that, so paletteEntries has defined contents either way.
Screen::Screen() : impl_(std::make_unique<Impl>()) {
    kit::fillDefaultPalette(impl_->entries);
    IDirectDraw* first = nullptr;
    HRESULT result = DirectDrawCreate(nullptr, &first, nullptr);
    if (FAILED(result)) {
        QUAZO_DD_FAILED(nullptr, result);
        return;
    }
    // DirectDrawCreate hands out the oldest interface only; the newer one is a separate reference,
    // so the first is released whether or not the query worked.
    result = first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&impl_->directDraw));
    first->Release();
    if (FAILED(result)) {
        impl_->directDraw = nullptr;
        QUAZO_DD_FAILED(nullptr, result);
    }
}

Screen::~Screen() {
    // The mode is restored while the DirectDraw object still exists, and the surfaces go before
    // the object that made them.
    restoreDisplayMode();
    releaseSetUp(*impl_);
    releaseInterface(impl_->directDraw);
}

// Returns 1 when the window can be presented to, 0 on failure. The size and window are recorded
// before anything can fail, but a failed call leaves open false.
int Screen::openWindowed(WindowHandle window, int width, int height) {
    Impl& impl = *impl_;
    releaseSetUp(impl);
    HWND hwnd = static_cast<HWND>(window);
    impl.window = hwnd;
    impl.width = width;
    impl.height = height;
    impl.fullScreen = false;
    impl.depth = desktopDepth();
    if (!impl.directDraw) return 0;

    HRESULT result = impl.directDraw->SetCooperativeLevel(hwnd, DDSCL_NORMAL);
    if (FAILED(result)) {
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }

    // A windowed primary is the whole desktop, shared with other programs, so it is asked for
    // without a size or back buffers.
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    result = impl.directDraw->CreateSurface(&desc, &impl.primary, nullptr);
    if (FAILED(result)) {
        impl.primary = nullptr;
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }

    desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    // Video memory is tried first because the blit to the primary is fastest from there; when it
    // is short or absent, the same description is retried in system memory.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    IDirectDrawSurface4* back = nullptr;
    result = impl.directDraw->CreateSurface(&desc, &back, nullptr);
    if (FAILED(result)) {
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        result = impl.directDraw->CreateSurface(&desc, &back, nullptr);
    }
    if (FAILED(result)) {
        releaseSetUp(impl);
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }
    impl.backBuffer = wrapBackBuffer(*this, back, width, height);

    // The clipper ties blits on the primary to the visible part of the window. Without it a
    // present would paint over windows lying on top.
    result = impl.directDraw->CreateClipper(0, &impl.clipper, nullptr);
    if (FAILED(result)) {
        impl.clipper = nullptr;
        releaseSetUp(impl);
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }
    result = impl.clipper->SetHWnd(0, hwnd);
    if (FAILED(result)) {
        releaseSetUp(impl);
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }
    result = impl.primary->SetClipper(impl.clipper);
    if (FAILED(result)) {
        releaseSetUp(impl);
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }

    kit::fillDefaultPalette(impl.entries);
    attachPalette(impl);
    // The display's own masks tell 5-5-5 from 5-6-5, which the depth alone may not.
    if (!win32kit::readPixelFormat(impl.primary, impl.format)) impl.format = kit::pixelFormatForDepth(impl.depth);
    impl.pace.reset(displayRefreshRate(impl.directDraw));
    impl.open = true;
    return 1;
}

int Screen::openFullScreen(WindowHandle window, int width, int height, int depth, int refreshRate) {
    Impl& impl = *impl_;
    releaseSetUp(impl);
    HWND hwnd = static_cast<HWND>(window);
    impl.window = hwnd;
    impl.width = width;
    impl.height = height;
    impl.depth = depth;
    impl.fullScreen = true;
    if (!impl.directDraw) return 0;

    // Exclusive full-screen level has to be granted before the mode can be changed or a flipping
    // primary made.
    HRESULT result = impl.directDraw->SetCooperativeLevel(
        hwnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT | DDSCL_ALLOWMODEX);
    if (FAILED(result)) {
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }
    // The mode comes before the surfaces because the primary and its back buffer take their size
    // and format from it. A refreshRate of 0 leaves the choice to the driver.
    result = impl.directDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                             static_cast<DWORD>(depth), static_cast<DWORD>(refreshRate), 0);
    if (FAILED(result)) {
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }

    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    // One back buffer makes a chain of two surfaces, which Flip exchanges.
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
    result = impl.directDraw->CreateSurface(&desc, &impl.primary, nullptr);
    if (FAILED(result)) {
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY;
        result = impl.directDraw->CreateSurface(&desc, &impl.primary, nullptr);
    }
    if (FAILED(result)) {
        impl.primary = nullptr;
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }

    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface4* back = nullptr;
    // The back buffer was made along with the primary, so it is fetched from the chain and not
    // created.
    result = impl.primary->GetAttachedSurface(&caps, &back);
    if (FAILED(result)) {
        releaseSetUp(impl);
        QUAZO_DD_FAILED(hwnd, result);
        return 0;
    }
    impl.backBuffer = wrapBackBuffer(*this, back, width, height);

    kit::fillDefaultPalette(impl.entries);
    attachPalette(impl);
    if (!win32kit::readPixelFormat(impl.primary, impl.format)) impl.format = kit::pixelFormatForDepth(depth);
    impl.pace.reset(displayRefreshRate(impl.directDraw));
    impl.open = true;
    return 1;
}

// Shows the back buffer and returns the result of the flip or blit. A waiting present goes through
// the pacing first; one that does not wait skips both the pacing and the retrace.
KitResult Screen::present(int waitForRetrace) {
    Impl& impl = *impl_;
    if (!impl.open) return KitFailed;
    HRESULT result;
    if (impl.fullScreen) {
        if (waitForRetrace) impl.pace.beforePresent();
        result = impl.primary->Flip(nullptr, waitForRetrace ? DDFLIP_WAIT : DDFLIP_NOVSYNC);
    } else {
        RECT target;
        // The client rectangle starts at 0, 0, but the primary is addressed in screen coordinates.
        // A 640 x 480 client area whose corner is at 100, 50 becomes 100, 50 to 740, 530.
        GetClientRect(impl.window, &target);
        POINT origin = {0, 0};
        ClientToScreen(impl.window, &origin);
        OffsetRect(&target, origin.x, origin.y);
        if (waitForRetrace) {
            // The order matters: beforePresent may itself hand the pace to the timer, and
            // usesRetraceWait must see that, or the frame would wait twice.
            impl.pace.beforePresent();
            if (impl.pace.usesRetraceWait() &&
                FAILED(impl.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr))) {
                impl.pace.retraceWaitFailed();
            }
        }
        // A null source rectangle means the whole back buffer, so it is stretched when the client
        // area has another size.
        result = impl.primary->Blt(&target, win32kit::ddSurface(*impl.backBuffer), nullptr, DDBLT_WAIT, nullptr);
    }
    if (result == DDERR_SURFACELOST) {
        // Restore gives the memory back but not the picture. The lost result is still returned, so
        // the caller can tell that this frame was not shown.
        if (impl.primary->IsLost() == DDERR_SURFACELOST) impl.primary->Restore();
        // A separate back buffer is lost with the primary; without its restore every later frame
        // would draw into nothing.
        if (!impl.fullScreen && impl.backBuffer->isLost()) impl.backBuffer->restore();
    }
    return result;
}

void Screen::restoreDisplayMode() {
    if (impl_->directDraw) impl_->directDraw->RestoreDisplayMode();
}

bool Screen::isOpen() const { return impl_->open; }
bool Screen::isFullScreen() const { return impl_->fullScreen; }
// Call it while isOpen is true; without a set-up there is no surface to refer to.
Surface& Screen::backBuffer() { return *impl_->backBuffer; }
int Screen::width() const { return impl_->width; }
int Screen::height() const { return impl_->height; }
PixelFormat Screen::pixelFormat() const { return impl_->format; }

// Replaces the leading entries with the bitmap's colours, as many as it has: a 16-colour picture
// changes entries 0 to 15 and leaves the rest. If nothing can be read, the entries stay as they
// were.
int Screen::loadPaletteFromBitmap(const char* bitmapName) {
    Impl& impl = *impl_;
    kit::Bitmap bitmap;
    bool read = false;
    // The program's own bitmap resource first, as every named picture; then the file.
    HBITMAP handle = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), bitmapName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (handle) {
        HDC dc = CreateCompatibleDC(nullptr);
        // GetDIBColorTable reads from the DIB section selected into a device context, hence the
        // temporary one; the old object is put back before the context and bitmap are deleted.
        HGDIOBJ previous = SelectObject(dc, handle);
        RGBQUAD colors[256];
        UINT count = GetDIBColorTable(dc, 0, 256, colors);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(handle);
        for (UINT i = 0; i < count; ++i) {
            bitmap.colors.push_back(PaletteEntry{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0});
        }
        // A bitmap without a colour table yields 0 entries, and the file is tried instead.
        read = count > 0;
    }
    if (!read) read = kit::loadBitmap(bitmapName, bitmap) && bitmap.isPalettised();
    if (read) {
        size_t count = std::min<size_t>(bitmap.colors.size(), 256);
        for (size_t i = 0; i < count; ++i) {
            impl.entries[i] = bitmap.colors[i];
            impl.entries[i].flags = 0;
        }
    }
    if (!impl.directDraw) return 0;
    if (impl.palette) {
        impl.palette->SetEntries(0, 0, 256, reinterpret_cast<PALETTEENTRY*>(impl.entries));
        return 1;
    }
    return impl.primary ? (attachPalette(impl) ? 1 : 0) : 1;
}

// Updates a range of the entries and, when a palette object exists, the same range there. A range
// starting outside the table, an empty one or a null source is ignored.
void Screen::setPaletteEntries(int flags, int first, int count, const PaletteEntry* entries) {
    Impl& impl = *impl_;
    if (!entries || first < 0 || count <= 0 || first >= 256) return;
    // Trims the range to the table's end: first 250 with count 10 becomes 6 entries, 250 to 255.
    count = std::min(count, 256 - first);
    std::copy(entries, entries + count, impl.entries + first);
    if (impl.palette) {
        impl.palette->SetEntries(static_cast<DWORD>(flags), static_cast<DWORD>(first), static_cast<DWORD>(count),
                                 reinterpret_cast<PALETTEENTRY*>(impl.entries + first));
    }
}

const PaletteEntry* Screen::paletteEntries() const { return impl_->entries; }
