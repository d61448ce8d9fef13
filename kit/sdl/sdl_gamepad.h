// kit/sdl/sdl_gamepad.h -- the gamepads open for the game, through SDL's game controller API, which
// maps every known pad onto one layout.
#pragma once

#include <vector>

#include "kit/steering.h"

namespace sdlkit {

// Starts SDL's game controller subsystem; SDL then reports each pad already plugged in as added (see
// handleControllerEvent in sdl_kit.h). False when SDL cannot reach pads; the keyboard works anyway.
// Called by InputDevice::create, ended by stopGamepads from its destructor.
bool startGamepads();
void stopGamepads();

// The state of every open pad, read now; the event pump has brought SDL's view of them up to date.
void readGamepads(std::vector<kit::PadState>& pads);

}  // namespace sdlkit
