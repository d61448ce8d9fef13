// kit/sdl/sdl_gamepad.cpp -- pads opened and closed as they are plugged in and pulled out, and read as
// d-pad, left stick and the two fire buttons.
#include "kit/sdl/sdl_gamepad.h"

#include <SDL.h>

#include <algorithm>

#include "kit/sdl/sdl_kit.h"

namespace sdlkit {

namespace {

std::vector<SDL_GameController*> openPads;
int users = 0;  // input devices that started the pads

float axis(SDL_GameController* pad, SDL_GameControllerAxis which) {
    return std::max(-1.0f, SDL_GameControllerGetAxis(pad, which) / 32767.0f);
}

bool button(SDL_GameController* pad, SDL_GameControllerButton which) {
    return SDL_GameControllerGetButton(pad, which) != 0;
}

void openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // SDL answers the pad already open when it is reported twice (at start and by the event).
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) return;
    if (std::find(openPads.begin(), openPads.end(), pad) != openPads.end()) {
        SDL_GameControllerClose(pad);  // the second open's reference
        return;
    }
    openPads.push_back(pad);
}

void closePad(SDL_JoystickID id) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(id);
    const auto found = std::find(openPads.begin(), openPads.end(), pad);
    if (pad == nullptr || found == openPads.end()) return;
    openPads.erase(found);
    SDL_GameControllerClose(pad);
}

}  // namespace

bool startGamepads() {
    // Fire is the south and the west button wherever the pad's maker prints its letters.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    ++users;
    return true;
}

void stopGamepads() {
    if (users == 0 || --users > 0) return;
    for (SDL_GameController* pad : openPads) SDL_GameControllerClose(pad);
    openPads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void handleControllerEvent(const SDL_Event& event) {
    if (users == 0) return;
    if (event.type == SDL_CONTROLLERDEVICEADDED) openPad(event.cdevice.which);
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) closePad(event.cdevice.which);
}

void readGamepads(std::vector<kit::PadState>& pads) {
    pads.clear();
    for (SDL_GameController* pad : openPads) {
        kit::PadState state;
        state.dpad.up = button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
        state.dpad.down = button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        state.dpad.left = button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        state.dpad.right = button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        state.stickX = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        state.stickY = axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        state.fire = button(pad, SDL_CONTROLLER_BUTTON_A) || button(pad, SDL_CONTROLLER_BUTTON_X);
        pads.push_back(state);
    }
}

}  // namespace sdlkit
