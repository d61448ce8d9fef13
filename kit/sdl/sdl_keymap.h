// kit/sdl/sdl_keymap.h -- SDL's scan codes as the DirectInput scan codes the game reads.
#pragma once

#include <cstdint>

namespace sdlkit {

// The DirectInput scan code of an SDL scan code (an SDL_Scancode value), or 0 for a key that has
// none. Scan codes name the physical key, so the keypad digits answer the same whatever NumLock says.
uint8_t directInputCode(int sdlScancode);

}  // namespace sdlkit
