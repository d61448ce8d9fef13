// tools/datagen/hero.cpp -- the hero: a caped figure with a blaster, modelled once and turned eight ways.
#include "tools/datagen/fixed_math.h"
#include "tools/datagen/sculpt.h"
#include "tools/datagen/sprites.h"

namespace datagen {

namespace {

constexpr int Frame = 48;
// Ground point of the figure inside its frame: the middle of the bottom row of cells.
constexpr int GroundX = 24;
constexpr int GroundY = 41;

struct Pose {
    int swing;  // -16..16: +16 left leg fully forward
    int bob;    // body height change, 1/16 px
    int lift;   // how far the trailing foot is lifted, 1/16 px
};

// Contact (left leg ahead), passing (also the standing pose), contact (right leg ahead), passing.
constexpr Pose Poses[4] = {{16, -16, 0}, {0, 0, 0}, {-16, -16, 0}, {0, 0, 40}};

// Body-local point (right, forward, up) in pixels times 16, turned to face d.
Vec3 at(int d, int right, int forward, int up) { return facing(d, right, forward, up); }

void buildFigure(Sculpture& s, int d, const Pose& pose) {
    const int stride = 5 * Sub * pose.swing / 16;  // how far a foot moves ahead of the hip
    const int body = pose.bob;

    // Legs and boots. Left is -x in body space.
    for (int side = -1; side <= 1; side += 2) {
        const int ahead = side < 0 ? stride : -stride;
        const int lift = (side < 0 && pose.lift) ? pose.lift : 0;
        const int hipR = side * 55, footR = side * 64;
        s.capsule(at(d, hipR, 0, 20 * Sub + body), at(d, footR, ahead, 5 * Sub + lift), 52, 44, Hair, -1);
        s.ball(at(d, footR, ahead, 3 * Sub + lift), 46, Wood, -2);
        s.ball(at(d, footR, ahead + 40, 2 * Sub + 8 + lift), 40, Wood, -2);
    }

    // Cape hanging behind the shoulders, swaying against the stride.
    const int sway = -2 * Sub - (pose.swing < 0 ? -pose.swing : pose.swing) * 8 / 16;
    s.capsule(at(d, -60, -70, 33 * Sub + body), at(d, -78, -90 + sway, 13 * Sub + body), 60, 56, Cloth, -1);
    s.capsule(at(d, 60, -70, 33 * Sub + body), at(d, 78, -90 + sway, 13 * Sub + body), 60, 56, Cloth, -1);
    s.capsule(at(d, 0, -80, 33 * Sub + body), at(d, 0, -100 + sway, 12 * Sub + body), 64, 60, Cloth, -1);

    // Torso: a tunic over a broad chest, a gold belt.
    s.capsule(at(d, -40, 0, 22 * Sub + body), at(d, -48, 0, 32 * Sub + body), 104, 112, Blue);
    s.capsule(at(d, 40, 0, 22 * Sub + body), at(d, 48, 0, 32 * Sub + body), 104, 112, Blue);
    s.capsule(at(d, -46, 4, 23 * Sub + body), at(d, 46, 4, 23 * Sub + body), 100, 100, Gold, -1);

    // Shoulder guards.
    s.ball(at(d, -128, 0, 32 * Sub + body), 60, Stone, 1);
    s.ball(at(d, 128, 0, 32 * Sub + body), 60, Stone, 1);

    // Left arm swings against the left leg; the right hand holds the blaster forward.
    const int armSwing = -6 * Sub * pose.swing / 16;
    s.capsule(at(d, -136, 0, 31 * Sub + body), at(d, -150, armSwing, 22 * Sub + body), 44, 40, Blue, -1);
    s.ball(at(d, -150, armSwing, 21 * Sub + body), 42, Skin);
    s.capsule(at(d, 136, 0, 31 * Sub + body), at(d, 136, 60, 25 * Sub + body), 44, 40, Blue, -1);
    s.ball(at(d, 130, 90, 25 * Sub + body), 40, Skin);
    s.capsule(at(d, 130, 96, 26 * Sub + body), at(d, 130, 190, 27 * Sub + body), 26, 22, Stone, -1);
    s.ball(at(d, 130, 196, 27 * Sub + body), 18, Energy, 3);

    // Head: face, hair over the back and top, eyes toward the front.
    s.capsule(at(d, 0, 0, 33 * Sub + body), at(d, 0, 2, 37 * Sub + body), 44, 44, Skin, -2);  // neck
    s.ball(at(d, 0, 8, 40 * Sub + body), 100, Skin);
    s.ball(at(d, 0, -26, 42 * Sub + body), 98, Hair, -1);
    s.ball(at(d, 0, -10, 43 * Sub + 8 + body), 80, Hair, 0);
    s.ball(at(d, 0, 60, 38 * Sub + body), 20, Skin, 1);  // nose
    for (int side = -1; side <= 1; side += 2) {
        Ball eye{at(d, side * 36, 96, 41 * Sub + body), 16, Grey, 0, 1};
        s.balls.push_back(eye);
    }
}

// A dithered oval shadow on the ground under the feet, behind everything drawn.
void dropShadow(Image& frame) {
    const uint8_t dark = shade(Leaf, 1);
    for (int y = -3; y <= 3; ++y)
        for (int x = -12; x <= 12; ++x) {
            if (x * x * 12 + y * y * 144 > 144 * 12) continue;
            const int px = GroundX + x, py = GroundY + y;
            if (((px + py) & 1) == 0 && frame.at(px, py) == Transparent) frame.set(px, py, dark);
        }
}

Image heroFrame(int direction, int phase) {
    Image frame(Frame, Frame);
    Sculpture figure;
    figure.scale = 246;
    buildFigure(figure, direction, Poses[phase]);
    figure.render(frame, GroundX, GroundY);
    frame.outline(shade(Grey, 1));
    dropShadow(frame);
    return frame;
}

}  // namespace

Image makeHeroSheet() {
    Image sheet(Frame * SheetColumns, Frame * WalkFrames / SheetColumns);
    for (int phase = 0; phase < 4; ++phase)
        for (int d = 0; d < 8; ++d) sheet.paste(heroFrame(d, phase), d * Frame, phase * Frame);
    return sheet;
}

}  // namespace datagen
