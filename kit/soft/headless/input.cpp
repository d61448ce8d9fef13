// kit/soft/headless/input.cpp -- the headless keyboard: a schedule of held keys by frame, and reads
// that fail as a lost DirectInput device's do.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/input.h"
#include "kit/reacquire.h"
#include "kit/soft/headless/headless.h"

struct InputDevice::Impl {
    bool created = false;
    uint8_t keys[256] = {};
    int refreshes = 0;
    std::vector<headless::KeySpan> schedule;
    int readFailures = 0;
    int acquireFailures = 0;
};

InputDevice::InputDevice() : impl_(std::make_unique<Impl>()) {}
InputDevice::~InputDevice() = default;

int InputDevice::create(InstanceHandle, WindowHandle, int) {
    impl_->created = true;
    return 1;
}

void InputDevice::refresh() {
    Impl& impl = *impl_;
    const int frame = ++impl.refreshes;
    if (!impl.created) return;
    if (impl.readFailures > 0) {
        --impl.readFailures;
        // The Windows kit's rule, on Acquire calls that fail as many times as the test asked.
        kit::recoverKeyboard(impl.keys, [&impl] {
            if (impl.acquireFailures == 0) return true;
            --impl.acquireFailures;
            return false;
        });
        return;
    }
    std::memset(impl.keys, 0, sizeof impl.keys);
    for (const headless::KeySpan& span : impl.schedule) {
        if (frame < span.first || frame > span.last) continue;
        for (uint16_t code : span.scanCodes)
            if (code < 256) impl.keys[code] = KeyHeld;
    }
}

uint8_t InputDevice::keyState(uint16_t scanCode) const { return scanCode < 256 ? impl_->keys[scanCode] : 0; }

namespace headless {

void setKeySchedule(InputDevice& input, std::vector<KeySpan> schedule) { input.impl().schedule = std::move(schedule); }

int refreshCount(const InputDevice& input) { return input.impl().refreshes; }

void failKeyboardReads(InputDevice& input, int count, int acquireFailures) {
    input.impl().readFailures = std::max(0, count);
    input.impl().acquireFailures = std::max(0, acquireFailures);
}

}  // namespace headless
