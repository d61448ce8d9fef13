// fuzz/wav_sample_fuzz.cpp -- any bytes as a WAV file into a sample of several buffers, then a
// schedule of shots, passing time, lost buffers and failing plays through the buffer choice.
//
// Input: byte 0 the buffer count (1 to 8), bytes 1 to 7 the schedule, the WAV file from byte 8.
#include <cstddef>
#include <cstdint>

#include "kit/sound.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/headless/sound_testing.h"

namespace {

constexpr size_t ControlBytes = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < ControlBytes) return 0;
    static SoundSystem* system = [] {
        auto* made = new SoundSystem;
        made->create(nullptr);
        return made;
    }();
    headless::clearRecords();
    SoundSample sample;
    const int bufferCount = 1 + data[0] % 8;
    if (sample.loadFromMemory(*system, data + ControlBytes, size - ControlBytes, bufferCount) == 0) return 0;
    // Each schedule byte: the low two bits pick what happens, the rest how much.
    for (size_t i = 1; i < ControlBytes; ++i) {
        const int amount = data[i] >> 2;
        switch (data[i] & 3) {
        case 0:
            for (int shot = 0; shot <= amount % 9; ++shot) sample.play(0, 0);
            break;
        case 1: headless::advanceAudio(*system, amount * 7); break;
        case 2: headless::loseSoundBuffers(*system, amount % 3); break;
        default: headless::failSoundPlays(*system, amount % 3); break;
        }
        sample.play(amount * 313 - 10000, 0);
    }
    if (sample.currentIndex() < 0 || sample.currentIndex() >= sample.bufferCount()) __builtin_trap();
    // The device outlives the runs: no failure left waiting for the next one.
    headless::failSoundPlays(*system, 0);
    headless::loseSoundBuffers(*system, 0);
    return 0;
}
