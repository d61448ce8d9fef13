// kit/input.h -- the keyboard as a 256-byte state of scan codes, refreshed once per frame.
#pragma once

#include <cstdint>
#include <memory>

#include "kit/types.h"

// Scan codes the game and the shell read (DirectInput's DIK_ values).
constexpr uint16_t KeyEscape = 0x01;
constexpr uint16_t KeyReturn = 0x1C;
constexpr uint16_t KeyLeftShift = 0x2A;
constexpr uint16_t KeyNumpad7 = 0x47;
constexpr uint16_t KeyNumpad8 = 0x48;
constexpr uint16_t KeyNumpad9 = 0x49;
constexpr uint16_t KeyNumpad4 = 0x4B;
constexpr uint16_t KeyNumpad6 = 0x4D;
constexpr uint16_t KeyNumpad1 = 0x4F;
constexpr uint16_t KeyNumpad2 = 0x50;
constexpr uint16_t KeyNumpad3 = 0x51;

// A key is held while bit 0x80 of its state byte is set.
constexpr uint8_t KeyHeld = 0x80;

class InputDevice {
public:
    // An empty input object: every key reads as released until create() and refresh().
    InputDevice();
    // Every device unacquired and released.
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Sets up the keyboard (and, on Windows, the mouse and a joystick) for the window; exclusive 1
    // takes the mouse exclusively while the window is in the foreground. Nonzero on success.
    int create(InstanceHandle instance, WindowHandle window, int exclusive);

    // Brings the stored keyboard state up to date; called once per frame by the game. A failed read
    // re-acquires the keyboard and, once that succeeds, clears the state for this frame.
    void refresh();

    // The stored state byte of a scan code; 0 for codes of 256 and above.
    uint8_t keyState(uint16_t scanCode) const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};
