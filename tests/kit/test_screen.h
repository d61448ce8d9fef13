// tests/kit/test_screen.h -- a headless screen opened at any depth the kit supports, 15 included.
#pragma once

#include <memory>

#include "kit/screen.h"
#include "kit/soft/headless/headless.h"

namespace kittest {

// 15-bit is a full-screen mode only; every other depth is the headless desktop's.
inline std::unique_ptr<Screen> openScreen(int depth, int width = 64, int height = 48) {
    auto screen = std::make_unique<Screen>();
    if (depth == 15) {
        screen->openFullScreen(nullptr, width, height, 15, 0);
    } else {
        headless::setDesktopDepth(*screen, depth);
        screen->openWindowed(nullptr, width, height);
    }
    return screen;
}

}  // namespace kittest
