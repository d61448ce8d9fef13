// tools/datagen/palette.h -- the game's one shared palette: sixteen ramps of sixteen shades.
#pragma once

#include <array>
#include <cstdint>

namespace datagen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Index = ramp * 16 + shade, shade 0 darkest. Index 0 (grey ramp, shade 0) is black: the transparent
// colour of every sheet and of the map's foreground; no other entry is black or near it, so nothing
// folds into it on 8- or 16-bit displays.
enum Ramp : int {
    Grey = 0,
    Skin,
    Hair,
    Cloth,     // red
    Blue,
    Grass,
    Leaf,
    Earth,
    Stone,
    Water,
    Fire,
    Gold,
    Smoke,
    Violet,
    Wood,
    Energy,
    RampCount
};

constexpr uint8_t Transparent = 0;

inline uint8_t shade(Ramp ramp, int level) {
    if (level < 0) level = 0;
    if (level > 15) level = 15;
    if (ramp == Grey && level == 0) level = 1;  // never the transparent index by accident
    return static_cast<uint8_t>(ramp * 16 + level);
}

const std::array<Rgb, 256>& gamePalette();

}  // namespace datagen
