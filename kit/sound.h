// kit/sound.h -- the sound device, one WAV sample in several buffers, and MIDI music.
//
// The parts that are not platform work -- the WAV header at its fixed offsets, the choice of a
// buffer when a sample plays, the music commands and their order -- live in kit/ once, above the
// device layer of kit/sound_device.h that each back end provides.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/types.h"

namespace sounddev {
struct Device;
struct Buffer;
}  // namespace sounddev

class SoundSystem {
public:
    SoundSystem();
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Opens the default sound device for the window. Nonzero on success; a failure leaves no device and
    // is reported by the platform: the "DirectSound Error" box and a quit request on Windows, one
    // line on standard error on Linux, where the game then runs silent.
    int create(WindowHandle window);
    bool hasDevice() const { return device_ != nullptr; }
    sounddev::Device* device() const { return device_; }

private:
    sounddev::Device* device_ = nullptr;
};

// The canonical WAV header fields the kit reads, at their fixed offsets; no tag is checked.
struct WavHeader {
    uint16_t channels = 0;       // byte 22; more than 1 means stereo
    uint32_t sampleRate = 0;     // byte 24
    uint16_t blockAlign = 0;     // byte 32
    uint16_t bitsPerSample = 0;  // byte 34
    uint32_t dataSize = 0;       // byte 40; the data starts at byte 44
};
constexpr uint32_t WavHeaderSize = 44;
// Reads the fields from the first 44 bytes; false when fewer are given.
bool readWavHeader(const uint8_t* bytes, size_t size, WavHeader& header);

class SoundSample {
public:
    SoundSample();
    // Every buffer stopped and released.
    virtual ~SoundSample();
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;

    // Loads the WAV file into one buffer and makes bufferCount - 1 duplicates, so the sample can sound
    // bufferCount times at once. A missing file, or a system without a device, leaves the sample
    // silent. A file shorter than its header says loads what is there and writes the diagnostic line
    // "Data1 : %d, dwdata: %d, fp: %d". Nonzero when the buffers were made.
    int load(SoundSystem& system, const char* fileName, int bufferCount);
    // The same from the bytes of a WAV file in memory.
    int loadFromMemory(SoundSystem& system, const uint8_t* bytes, size_t size, int bufferCount);

    // Starts a buffer: the current one if it is silent, else the next (stopped and rewound first if it
    // is playing too). False when nothing started (no device, no buffer, one busy buffer, a failure).
    bool play(int pan, int flags);

    int bufferCount() const { return static_cast<int>(buffers_.size()); }
    int currentIndex() const { return current_; }

private:
    void release();

    SoundSystem* system_ = nullptr;
    std::vector<sounddev::Buffer*> buffers_;
    // The PCM data as loaded: a lost buffer comes back empty and is filled from here.
    std::vector<uint8_t> samples_;
    int current_ = 0;
};

class MusicPlayer {
public:
    // Remembers the window for the sequencer's notifications.
    explicit MusicPlayer(WindowHandle window);
    // Sends "close all".
    virtual ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // "close all", "open "FILE" type sequencer alias MUSIC" (the name quoted: it may hold blanks),
    // "play MUSIC from 0 notify", stopping at the first that fails. 1 when all three succeeded, else
    // 0, as for a name with a double quote, which no command can carry. The tune plays once.
    int play(const char* fileName);

    // "close all".
    void stop();

private:
    WindowHandle window_;
};
