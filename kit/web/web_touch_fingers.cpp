// kit/web/web_touch_fingers.cpp -- fingers on the touch controls as a gamepad's stick and fire button.
#include "kit/input.h"
#include "kit/web/web_touch.h"

namespace webkit {

namespace {

// A position in a box as a stick: -1 at the left (top) edge, 1 at the right (bottom), 0 for a box
// without a size.
float stickAxis(double at, double size) { return size > 0 ? static_cast<float>(2.0 * at / size - 1.0) : 0.0f; }

}  // namespace

TouchFingers::Finger* TouchFingers::find(int id) {
    for (size_t i = 0; i < count_; ++i)
        if (fingers_[i].id == id) return &fingers_[i];
    return nullptr;
}

void TouchFingers::press(int id, TouchControl control, double x, double y, double width, double height) {
    if (count_ == MaxFingers || find(id) != nullptr) return;
    fingers_[count_++] = Finger{id, control, stickAxis(x, width), stickAxis(y, height)};
}

void TouchFingers::move(int id, double x, double y, double width, double height) {
    Finger* finger = find(id);
    if (finger == nullptr) return;
    finger->stickX = stickAxis(x, width);
    finger->stickY = stickAxis(y, height);
}

void TouchFingers::lift(int id) {
    const Finger* finger = find(id);
    if (finger == nullptr) return;
    const size_t at = static_cast<size_t>(finger - fingers_);
    for (size_t i = at + 1; i < count_; ++i) fingers_[i - 1] = fingers_[i];
    --count_;
}

kit::PadState TouchFingers::pad() const {
    kit::PadState pad;
    bool steering = false;
    for (size_t i = count_; i-- > 0;) {
        const Finger& finger = fingers_[i];
        if (finger.control == TouchControl::Fire) {
            pad.fire = true;
        } else if (!steering) {
            pad.stickX = finger.stickX;
            pad.stickY = finger.stickY;
            steering = true;
        }
    }
    return pad;
}

char keypadDigit(uint16_t keypadKey) {
    switch (keypadKey) {
    case KeyNumpad1: return '1';
    case KeyNumpad2: return '2';
    case KeyNumpad3: return '3';
    case KeyNumpad4: return '4';
    case KeyNumpad6: return '6';
    case KeyNumpad7: return '7';
    case KeyNumpad8: return '8';
    case KeyNumpad9: return '9';
    default: return '5';
    }
}

}  // namespace webkit
