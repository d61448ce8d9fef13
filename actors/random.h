// actors/random.h -- the game's random generator: one per game, handed to whoever draws from it.
#pragma once

#include <cstdint>

// The classic linear congruential generator. Placement and the wanderers draw from one instance in
// a fixed order, so a run is the same on every machine and build.
class Random {
public:
    // Each draw: state = state * 214013 + 2531011 (mod 2^32), result (state >> 16) & 0x7FFF.
    int32_t next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
    }
    void seed(uint32_t value) { state_ = value; }
    uint32_t state() const { return state_; }

private:
    uint32_t state_ = 1;  // before any seeding
};
