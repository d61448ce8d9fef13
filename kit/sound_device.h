// kit/sound_device.h -- the narrow sound and music layer each back end provides (DirectSound and
// MCI, SDL_mixer, or the headless recorder). Called only by kit/sound.cpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kit/types.h"

namespace sounddev {

struct Device;
struct Buffer;

struct WaveFormat {
    int channels = 1;  // 1 or 2
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// DirectSound's limits, kept by the back ends that stand in for it, so that what Windows refuses is
// refused there too.
constexpr uint32_t MinSampleRate = 100;     // DSBFREQUENCY_MIN
constexpr uint32_t MaxSampleRate = 200000;  // DSBFREQUENCY_MAX
constexpr int PanLeft = -10000;             // DSBPAN_LEFT
constexpr int PanRight = 10000;             // DSBPAN_RIGHT
constexpr int PlayLooping = 1;              // DSBPLAY_LOOPING

// The bytes of one frame of PCM that DirectSound takes (8 or 16 bits, one or two channels, a block of
// one frame, a rate within its limits); 0 for any other format.
inline uint32_t pcmFrameBytes(const WaveFormat& format) {
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return 0;
    if (format.channels != 1 && format.channels != 2) return 0;
    const uint32_t frameBytes = static_cast<uint32_t>(format.channels) * format.bitsPerSample / 8;
    if (format.blockAlign != frameBytes) return 0;
    if (format.sampleRate < MinSampleRate || format.sampleRate > MaxSampleRate) return 0;
    return frameBytes;
}

// DirectSound's pan attenuates the far side by |pan| / 100 decibels: that side's gain, 0 to 1.
inline double farSideGain(int pan) { return std::pow(10.0, -std::abs(pan) / 2000.0); }

// The default device for the window; null on failure, after the platform has reported it.
Device* openDevice(WindowHandle window);
void closeDevice(Device* device);

// A static buffer holding a copy of the PCM data; null on failure.
Buffer* createBuffer(Device* device, const WaveFormat& format, const uint8_t* data, uint32_t size);
// A second buffer sharing the first one's data; null on failure.
Buffer* duplicateBuffer(Device* device, Buffer* original);
void destroyBuffer(Buffer* buffer);

bool isPlaying(Buffer* buffer);
void stop(Buffer* buffer);
void rewind(Buffer* buffer);  // back to position 0
bool isLost(Buffer* buffer);
// Brings a lost buffer's memory back; its samples are not (see refill).
bool restore(Buffer* buffer);
// Writes the sample data into the buffer again after a restore, from its start; the sample keeps
// its data for this. False when the buffer cannot be written.
bool refill(Buffer* buffer, const uint8_t* data, uint32_t size);
bool setPan(Buffer* buffer, int pan);
bool setFrequency(Buffer* buffer, uint32_t rate);  // 0: the buffer's own rate
bool play(Buffer* buffer, int flags);              // flags 0: once, no loop

// The platform's debugger output (OutputDebugString on Windows, standard error elsewhere).
void debugLine(const char* text);

}  // namespace sounddev

namespace musicdev {

// One MCI-style command string ("close all", "open NAME type sequencer alias MUSIC",
// "play MUSIC from 0 notify"); 0 on success, as mciSendString answers.
uint32_t sendCommand(const char* command, WindowHandle notifyWindow);

}  // namespace musicdev
