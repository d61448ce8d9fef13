// kit/steering.cpp -- direction buttons and sticks as keypad digits.
#include "kit/steering.h"

#include "kit/input.h"

namespace kit {

namespace {

// DirectInput's codes of the keys that steer and fire besides the keypad and Left Shift.
constexpr uint16_t KeyW = 0x11;
constexpr uint16_t KeyA = 0x1E;
constexpr uint16_t KeyS = 0x1F;
constexpr uint16_t KeyD = 0x20;
constexpr uint16_t KeyRightShift = 0x36;
constexpr uint16_t KeySpace = 0x39;
constexpr uint16_t KeyUp = 0xC8;
constexpr uint16_t KeyLeft = 0xCB;
constexpr uint16_t KeyRight = 0xCD;
constexpr uint16_t KeyDown = 0xD0;

// The keypad laid out as it looks: [row][column], north-west at the top left, the centre steers nowhere.
constexpr uint16_t Keypad[3][3] = {
    {KeyNumpad7, KeyNumpad8, KeyNumpad9},
    {KeyNumpad4, 0, KeyNumpad6},
    {KeyNumpad1, KeyNumpad2, KeyNumpad3},
};

// tan(22.5 degrees): where a stick's sector turns from straight to diagonal.
constexpr float SectorEdge = 0.41421356f;

bool isHeld(const uint8_t* keys, uint16_t code) { return (keys[code] & KeyHeld) != 0; }

}  // namespace

uint16_t keypadKeyFor(HeldDirections held) {
    const int column = 1 + int(held.right) - int(held.left);
    const int row = 1 + int(held.down) - int(held.up);
    return Keypad[row][column];
}

uint16_t keypadKeyForStick(float x, float y) {
    // Written so that NaN, which a broken driver might report, fails every test and steers nowhere.
    if (!(x * x + y * y >= StickDeadZone * StickDeadZone)) return 0;
    const float ax = x < 0 ? -x : x;
    const float ay = y < 0 ? -y : y;
    HeldDirections held;
    if (ay >= ax * SectorEdge) {
        held.up = y < 0;
        held.down = y > 0;
    }
    if (ax >= ay * SectorEdge) {
        held.left = x < 0;
        held.right = x > 0;
    }
    return keypadKeyFor(held);
}

uint16_t keypadKeyForPad(const PadState& pad) {
    const HeldDirections& d = pad.dpad;
    if (d.up || d.down || d.left || d.right) return keypadKeyFor(d);
    return keypadKeyForStick(pad.stickX, pad.stickY);
}

void addSteering(uint8_t* keys, const PadState* pads, size_t padCount) {
    HeldDirections arrows;
    arrows.up = isHeld(keys, KeyUp) || isHeld(keys, KeyW);
    arrows.down = isHeld(keys, KeyDown) || isHeld(keys, KeyS);
    arrows.left = isHeld(keys, KeyLeft) || isHeld(keys, KeyA);
    arrows.right = isHeld(keys, KeyRight) || isHeld(keys, KeyD);
    bool fire = isHeld(keys, KeySpace) || isHeld(keys, KeyRightShift);
    if (const uint16_t key = keypadKeyFor(arrows)) keys[key] = KeyHeld;
    for (size_t i = 0; i < padCount; ++i) {
        if (const uint16_t key = keypadKeyForPad(pads[i])) keys[key] = KeyHeld;
        fire = fire || pads[i].fire;
    }
    if (fire) keys[KeyLeftShift] = KeyHeld;
}

}  // namespace kit
