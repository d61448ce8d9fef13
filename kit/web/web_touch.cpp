// kit/web/web_touch.cpp -- the page's touch controls (quazo-touch.js puts them on the page on a touch
// screen): the fingers on the direction pad and the fire button, and the end button as Esc.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "kit/web/web_touch.h"

// What the pad shows: the keypad digit it steers toward ('5' for none) and whether fire is held.
EM_JS(void, quazo_touch_show, (int digit, int fire), {
    var pad = document.getElementById('quazo-pad');
    var button = document.getElementById('quazo-fire');
    if (pad) pad.setAttribute('data-held', String.fromCharCode(digit));
    if (button) button.classList.toggle('held', fire !== 0);
});

// Whether the page has the controls: emscripten would listen to a missing element and fail.
EM_JS(int, quazo_touch_present, (), { return document.getElementById('quazo-touch') ? 1 : 0; });

namespace {

webkit::TouchFingers g_fingers;
webkit::ShellKeyHandler g_shellKeys = nullptr;

// The controls that hold fingers, each handed to its event handler.
struct Control {
    const char* target;
    webkit::TouchControl control;
};
Control g_pad{"#quazo-pad", webkit::TouchControl::Pad};
Control g_fire{"#quazo-fire", webkit::TouchControl::Fire};
constexpr const char* EndTarget = "#quazo-end";

void show() {
    const kit::PadState pad = g_fingers.pad();
    quazo_touch_show(webkit::keypadDigit(kit::keypadKeyForPad(pad)), pad.fire ? 1 : 0);
}

// A control's own events: those of the fingers put down on it, wherever they have slid since, with
// positions from its top-left. The answer true keeps the browser from scrolling, zooming or clicking.
EM_BOOL onControl(int eventType, const EmscriptenTouchEvent* event, void* userData) {
    const Control& control = *static_cast<const Control*>(userData);
    double width = 0;
    double height = 0;
    emscripten_get_element_css_size(control.target, &width, &height);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART) {
            g_fingers.press(touch.identifier, control.control, touch.targetX, touch.targetY, width, height);
        } else if (eventType == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            g_fingers.move(touch.identifier, touch.targetX, touch.targetY, width, height);
        } else {
            g_fingers.lift(touch.identifier);
        }
    }
    show();
    return EM_TRUE;
}

// The end button is the Esc key: down while a finger is on it.
EM_BOOL onEnd(int eventType, const EmscriptenTouchEvent*, void*) {
    if (g_shellKeys != nullptr && eventType != EMSCRIPTEN_EVENT_TOUCHMOVE)
        g_shellKeys("Escape", eventType == EMSCRIPTEN_EVENT_TOUCHSTART, false);
    return EM_TRUE;
}

void listen(const char* target, void* userData, em_touch_callback_func callback) {
    emscripten_set_touchstart_callback(target, userData, EM_FALSE, callback);
    emscripten_set_touchmove_callback(target, userData, EM_FALSE, callback);
    emscripten_set_touchend_callback(target, userData, EM_FALSE, callback);
    emscripten_set_touchcancel_callback(target, userData, EM_FALSE, callback);
}

}  // namespace

namespace webkit {

void startTouch(ShellKeyHandler shellKeys) {
    g_shellKeys = shellKeys;
    // A page without a touch screen has no controls, and nothing to listen to.
    if (!quazo_touch_present()) return;
    listen(g_pad.target, &g_pad, onControl);
    listen(g_fire.target, &g_fire, onControl);
    listen(EndTarget, nullptr, onEnd);
}

kit::PadState touchPad() { return g_fingers.pad(); }

void liftAllFingers() {
    g_fingers.liftAll();
    show();
}

}  // namespace webkit
