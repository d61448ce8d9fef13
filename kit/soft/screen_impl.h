// kit/soft/screen_impl.h -- the software Screen's state, shared by the soft kit's back ends.
#pragma once

#include <memory>
#include <unordered_set>

#include "kit/screen.h"
#include "kit/soft/display_device.h"
#include "kit/soft/surface_impl.h"

struct Screen::Impl {
    softdisplay::Device* device = nullptr;
    bool open = false;
    bool fullScreen = false;
    int width = 0;
    int height = 0;
    PixelFormat format;  // of the back buffer and of every surface made now
    std::unique_ptr<Surface> backBuffer;
    PaletteEntry palette[256];
    // Every live surface of this screen, so a display change can mark them lost.
    std::unordered_set<Surface::Impl*> surfaces;
};
