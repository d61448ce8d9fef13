// tools/datagen/sculpt.cpp -- z-buffered sphere rendering with banded light, all in integers.
#include "tools/datagen/sculpt.h"

#include <climits>

#include "tools/datagen/fixed_math.h"

namespace datagen {

namespace {

// Camera elevation about 40 degrees: sin and cos scaled by 256.
constexpr int32_t SinE = 165;
constexpr int32_t CosE = 196;

// Light direction in view space (right, down, toward the viewer), scaled by 256, length about 256.
constexpr int32_t LightX = -110;
constexpr int32_t LightY = -140;
constexpr int32_t LightZ = 180;

}  // namespace

void Sculpture::ball(Vec3 center, int32_t radius, Ramp ramp, int bias) {
    balls.push_back(Ball{center, radius, ramp, bias, 0});
}

// A level other than 0 makes render skip the lighting and use that one shade for the whole disc; 0
// would be lit like a ball.
void Sculpture::glow(Vec3 center, int32_t radius, Ramp ramp, int level) {
    balls.push_back(Ball{center, radius, ramp, 0, level});
}

void Sculpture::capsule(Vec3 a, Vec3 b, int32_t r0, int32_t r1, Ramp ramp, int bias) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const int64_t length = isqrt(dx * dx + dy * dy + dz * dz);
    // Steps stay shorter than Sub / 2 so the spheres merge into a rod: a length of 3 * Sub gives 7
    // steps and 8 spheres. The added 1 keeps the divisions below valid when a and b coincide.
    const int steps = static_cast<int>(length / (Sub / 2)) + 1;
    for (int i = 0; i <= steps; ++i) {
        Vec3 c{static_cast<int32_t>(a.x + dx * i / steps), static_cast<int32_t>(a.y + dy * i / steps),
               static_cast<int32_t>(a.z + dz * i / steps)};
        ball(c, r0 + (r1 - r0) * i / steps, ramp, bias);
    }
}

Vec3 facing(int direction, int32_t right, int32_t forward, int32_t up) {
    // cos and sin of 45-degree steps, scaled by 256.
    static const int32_t Cos[8] = {256, 181, 0, -181, -256, -181, 0, 181};
    static const int32_t Sin[8] = {0, 181, 256, 181, 0, -181, -256, -181};
    // The mask wraps the direction, so -1 becomes 7. Direction 0 sends forward along +y, away from
    // the viewer; 2 sends it along +x, to the right.
    const int d = direction & 7;
    return Vec3{(right * Cos[d] + forward * Sin[d]) / 256, (forward * Cos[d] - right * Sin[d]) / 256, up};
}

void Sculpture::render(Image& image, int originX, int originY) const {
    // Holds the nearest surface per pixel for this call only; the lowest start value lets the
    // first sphere win.
    std::vector<int32_t> depth(size_t(image.width) * image.height, INT32_MIN);
    for (const Ball& b : balls) {
        // Screen position in 1/16 pixel and the depth toward the viewer.
        const int32_t cx = b.center.x * scale / 256, cy = b.center.y * scale / 256, cz = b.center.z * scale / 256;
        const int32_t sx = cx;
        // Both y and z lift a point up the picture, whose rows grow downward. In sz, y moves it
        // away and z brings it nearer.
        const int32_t sy = -(cy * SinE + cz * CosE) / 256;
        const int32_t sz = (-cy * CosE + cz * SinE) / 256;
        const int32_t r = b.radius * scale / 256;
        const int x0 = originX + (sx - r) / Sub - 1, x1 = originX + (sx + r) / Sub + 1;
        const int y0 = originY + (sy - r) / Sub - 1, y1 = originY + (sy + r) / Sub + 1;
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                if (!image.contains(px, py)) continue;
                const int32_t dx = (px - originX) * Sub + Sub / 2 - sx;
                const int32_t dy = (py - originY) * Sub + Sub / 2 - sy;
                const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
                // A radius of 0 always stops here, before the division by r.
                if (d2 >= int64_t(r) * r) continue;
                // The vector (dx, dy, dz) from centre to surface has a length of about r, so
                // dividing by r below turns it into the normal.
                const int32_t dz = static_cast<int32_t>(isqrt(int64_t(r) * r - d2));
                const int32_t z = sz + dz;
                int32_t& slot = depth[size_t(py) * image.width + px];
                // On equal depth the sphere added first keeps the pixel.
                if (z <= slot) continue;
                slot = z;
                int level;
                if (b.flat) {
                    level = b.flat;
                } else {
                    // n . light in -256..256, then five bands.
                    const int32_t lit = (dx * LightX + dy * LightY + dz * LightZ) / r;
                    int band;
                    if (lit > 200) band = 4;
                    else if (lit > 110) band = 3;
                    else if (lit > 20) band = 2;
                    else if (lit > -80) band = 1;
                    else band = 0;
                    static const int BandLevel[5] = {3, 5, 7, 9, 12};
                    // At the middle of a sphere dx and dy are 0 and dz is r, so lit is 180, giving
                    // band 3 and level 9 before the bias. The shade function clamps the sum to
                    // 0..15.
                    level = BandLevel[band] + b.bias;
                }
                image.set(px, py, shade(b.ramp, level));
            }
        }
    }
}

}  // namespace datagen
