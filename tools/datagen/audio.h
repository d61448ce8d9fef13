// tools/datagen/audio.h -- the firing sound and the tune.
#pragma once

#include "tools/datagen/bytes.h"

namespace datagen {

// The blaster shot: 16-bit mono PCM at 22050 Hz, the canonical 44-byte header, faded in and out.
Bytes makeBlasterWav();

// The tune: a format 1 Standard MIDI File, tempo track plus melody, harmony, arpeggio, bass and
// drums (channel 10), played once; it ends on a held chord.
Bytes makeMusicMidi();

}  // namespace datagen
