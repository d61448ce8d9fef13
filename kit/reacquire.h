// kit/reacquire.h -- the DirectInput rule for a device that was lost: how often Acquire is tried, and
// what a failed keyboard read leaves. The Windows kit runs it on its devices and the headless kit on
// the failures a test schedules, so both keep one rule.
#pragma once

#include <cstdint>
#include <cstring>

namespace kit {

// One Acquire, then up to 50 retries.
constexpr int AcquireAttempts = 51;

// Calls acquire() until it answers true, AcquireAttempts times at most; true when one did.
template <typename Acquire>
bool acquireWithRetries(Acquire&& acquire) {
    for (int attempt = 0; attempt < AcquireAttempts; ++attempt) {
        if (acquire()) return true;
    }
    return false;
}

// After a failed read of the keyboard's state: once the device is acquired again, every key reads
// released for this frame (focus was lost, a key let go meanwhile must not stay held); a device that
// stays lost keeps the last state read.
template <typename Acquire>
void recoverKeyboard(uint8_t (&keys)[256], Acquire&& acquire) {
    if (acquireWithRetries(acquire)) std::memset(keys, 0, sizeof keys);
}

}  // namespace kit
