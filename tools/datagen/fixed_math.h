// tools/datagen/fixed_math.h -- integer maths for the generator, so every build makes the same bytes.
#pragma once

#include <cstdint>

namespace datagen {

// Square root rounded down, for any non-negative 64-bit value.
inline int64_t isqrt(int64_t value) {
    if (value <= 0) return 0;
    int64_t root = 0;
    int64_t bit = int64_t(1) << 62;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// Angles count 4096 steps to the turn; results are scaled by 1 << 14 (16384 = 1.0).
constexpr int AngleSteps = 4096;
constexpr int TrigOne = 1 << 14;

// Sine by a Taylor series on the first quarter, evaluated in 64-bit fixed point.
inline int32_t isin(int32_t angle) {
    angle &= AngleSteps - 1;
    int sign = 1;
    if (angle >= AngleSteps / 2) {
        angle -= AngleSteps / 2;
        sign = -1;
    }
    if (angle > AngleSteps / 4) angle = AngleSteps / 2 - angle;
    // x in Q30 radians: angle * (pi / 2) / 1024.
    const int64_t halfPiQ30 = 1686629713;  // pi / 2 * 2^30
    const int64_t x = halfPiQ30 * angle / (AngleSteps / 4);
    const int64_t x2 = (x * x) >> 30;
    // sin x = x (1 - x^2/6 (1 - x^2/20 (1 - x^2/42 (1 - x^2/72))))
    int64_t term = (int64_t(1) << 30) - x2 / 72;
    term = (int64_t(1) << 30) - ((x2 * term) >> 30) / 42;
    term = (int64_t(1) << 30) - ((x2 * term) >> 30) / 20;
    term = (int64_t(1) << 30) - ((x2 * term) >> 30) / 6;
    const int64_t result = (x * term) >> 30;  // Q30
    return sign * static_cast<int32_t>((result + (1 << 15)) >> 16);
}

inline int32_t icos(int32_t angle) { return isin(angle + AngleSteps / 4); }

// A small seeded generator (the game's own recurrence), for scattering art deterministically.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed) {}
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    int below(int limit) { return limit <= 0 ? 0 : next() % limit; }
    int range(int low, int high) { return low + below(high - low + 1); }

private:
    uint32_t state_;
};

// A hash of a position, for noise that does not depend on drawing order.
inline uint32_t hash2(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// Smooth value noise in 0..255 over cells of `scale` pixels.
inline int valueNoise(int32_t x, int32_t y, int scale, uint32_t seed) {
    const int32_t cx = x >= 0 ? x / scale : (x - scale + 1) / scale;
    const int32_t cy = y >= 0 ? y / scale : (y - scale + 1) / scale;
    const int32_t fx = x - cx * scale;
    const int32_t fy = y - cy * scale;
    auto corner = [&](int32_t a, int32_t b) { return static_cast<int>(hash2(a, b, seed) & 255); };
    // Smoothstep weights in 0..256.
    auto smooth = [&](int32_t f) {
        const int64_t t = int64_t(f) * 256 / scale;
        return static_cast<int>((t * t * (768 - 2 * t)) >> 16);
    };
    const int wx = smooth(fx);
    const int wy = smooth(fy);
    const int top = corner(cx, cy) * (256 - wx) + corner(cx + 1, cy) * wx;
    const int bottom = corner(cx, cy + 1) * (256 - wx) + corner(cx + 1, cy + 1) * wx;
    return (top * (256 - wy) + bottom * wy) >> 16;
}

}  // namespace datagen
