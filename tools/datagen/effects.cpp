// tools/datagen/effects.cpp -- the blaster bolt (eight headings, four flicker phases) and the explosion.
#include "tools/datagen/fixed_math.h"
#include "tools/datagen/sculpt.h"
#include "tools/datagen/sprites.h"

namespace datagen {

namespace {

// Unit heading of each direction on screen (x right, y down), scaled by 256.
constexpr int HeadX[8] = {0, 181, 256, 181, 0, -181, -256, -181};
constexpr int HeadY[8] = {-256, -181, 0, 181, 256, 181, 0, -181};

Image boltFrame(int direction, int phase) {
    constexpr int Size = 16;
    Image frame(Size, Size);
    // Flicker: the glow breathes and the tail grows and shrinks over the four phases.
    static const int GlowGrow[4] = {0, 10, -6, 14};   // 1/16 px
    static const int TailLength[4] = {62, 74, 56, 80};
    const int hx = HeadX[direction], hy = HeadY[direction];
    const int headAhead = 34;  // 1/16 px ahead of the centre
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            // Pixel centre relative to the frame centre, 1/16 px.
            const int px = x * Sub + Sub / 2 - Size * Sub / 2;
            const int py = y * Sub + Sub / 2 - Size * Sub / 2;
            const int along = (px * hx + py * hy) / 256;   // toward the head
            const int across = (-px * hy + py * hx) / 256;
            // Distance to the bolt's axis segment, which tapers toward the tail.
            int a = along;
            if (a > headAhead) a = headAhead;
            if (a < headAhead - TailLength[phase]) a = headAhead - TailLength[phase];
            const int64_t ex = along - a, ey = across;
            const int dist = static_cast<int>(isqrt(ex * ex + ey * ey));
            const int taper = (a - (headAhead - TailLength[phase])) * 256 / TailLength[phase];  // 0 tail..256 head
            const int core = 10 + taper * 14 / 256;
            const int glow = core + 30 + GlowGrow[phase] + taper * 8 / 256;
            uint8_t c = Transparent;
            if (dist <= core) c = shade(Energy, 15);
            else if (dist <= core + 12) c = shade(Energy, 12);
            else if (dist <= glow - 14) c = shade(Energy, 9);
            else if (dist <= glow) c = shade(Blue, 9);
            frame.set(x, y, c);
        }
    // Sparks thrown off the tail, different in each phase.
    Rng sparks(static_cast<uint32_t>(direction * 4 + phase + 1));
    for (int i = 0; i < 3; ++i) {
        const int back = 20 + sparks.below(50);
        const int side = sparks.range(-50, 50);
        const int sx = (Size * Sub / 2 + (-back * hx + side * -hy) / 256) / Sub;
        const int sy = (Size * Sub / 2 + (-back * hy + side * hx) / 256) / Sub;
        if (frame.at(sx, sy) == Transparent) frame.set(sx, sy, shade(Energy, 13 - i * 2));
    }
    return frame;
}

constexpr int Blast = 32;

// The fireball at radius r (1/16 px): white-hot core, orange body, red ragged rim.
void fireball(Image& frame, int radius, int heat, int holes, uint32_t seed) {
    for (int y = 0; y < Blast; ++y)
        for (int x = 0; x < Blast; ++x) {
            const int px = x * Sub + Sub / 2 - Blast * Sub / 2;
            const int py = y * Sub + Sub / 2 - Blast * Sub / 2;
            const int dist = static_cast<int>(isqrt(int64_t(px) * px + int64_t(py) * py));
            // Ragged edge: the radius wanders by value noise.
            const int wobble = (valueNoise(x * 4, y * 4, 24, seed) - 128) * radius / 700;
            const int edge = radius + wobble;
            if (dist >= edge) continue;
            if (holes && valueNoise(x * 5, y * 5, 18, seed + 7) < holes * dist / edge) continue;
            const int depth = (edge - dist) * 256 / edge;  // 0 at the rim, 256 at the centre
            const int t = depth * heat / 256;
            uint8_t c;
            if (t > 200) c = shade(Fire, 15);
            else if (t > 160) c = shade(Fire, 13);
            else if (t > 120) c = shade(Fire, 11);
            else if (t > 80) c = shade(Fire, 8);
            else if (t > 45) c = shade(Fire, 5);
            else c = shade(Cloth, 5);
            frame.set(x, y, c);
        }
}

void smokePuffs(Image& frame, int count, int spread, int size, Ramp ramp, uint32_t seed) {
    Sculpture puffs;
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const int angle = rng.below(AngleSteps);
        const int r = rng.below(spread);
        const int x = r * icos(angle) / TrigOne;
        const int z = r * isin(angle) / TrigOne;
        puffs.ball(Vec3{x, 0, z * 256 / 196}, size + rng.below(size / 2), ramp, 1);
    }
    Image layer(Blast, Blast);
    puffs.render(layer, Blast / 2, Blast / 2);
    frame.paste(layer, 0, 0);
}

Image explosionFrame(int n) {
    Image frame(Blast, Blast);
    switch (n) {
        case 0: {  // the flash: a hot star
            for (int d = 0; d < 8; ++d) {
                const int length = (d & 1) ? 7 : 11;
                for (int i = 0; i <= length; ++i) {
                    const int x = 16 + HeadX[d] * i / 256, y = 16 + HeadY[d] * i / 256;
                    frame.set(x, y, shade(Fire, i < length / 2 ? 15 : 12));
                }
            }
            fireball(frame, 5 * Sub, 256, 0, 11);
            break;
        }
        case 1:
            fireball(frame, 9 * Sub, 300, 0, 12);
            break;
        case 2:
            smokePuffs(frame, 6, 9 * Sub, 4 * Sub, Smoke, 5);
            fireball(frame, 13 * Sub, 240, 0, 13);
            break;
        case 3:
            smokePuffs(frame, 9, 9 * Sub, 4 * Sub, Smoke, 6);
            fireball(frame, 12 * Sub, 170, 150, 14);
            break;
        default: {
            smokePuffs(frame, 10, 9 * Sub, 3 * Sub + 8, Smoke, 7);
            // A few embers still glowing in the smoke.
            Rng embers(99);
            for (int i = 0; i < 7; ++i) {
                const int x = embers.range(7, 24), y = embers.range(7, 24);
                if (frame.at(x, y) != Transparent) frame.set(x, y, shade(Fire, 9 + embers.below(5)));
            }
            // Thin out the smoke's rim with a dither so it looks like it is clearing.
            for (int y = 0; y < Blast; ++y)
                for (int x = 0; x < Blast; ++x) {
                    const int dx = x - 16, dy = y - 16;
                    if (dx * dx + dy * dy > 110 && ((x + y) & 1)) frame.set(x, y, Transparent);
                }
            break;
        }
    }
    return frame;
}

}  // namespace

Image makeBulletSheet() {
    Image sheet(16 * SheetColumns, 16 * WalkFrames / SheetColumns);
    for (int phase = 0; phase < 4; ++phase)
        for (int d = 0; d < 8; ++d) sheet.paste(boltFrame(d, phase), d * 16, phase * 16);
    return sheet;
}

Image makeExplosionSheet() {
    Image sheet(Blast * ExplosionFrames, Blast);
    for (int n = 0; n < ExplosionFrames; ++n) sheet.paste(explosionFrame(n), n * Blast, 0);
    return sheet;
}

}  // namespace datagen
