// kit/soft/headless/sound_testing.h -- extra controls of the headless sound device for the kit's own
// tests: lost buffers and failing device calls.
#pragma once

#include <cstdint>
#include <vector>

class SoundSystem;

namespace headless {

// Every buffer of the system reports itself lost until restored, and its samples are gone (a restore
// brings back zeroed memory); `restoreFailures` restores fail first.
void loseSoundBuffers(SoundSystem& system, int restoreFailures = 0);
// The next `count` Play calls on the system's buffers fail.
void failSoundPlays(SoundSystem& system, int count);
// The samples in the memory of the buffer started last (empty before the first start).
std::vector<uint8_t> lastStartedSamples(const SoundSystem& system);
// Buffers currently made on the system's device (originals and duplicates).
int soundBufferCount(const SoundSystem& system);
// The number of buffers of the system that are playing now.
int soundsPlaying(const SoundSystem& system);

}  // namespace headless
