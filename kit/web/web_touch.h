// kit/web/web_touch.h -- the page's touch controls as what a keyboard player holds: the direction pad
// is a stick, the fire button a fire button (together one more pad for kit/steering), the end button
// Esc. TouchFingers is plain C++, so the native tests drive it; web_touch.cpp feeds it the page's
// touch events.
#pragma once

#include <cstddef>

#include "kit/steering.h"
#include "kit/web/web_kit.h"

namespace webkit {

enum class TouchControl { Pad, Fire };

// The fingers on the pad and on the fire button, by the browser's touch identifier. A finger belongs
// to the control it was put down on until it is lifted, wherever it slides: a thumb that leaves the
// pad's edge still steers.
class TouchFingers {
public:
    // A finger put down on a control at (x, y), CSS pixels from the top-left of the control's
    // width x height box. Past MaxFingers, or with an identifier already held, it is not taken.
    void press(int id, TouchControl control, double x, double y, double width, double height);
    // A finger moved over the same box; one that is not held is ignored.
    void move(int id, double x, double y, double width, double height);
    void lift(int id);
    void liftAll() { count_ = 0; }

    // The controls as one gamepad: the newest finger on the pad as the stick, from the pad's centre to
    // its edge (1 there, so kit::StickDeadZone is a quarter of the pad's radius), and fire while any
    // finger is on the fire button.
    kit::PadState pad() const;

    static constexpr size_t MaxFingers = 10;

private:
    struct Finger {
        int id;
        TouchControl control;
        float stickX;
        float stickY;
    };
    Finger* find(int id);

    Finger fingers_[MaxFingers] = {};  // in the order they were put down
    size_t count_ = 0;
};

// The keypad digit ('1' .. '9', '5' for none) a keypad key of kit/input.h stands for: what the page's
// pad lights up.
char keypadDigit(uint16_t keypadKey);

// Listens to the touch controls the page has put on it (quazo-touch.js, where the device has touch;
// elsewhere there are none and nothing listens). The end button goes to `shellKeys` as Esc. Called by
// startKeyboard.
void startTouch(ShellKeyHandler shellKeys);
// The fingers on the controls now, as a gamepad; InputDevice::refresh adds it to the pads it read.
kit::PadState touchPad();
// Every finger lifted, as when the page loses the focus.
void liftAllFingers();

}  // namespace webkit
