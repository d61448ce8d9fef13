// kit/win32/win32_kit.h -- the Windows back end's shared state: DirectDraw objects behind the kit's
// Screen and Surface, the error boxes, and what the shell and the tests may reach of them.
#pragma once

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0500
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <ddraw.h>

#include <memory>
#include <string>

#include "kit/screen.h"
#include "kit/surface.h"
#include "kit/win32/frame_pace.h"

struct Surface::Impl {
    Screen* screen = nullptr;
    IDirectDrawSurface4* surface = nullptr;
    int width = 0;
    int height = 0;
    int placement = PlacementAny;
    // Set for surfaces made from a named bitmap, so a lost surface can load its picture again.
    std::string bitmapName;
    bool hasKey = false;
    uint32_t key = 0;
    bool locked = false;
    int gridWidth = 0;  // setFrameGrid's, for blitFrame
    int gridHeight = 0;
};

struct Screen::Impl {
    IDirectDraw4* directDraw = nullptr;
    IDirectDrawSurface4* primary = nullptr;
    std::unique_ptr<Surface> backBuffer;
    IDirectDrawClipper* clipper = nullptr;
    IDirectDrawPalette* palette = nullptr;
    PaletteEntry entries[256];
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    int depth = 0;
    PixelFormat format;
    bool fullScreen = false;
    bool open = false;
    win32kit::FramePace pace;
};

namespace win32kit {

// The Screen's DirectDraw interface (null when it could not be created); the shell restores the
// display mode through it, the tests read surfaces with it.
IDirectDraw4* directDraw(Screen& screen);
// The DirectDraw surface a kit Surface wraps; null when it holds no memory.
IDirectDrawSurface4* ddSurface(Surface& surface);

// Names of error codes as ddraw.h and dsound.h spell them, "Unknown Error" for any other code.
const char* directDrawErrorName(HRESULT code);
const char* directSoundErrorName(HRESULT code);

// The DirectDraw error box ("DirectDraw Error %s\nFILE: %s\nLINE: %d", caption "Error") followed by
// the quit request. owner may be null (during the Screen's construction).
void reportDirectDrawError(HWND owner, HRESULT code, const char* file, int line);
// The DirectSound error box ("DirectSound Error %s") followed by the quit request.
void reportDirectSoundError(HWND owner, HRESULT code);

// The pixel format DirectDraw reports for a surface; false when it cannot be read.
bool readPixelFormat(IDirectDrawSurface4* surface, PixelFormat& format);

}  // namespace win32kit

// The place of a failed DirectDraw call, for the error box.
#define QUAZO_DD_FAILED(owner, code) ::win32kit::reportDirectDrawError((owner), (code), __FILE__, __LINE__)
