// kit/sound_device.h -- the narrow sound and music layer each back end provides (DirectSound and
// MCI, SDL_mixer, or the headless recorder). Called only by kit/sound.cpp.
#pragma once

#include <cstdint>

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
