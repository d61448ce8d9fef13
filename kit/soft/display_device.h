// kit/soft/display_device.h -- where a software Screen shows its back buffer: the headless display
// (kit/soft/headless) or an SDL window (kit/sdl). Picked at link time; called only by the soft Screen.
#pragma once

#include "kit/types.h"

class Surface;

namespace softdisplay {

struct Device;

// Made by Screen's constructor; null when the display cannot be reached.
Device* create();
// Called by Screen's destructor after restoreMode.
void destroy(Device* device);

// The depth of a windowed back buffer: the desktop's (8, 16, 24 or 32).
int desktopDepth(Device* device);

// The back buffer's pixel format at a depth: the kit's own (kit::pixelFormatForDepth), or one the
// display shows as the bytes stand. Every surface of the screen is made in it.
PixelFormat backBufferFormat(Device* device, int depth);

// Show a window (or full screen) of width x height; false on failure, after the back end has reported
// it. The back buffer is made by the Screen afterwards, in the depth given or the desktop's.
bool openWindowed(Device* device, WindowHandle window, int width, int height);
bool openFullScreen(Device* device, WindowHandle window, int width, int height, int depth);
void restoreMode(Device* device);

// Shows the back buffer; palettised back buffers are shown through the 256 palette entries.
KitResult present(Device* device, Surface& backBuffer, const PaletteEntry* palette, bool waitForRetrace);

}  // namespace softdisplay
