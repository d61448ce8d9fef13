// kit/screen.h -- the display: a back buffer in a window or full screen, its palette, presentation.
#pragma once

#include <memory>

#include "kit/surface.h"
#include "kit/types.h"

class Screen {
public:
    // Makes the display object (DirectDraw, the SDL video system, or the headless display). Nothing
    // is shown until openWindowed or openFullScreen.
    Screen();
    // Restores the display mode, then releases the back buffer, the palette and the display.
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // A window of width x height at the desktop's depth, with a separate back buffer. Releases any
    // previous set-up first. Nonzero on success; 0 after a failure, which the platform reports with
    // its error box and a quit request.
    int openWindowed(WindowHandle window, int width, int height);

    // Full screen at width x height x depth (refresh rate 0: the driver's choice), releasing the
    // previous set-up the same way. Nonzero on success.
    int openFullScreen(WindowHandle window, int width, int height, int depth, int refreshRate);

    // Makes the back buffer visible, waiting for the vertical retrace when waitForRetrace is nonzero.
    // A lost primary is restored; the frame is not repeated. The shell ignores the result. What the
    // back buffer holds afterwards is not promised (the headless display hands it an earlier frame's
    // memory, as a flip does): whoever draws a frame writes each of its pixels.
    KitResult present(int waitForRetrace);

    // Back to the desktop's display mode (before leaving full screen, and at destruction).
    void restoreDisplayMode();

    // True between a successful open and the next open or destruction.
    bool isOpen() const;
    bool isFullScreen() const;

    // The back buffer the frame is drawn on; only valid while isOpen().
    Surface& backBuffer();
    int width() const;
    int height() const;
    // The display's pixel format; surfaces made on this screen share it.
    PixelFormat pixelFormat() const;

    // Builds the 256-entry palette from the bitmap's colour table (resource first, then file) and
    // attaches it; it shows only on an 8-bit display. A bitmap that cannot be read leaves the palette
    // as it is and is no failure; 0 only when the palette object cannot be made.
    int loadPaletteFromBitmap(const char* bitmapName);

    // Replaces count entries from first on; the map hands its 256 colours over after every load.
    void setPaletteEntries(int flags, int first, int count, const PaletteEntry* entries);

    // The 256 entries in effect: the 3-3-2 default until a bitmap or the map replaces them.
    const PaletteEntry* paletteEntries() const;

    // The back end's own state.
    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};
