// kit/web/web_input.cpp -- the keyboard of kit/input.h in the browser: the page's key events held as
// DirectInput bytes, the Gamepad API sampled each refresh once a pad has shown itself, the touch
// controls read as one more pad, and the arrows, W A S D and pads steering the keypad as on Linux
// (kit/steering).
#include <emscripten/html5.h>

#include <array>
#include <cstring>
#include <vector>

#include "kit/input.h"
#include "kit/steering.h"
#include "kit/web/web_keymap.h"
#include "kit/web/web_kit.h"
#include "kit/web/web_touch.h"

namespace {

// What the page's events say is held now; refresh() takes a copy once per frame.
std::array<uint8_t, 256> g_held{};
webkit::ShellKeyHandler g_shellKeys = nullptr;

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    const bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    if (g_shellKeys != nullptr && g_shellKeys(event->code, down, event->altKey != 0)) return EM_TRUE;
    const uint8_t dik = webkit::directInputCode(event->code);
    if (dik != 0) g_held[dik] = down ? KeyHeld : 0;
    return webkit::isGameKey(event->code) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    // Keys let go of while the page had no focus never send their release.
    webkit::releaseAllKeys();
    return EM_FALSE;
}

// Whether the page has shown a pad: the Gamepad API is asked each refresh only from then on, since
// asking costs a call out to the page (2 to 3 us of the 1000-wanderer frame's 120) and a browser
// shows no pad before it announces one (gamepadconnected) or an earlier game on the page saw it.
bool g_padsShown = false;

EM_BOOL onPadConnected(int, const EmscriptenGamepadEvent*, void*) {
    g_padsShown = true;
    return EM_FALSE;
}

bool anyPadConnected() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return false;
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected) return true;
    }
    return false;
}

// Every connected pad with the standard layout: left stick on axes 0 and 1, d-pad buttons 12 to 15,
// the south (0) and west (2) face buttons fire.
void samplePads(std::vector<kit::PadState>& pads) {
    pads.clear();
    if (!g_padsShown || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
        if (pad.numAxes < 2 || pad.numButtons < 16 || std::strcmp(pad.mapping, "standard") != 0) continue;
        kit::PadState state;
        state.dpad.up = pad.digitalButton[12];
        state.dpad.down = pad.digitalButton[13];
        state.dpad.left = pad.digitalButton[14];
        state.dpad.right = pad.digitalButton[15];
        state.stickX = static_cast<float>(pad.axis[0]);
        state.stickY = static_cast<float>(pad.axis[1]);
        state.fire = pad.digitalButton[0] || pad.digitalButton[2];
        pads.push_back(state);
    }
}

}  // namespace

namespace webkit {

void startKeyboard(ShellKeyHandler handler) {
    g_shellKeys = handler;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onBlur);
    // A pad this page announced to an earlier game is not announced again.
    emscripten_set_gamepadconnected_callback(nullptr, EM_TRUE, onPadConnected);
    g_padsShown = anyPadConnected();
    startTouch(handler);
}

void releaseAllKeys() {
    g_held.fill(0);
    liftAllFingers();
}

}  // namespace webkit

struct InputDevice::Impl {
    bool created = false;
    std::array<uint8_t, 256> state{};
    std::vector<kit::PadState> pads;
};

InputDevice::InputDevice() : impl_(std::make_unique<Impl>()) {}

InputDevice::~InputDevice() = default;

int InputDevice::create(InstanceHandle, WindowHandle, int) {
    // The page's keyboard needs nothing acquired; the mouse is the browser's.
    impl_->created = true;
    impl_->state.fill(0);
    return 1;
}

void InputDevice::refresh() {
    if (!impl_->created) return;
    impl_->state = g_held;
    samplePads(impl_->pads);
    impl_->pads.push_back(webkit::touchPad());
    kit::addSteering(impl_->state.data(), impl_->pads.data(), impl_->pads.size());
}

uint8_t InputDevice::keyState(uint16_t scanCode) const {
    if (scanCode >= 256) return 0;
    return impl_->state[scanCode];
}
