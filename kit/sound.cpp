// kit/sound.cpp -- the sound device, WAV samples in several buffers and MIDI music, written once
// above the device layer each back end provides.
#include "kit/sound.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/bytes.h"
#include "kit/resources.h"
#include "kit/sound_device.h"

namespace {

// A sample file larger than this is no firing sound; refusing it bounds what a bad file costs.
constexpr size_t MaxWavFileSize = 64u << 20;

}  // namespace

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem() {
    if (device_ != nullptr) sounddev::closeDevice(device_);
}

int SoundSystem::create(WindowHandle window) {
    if (device_ != nullptr) sounddev::closeDevice(device_);
    device_ = sounddev::openDevice(window);
    return device_ != nullptr ? 1 : 0;
}

bool readWavHeader(const uint8_t* bytes, size_t size, WavHeader& header) {
    if (bytes == nullptr || size < WavHeaderSize) return false;
    header.channels = kit::le16(bytes + 22);
    header.sampleRate = kit::le32(bytes + 24);
    header.blockAlign = kit::le16(bytes + 32);
    header.bitsPerSample = kit::le16(bytes + 34);
    header.dataSize = kit::le32(bytes + 40);
    return true;
}

SoundSample::SoundSample() = default;

SoundSample::~SoundSample() { release(); }

void SoundSample::release() {
    for (sounddev::Buffer* buffer : buffers_) {
        sounddev::stop(buffer);
        sounddev::destroyBuffer(buffer);
    }
    buffers_.clear();
    samples_.clear();
    current_ = 0;
}

int SoundSample::load(SoundSystem& system, const char* fileName, int bufferCount) {
    release();
    system_ = &system;
    // A device that failed to open is never used (its error has already been reported).
    if (!system.hasDevice() || fileName == nullptr || bufferCount < 1) return 0;
    std::vector<uint8_t> file;
    if (!kit::readWholeFile(fileName, file, MaxWavFileSize)) return 0;
    return loadFromMemory(system, file.data(), file.size(), bufferCount);
}

int SoundSample::loadFromMemory(SoundSystem& system, const uint8_t* bytes, size_t fileSize, int bufferCount) {
    release();
    system_ = &system;
    if (!system.hasDevice() || bufferCount < 1) return 0;
    WavHeader header;
    if (!readWavHeader(bytes, fileSize, header)) return 0;
    // A format without channels, rate or block size cannot be played; such a file stays silent.
    if (header.channels == 0 || header.sampleRate == 0 || header.blockAlign == 0) return 0;

    // Only the bytes the file holds are loaded, whatever size the header claims.
    const size_t available = fileSize - WavHeaderSize;
    uint32_t size = header.dataSize;
    if (size > available) {
        char line[96];
        std::snprintf(line, sizeof line, "Data1 : %d, dwdata: %d, fp: %d",
                      static_cast<int>(reinterpret_cast<intptr_t>(bytes + WavHeaderSize)),
                      static_cast<int>(header.dataSize), static_cast<int>(reinterpret_cast<intptr_t>(bytes)));
        sounddev::debugLine(line);
        size = static_cast<uint32_t>(available);
    }
    sounddev::WaveFormat format;
    format.channels = header.channels > 1 ? 2 : 1;
    format.sampleRate = header.sampleRate;
    format.blockAlign = header.blockAlign;
    format.bitsPerSample = header.bitsPerSample;
    samples_.assign(bytes + WavHeaderSize, bytes + WavHeaderSize + size);
    sounddev::Buffer* first = sounddev::createBuffer(system.device(), format, samples_.data(), size);
    if (first == nullptr) {
        samples_.clear();
        return 0;
    }
    buffers_.push_back(first);
    for (int i = 1; i < bufferCount; ++i) {
        sounddev::Buffer* copy = sounddev::duplicateBuffer(system.device(), first);
        if (copy == nullptr) return 0;  // the buffers made so far still play
        buffers_.push_back(copy);
    }
    return 1;
}

bool SoundSample::play(int pan, int flags) {
    if (system_ == nullptr || !system_->hasDevice() || buffers_.empty()) return false;
    const int count = static_cast<int>(buffers_.size());
    sounddev::Buffer* buffer = buffers_[static_cast<size_t>(current_)];
    if (sounddev::isPlaying(buffer)) {
        if (count < 2) return false;
        current_ = (current_ + 1) % count;
        buffer = buffers_[static_cast<size_t>(current_)];
        // All busy: the next one is the oldest; start it over.
        if (sounddev::isPlaying(buffer)) {
            sounddev::stop(buffer);
            sounddev::rewind(buffer);
        }
    }
    // A restore gives back the buffer's memory but not its samples: without writing them again the
    // shot would play silence or noise.
    if (sounddev::isLost(buffer) &&
        (!sounddev::restore(buffer) ||
         !sounddev::refill(buffer, samples_.data(), static_cast<uint32_t>(samples_.size())))) {
        return false;
    }
    if (!sounddev::setPan(buffer, pan) || !sounddev::setFrequency(buffer, 0)) return false;
    return sounddev::play(buffer, flags);
}

MusicPlayer::MusicPlayer(WindowHandle window) : window_(window) {}

MusicPlayer::~MusicPlayer() { stop(); }

int MusicPlayer::play(const char* fileName) {
    if (musicdev::sendCommand("close all", window_) != 0) return 0;
    char command[256];
    // Quoted, so a name with a blank is one word; a name with a quote cannot be said at all.
    if (fileName == nullptr || std::strchr(fileName, '"') != nullptr) return 0;
    const int length = std::snprintf(command, sizeof command, "open \"%s\" type sequencer alias MUSIC", fileName);
    // A name too long for the command is refused rather than sent cut short.
    if (length < 0 || static_cast<size_t>(length) >= sizeof command) return 0;
    if (musicdev::sendCommand(command, window_) != 0) return 0;
    if (musicdev::sendCommand("play MUSIC from 0 notify", window_) != 0) return 0;
    return 1;
}

void MusicPlayer::stop() { musicdev::sendCommand("close all", window_); }
