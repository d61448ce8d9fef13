// kit/web/web_keymap.h -- the page's keys (KeyboardEvent.code) as DirectInput scan codes, and the
// players' extra controls (arrows, WASD, a gamepad) as the keypad keys the game reads. Plain C++, so
// the native tests cover it.
#pragma once

#include <cstdint>

namespace webkit {

// The DIK_ code of a KeyboardEvent.code ("Numpad8", "ShiftLeft", "KeyW"); 0 for a key without one.
uint8_t directInputCode(const char* code);

// True for keys whose browser default (scrolling, the space bar's page down) the page must not see
// while the game runs: the keypad, the arrows, the space bar, Home, End, Page Up and Page Down.
bool isGameKey(const char* code);

// What a standard-mapping gamepad holds: the stick or d-pad as four directions, and the fire button.
struct PadState {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool fire = false;
};

// The left stick's axes (-1 to 1) and the standard d-pad buttons as four directions; the stick counts
// past half-way, so a resting stick holds nothing.
PadState padFromAxes(double axisX, double axisY, bool dpadUp, bool dpadDown, bool dpadLeft, bool dpadRight,
                     bool fireButton);

// Arrows, W A S D and the pad held in the 256-byte state become the keypad direction they point
// (two at right angles make the diagonal, opposite ones cancel); the pad's fire button holds Left
// Shift. The keys the game reads themselves are left as they are.
void steer(uint8_t keys[256], const PadState& pad);

}  // namespace webkit
