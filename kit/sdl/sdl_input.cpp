// kit/sdl/sdl_input.cpp -- the keyboard of kit/input.h on SDL: SDL's key state as 256 DirectInput
// bytes, with the arrows, W A S D and the gamepads added as the keypad digits the game reads.
#include <SDL.h>

#include <array>
#include <vector>

#include "kit/input.h"
#include "kit/sdl/sdl_gamepad.h"
#include "kit/sdl/sdl_keymap.h"
#include "kit/steering.h"

struct InputDevice::Impl {
    bool created = false;
    bool gamepads = false;
    std::array<uint8_t, 256> state{};
    std::vector<kit::PadState> pads;  // kept to spare an allocation each frame
};

InputDevice::InputDevice() : impl_(std::make_unique<Impl>()) {}

InputDevice::~InputDevice() {
    if (impl_->gamepads) sdlkit::stopGamepads();
}

int InputDevice::create(InstanceHandle /*instance*/, WindowHandle /*window*/, int /*exclusive*/) {
    // SDL keeps one keyboard state for the process; it needs the event system, which the window has
    // started. The mouse is left to the system: SDL has no exclusive mode to ask for.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return 0;
    if (!impl_->created) impl_->gamepads = sdlkit::startGamepads();
    impl_->created = true;
    impl_->state.fill(0);
    return 1;
}

void InputDevice::refresh() {
    if (!impl_->created) return;
    // The entry point pumps the events each pass; this reads what they left.
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    impl_->state.fill(0);
    for (int code = 0; keys != nullptr && code < count; ++code) {
        if (keys[code] == 0) continue;
        const uint8_t dik = sdlkit::directInputCode(code);
        if (dik != 0) impl_->state[dik] = KeyHeld;
    }
    if (impl_->gamepads) sdlkit::readGamepads(impl_->pads);
    kit::addSteering(impl_->state.data(), impl_->pads.data(), impl_->pads.size());
}

uint8_t InputDevice::keyState(uint16_t scanCode) const {
    if (scanCode >= 256) return 0;
    return impl_->state[scanCode];
}
