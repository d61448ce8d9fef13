// kit/steering.h -- arrows, W A S D and gamepads as the keypad the game reads: what a keypad player
// would press. Platform-neutral; each back end reads its own keys and pads and hands them over here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// Direction buttons held together: arrow keys, W A S D, or a pad's d-pad.
struct HeldDirections {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};

// The keypad key (KeyNumpad1 .. KeyNumpad9 of kit/input.h) of directions held together: one alone is
// its own digit, two at right angles the diagonal's, opposite pairs cancel. 0 when they steer nowhere.
uint16_t keypadKeyFor(HeldDirections held);

// A stick closer to its centre than this (on axes from -1 to 1) steers nowhere: worn sticks rest a
// little off centre.
constexpr float StickDeadZone = 0.25f;

// The keypad key of a stick position, each axis from -1 to 1 with y growing downward (as SDL and the
// browsers report pads): the direction of the 45-degree sector the stick points into, or 0 inside the
// dead zone.
uint16_t keypadKeyForStick(float x, float y);

// One gamepad as a back end reads it.
struct PadState {
    HeldDirections dpad;
    float stickX = 0;  // the left stick, -1 .. 1, y growing downward
    float stickY = 0;
    bool fire = false;  // the south or the west face button
};

// The pad's keypad key: its d-pad while any d-pad button is held, else its stick.
uint16_t keypadKeyForPad(const PadState& pad);

// Adds to a keyboard state (256 DirectInput bytes, kit/input.h, as the back end read them) what the
// player holds beyond the keypad: the arrows and W A S D as one keypad digit, Space and Right Shift as
// Left Shift, and each pad's keypad digit and fire. The keys already held stay held. Called by a back
// end's InputDevice::refresh.
void addSteering(uint8_t* keys, const PadState* pads, size_t padCount);

}  // namespace kit
