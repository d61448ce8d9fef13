// tools/datagen/blaster.cpp -- a laser shot: two detuned falling tones with a bite of noise.
#include "tools/datagen/audio.h"
#include "tools/datagen/fixed_math.h"

namespace datagen {

namespace {

constexpr uint32_t Rate = 22050;
constexpr int Samples = Rate * 3 / 10;  // 0.3 seconds
constexpr int FadeIn = Rate * 4 / 1000;
constexpr int FadeOut = Rate * 40 / 1000;

// Phase increment per sample for a frequency in 1/65536 Hz, on a 32-bit phase.
uint32_t step(uint64_t frequencyQ16) { return static_cast<uint32_t>((frequencyQ16 << 16) / Rate); }

int32_t wave(uint32_t phase) { return isin(static_cast<int32_t>(phase >> 20)); }  // -16384..16384

}  // namespace

Bytes makeBlasterWav() {
    Bytes pcm;
    uint64_t freqA = uint64_t(2600) << 16, freqB = uint64_t(2690) << 16;
    uint32_t phaseA = 0, phaseB = 0, phaseWobble = 0;
    Rng noise(0x5EED);
    for (int i = 0; i < Samples; ++i) {
        // Falling pitch: each sample a little lower, about twenty-fold over the shot.
        freqA -= freqA * 45 / 100000;
        freqB -= freqB * 47 / 100000;
        phaseWobble += step(uint64_t(38) << 16);
        // A fast vibrato gives the zap its buzz.
        const int32_t wobble = wave(phaseWobble);
        phaseA += step(freqA) + static_cast<uint32_t>(int64_t(step(freqA)) * wobble / 16384 / 8);
        phaseB += step(freqB);
        int32_t a = wave(phaseA);
        // Soft clip of the first voice toward a square for the hard edge of a blaster.
        a = a * 3 / 2;
        if (a > 12000) a = 12000 + (a - 12000) / 4;
        if (a < -12000) a = -12000 + (a + 12000) / 4;
        const int32_t b = wave(phaseB);
        int32_t mixed = a * 5 / 8 + b * 3 / 8;
        // Noise in the first 40 ms, fading.
        const int noiseSpan = Rate * 40 / 1000;
        if (i < noiseSpan) mixed += (noise.next() - 16384) * (noiseSpan - i) / noiseSpan / 3;
        // Envelope in 1/4096: a short rise, a falling body, a fade to exactly zero at the end.
        int64_t env = 4096 - int64_t(3000) * i / Samples;
        if (i < FadeIn) env = env * i / FadeIn;
        if (i >= Samples - FadeOut) env = env * (Samples - 1 - i) / (FadeOut - 1);
        int64_t sample = int64_t(mixed) * env / 4096 * 3 / 2;
        if (sample > 32767) sample = 32767;
        if (sample < -32768) sample = -32768;
        put16(pcm, static_cast<uint32_t>(static_cast<int32_t>(sample)) & 0xFFFF);
    }

    Bytes out;
    putText(out, "RIFF");
    put32(out, 36 + static_cast<uint32_t>(pcm.size()));
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, Rate);
    put32(out, Rate * 2);
    put16(out, 2);
    put16(out, 16);
    putText(out, "data");
    put32(out, static_cast<uint32_t>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

}  // namespace datagen
