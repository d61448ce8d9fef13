// tools/datagen/sculpt.h -- small 3D figures made of lit spheres, drawn into indexed pictures.
//
// The hero, the trees and the bolts are modelled as balls and capsules in a world where x points
// right, y north and z up; the camera looks north and down at the game's angle, so every facing of
// a figure is the same model turned.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datagen/image.h"
#include "tools/datagen/palette.h"

namespace datagen {

// World positions and sizes in 1/16 pixel.
constexpr int Sub = 16;

struct Vec3 {
    int32_t x = 0, y = 0, z = 0;
};

struct Ball {
    Vec3 center;
    int32_t radius = 0;
    Ramp ramp = Grey;
    int bias = 0;      // added to the lit shade level
    int flat = 0;      // nonzero: no lighting, this fixed shade level
};

class Sculpture {
public:
    void ball(Vec3 center, int32_t radius, Ramp ramp, int bias = 0);
    // A capsule as a row of balls every half pixel, the radius going from r0 to r1.
    void capsule(Vec3 a, Vec3 b, int32_t r0, int32_t r1, Ramp ramp, int bias = 0);
    void glow(Vec3 center, int32_t radius, Ramp ramp, int level);

    // Draws every ball, nearest surface wins, into `image` with the model origin at pixel
    // (originX, originY). Shading: five bands of the ball's ramp, lit from the upper left.
    void render(Image& image, int originX, int originY) const;

    std::vector<Ball> balls;
    int scale = 256;  // the whole model is drawn at scale / 256
};

// Turns a body-local offset (right, forward, up) to face a direction 0..7 (0 north, clockwise).
Vec3 facing(int direction, int32_t right, int32_t forward, int32_t up);

}  // namespace datagen
