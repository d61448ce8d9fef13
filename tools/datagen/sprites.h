// tools/datagen/sprites.h -- the three sprite sheets: the hero (also the wanderers), bolts, explosion.
#pragma once

#include "tools/datagen/image.h"

namespace datagen {

// Frame n of a walking sheet is walking phase n / 8 (0..3) facing direction n % 8 (0 north,
// clockwise); phase 1 is also the standing pose. Frames 32..39 stay empty. Eight frames a row.
constexpr int SheetColumns = 8;
constexpr int WalkFrames = 40;
constexpr int ExplosionFrames = 5;

Image makeHeroSheet();       // 48 x 48 frames, 384 x 240
Image makeBulletSheet();     // 16 x 16 frames, 128 x 80
Image makeExplosionSheet();  // five 32 x 32 frames, 160 x 32

}  // namespace datagen
