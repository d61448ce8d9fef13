// kit/web/web_keymap.h -- the page's keys (KeyboardEvent.code) as DirectInput scan codes. Plain C++,
// so the native tests cover it; the arrows, W A S D and pads become the keypad in kit/steering.
#pragma once

#include <cstdint>

namespace webkit {

// The DIK_ code of a KeyboardEvent.code ("Numpad8", "ShiftLeft", "KeyW"); 0 for a key without one.
uint8_t directInputCode(const char* code);

// True for keys whose browser default (scrolling, the space bar's page down) the page must not see
// while the game runs: the keypad, the arrows, the space bar, Home, End, Page Up and Page Down.
bool isGameKey(const char* code);

}  // namespace webkit
