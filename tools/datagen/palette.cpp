// tools/datagen/palette.cpp -- the shared palette, built from three key colours per ramp.
#include "tools/datagen/palette.h"

namespace datagen {

namespace {

struct RampKeys {
    Rgb dark, mid, light;
};

// Dark, middle and light key of each ramp, in the order of the Ramp enum. The darkest keys stay
// above (24, 24, 24) in their brightest channel so a 5-6-5 display never turns them transparent.
constexpr RampKeys Keys[RampCount] = {
    {{26, 24, 32}, {120, 118, 128}, {252, 252, 255}},   // Grey
    {{92, 48, 34}, {214, 150, 108}, {255, 230, 204}},   // Skin
    {{44, 26, 18}, {124, 74, 38}, {220, 170, 104}},     // Hair
    {{60, 12, 18}, {188, 40, 44}, {255, 166, 140}},     // Cloth
    {{12, 16, 70}, {40, 96, 228}, {204, 232, 255}},     // Blue
    {{24, 48, 18}, {86, 148, 48}, {206, 236, 124}},     // Grass
    {{14, 40, 26}, {42, 108, 54}, {156, 214, 112}},     // Leaf
    {{58, 38, 24}, {156, 118, 74}, {238, 214, 166}},    // Earth
    {{34, 36, 46}, {114, 118, 130}, {224, 226, 234}},   // Stone
    {{14, 34, 84}, {36, 112, 178}, {196, 244, 255}},    // Water
    {{100, 24, 8}, {244, 124, 22}, {255, 252, 210}},    // Fire
    {{66, 44, 10}, {206, 164, 40}, {255, 246, 174}},    // Gold
    {{40, 36, 34}, {112, 104, 98}, {206, 200, 194}},    // Smoke
    {{44, 18, 58}, {146, 56, 168}, {244, 188, 255}},    // Violet
    {{50, 30, 16}, {136, 88, 46}, {224, 176, 116}},     // Wood
    {{12, 56, 80}, {40, 204, 236}, {244, 255, 255}},    // Energy
};

uint8_t mix(uint8_t a, uint8_t b, int num, int den) { return static_cast<uint8_t>(a + (b - a) * num / den); }

std::array<Rgb, 256> build() {
    std::array<Rgb, 256> palette{};
    for (int ramp = 0; ramp < RampCount; ++ramp) {
        const RampKeys& k = Keys[ramp];
        for (int level = 0; level < 16; ++level) {
            Rgb c;
            if (level <= 7) {
                c = {mix(k.dark.r, k.mid.r, level, 7), mix(k.dark.g, k.mid.g, level, 7),
                     mix(k.dark.b, k.mid.b, level, 7)};
            } else {
                c = {mix(k.mid.r, k.light.r, level - 7, 8), mix(k.mid.g, k.light.g, level - 7, 8),
                     mix(k.mid.b, k.light.b, level - 7, 8)};
            }
            palette[ramp * 16 + level] = c;
        }
    }
    palette[0] = {0, 0, 0};
    return palette;
}

}  // namespace

const std::array<Rgb, 256>& gamePalette() {
    static const std::array<Rgb, 256> palette = build();
    return palette;
}

}  // namespace datagen
