// kit/sdl/sdl_sound.cpp -- the sound device layer on SDL_mixer: one mixer channel and one Mix_Chunk per
// buffer, duplicates sharing the converted samples.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kit/sdl/sdl_mixer_link.h"
#include "kit/sound_device.h"

namespace sounddev {

struct Device {
    bool open = true;
    std::vector<bool> channelTaken;  // index = mixer channel
    int liveBuffers = 0;             // a device closed before its buffers goes when the last does
};

struct Buffer {
    Device* device = nullptr;
    int channel = -1;
    uint32_t sampleRate = 0;
    std::shared_ptr<std::vector<Uint8>> samples;  // in the mixer's own format
    Mix_Chunk chunk{};
};

namespace {

int takeChannel(Device& device) {
    for (size_t i = 0; i < device.channelTaken.size(); ++i) {
        if (!device.channelTaken[i]) {
            device.channelTaken[i] = true;
            return static_cast<int>(i);
        }
    }
    device.channelTaken.push_back(true);
    const int count = static_cast<int>(device.channelTaken.size());
    if (Mix_AllocateChannels(-1) < count) Mix_AllocateChannels(count);
    return count - 1;
}

Buffer* makeBuffer(Device* device, uint32_t rate, std::shared_ptr<std::vector<Uint8>> samples) {
    auto* buffer = new Buffer;
    buffer->device = device;
    buffer->channel = takeChannel(*device);
    buffer->sampleRate = rate;
    buffer->samples = std::move(samples);
    buffer->chunk.allocated = 0;  // the samples belong to the shared vector
    buffer->chunk.abuf = buffer->samples->data();
    buffer->chunk.alen = static_cast<Uint32>(buffer->samples->size());
    buffer->chunk.volume = sdlkit::EffectsVolume;
    ++device->liveBuffers;
    return buffer;
}

bool usable(Buffer* buffer) { return buffer != nullptr && buffer->device != nullptr && buffer->device->open; }

}  // namespace

Device* openDevice(WindowHandle /*window*/) {
    // No device is no failure here: the game runs silent, as the mixer has told the player.
    std::string why;
    if (!sdlkit::acquireMixer(why)) return nullptr;
    return new Device;
}

void closeDevice(Device* device) {
    if (device == nullptr || !device->open) return;
    Mix_HaltChannel(-1);
    device->open = false;
    sdlkit::releaseMixer();
    if (device->liveBuffers == 0) delete device;
}

Buffer* createBuffer(Device* device, const WaveFormat& format, const uint8_t* data, uint32_t size) {
    if (device == nullptr || !device->open || data == nullptr) return nullptr;
    const uint32_t frameBytes = pcmFrameBytes(format);
    if (frameBytes == 0) return nullptr;
    const SDL_AudioFormat sourceFormat = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    const uint32_t usableBytes = size - size % frameBytes;
    if (usableBytes == 0) return nullptr;

    int rate = 0;
    Uint16 mixFormat = 0;
    int mixChannels = 0;
    if (Mix_QuerySpec(&rate, &mixFormat, &mixChannels) == 0) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, sourceFormat, static_cast<Uint8>(format.channels),
                          static_cast<int>(format.sampleRate), mixFormat, static_cast<Uint8>(mixChannels),
                          rate) < 0)
        return nullptr;
    auto samples = std::make_shared<std::vector<Uint8>>(static_cast<size_t>(usableBytes) * cvt.len_mult);
    std::copy(data, data + usableBytes, samples->begin());
    cvt.buf = samples->data();
    cvt.len = static_cast<int>(usableBytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    samples->resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : usableBytes);
    return makeBuffer(device, format.sampleRate, std::move(samples));
}

Buffer* duplicateBuffer(Device* device, Buffer* original) {
    if (device == nullptr || !device->open || original == nullptr || original->device != device) return nullptr;
    return makeBuffer(device, original->sampleRate, original->samples);
}

void destroyBuffer(Buffer* buffer) {
    if (buffer == nullptr) return;
    Device* device = buffer->device;
    if (device->open) {
        if (Mix_GetChunk(buffer->channel) == &buffer->chunk) Mix_HaltChannel(buffer->channel);
        Mix_SetPanning(buffer->channel, 255, 255);
        device->channelTaken[static_cast<size_t>(buffer->channel)] = false;
    }
    delete buffer;
    if (--device->liveBuffers == 0 && !device->open) delete device;
}

bool isPlaying(Buffer* buffer) {
    if (!usable(buffer)) return false;
    return Mix_Playing(buffer->channel) != 0 && Mix_GetChunk(buffer->channel) == &buffer->chunk;
}

void stop(Buffer* buffer) {
    if (isPlaying(buffer)) Mix_HaltChannel(buffer->channel);
}

void rewind(Buffer* /*buffer*/) {
    // A mixer channel always starts a chunk from its first sample.
}

bool isLost(Buffer* /*buffer*/) { return false; }

bool restore(Buffer* buffer) { return usable(buffer); }

bool refill(Buffer* buffer, const uint8_t* data, uint32_t size) {
    // The mixer plays samples held in our own memory, which no loss takes away: they are still there.
    return usable(buffer) && data != nullptr && size > 0;
}

bool setPan(Buffer* buffer, int pan) {
    if (!usable(buffer)) return false;
    if (pan < PanLeft || pan > PanRight) return false;
    const double attenuated = 255.0 * farSideGain(pan);
    const Uint8 quiet = static_cast<Uint8>(std::lround(attenuated));
    const Uint8 left = pan > 0 ? quiet : 255;
    const Uint8 right = pan < 0 ? quiet : 255;
    return Mix_SetPanning(buffer->channel, left, right) != 0;
}

bool setFrequency(Buffer* buffer, uint32_t rate) {
    // The samples were converted once to the mixer's rate; only the buffer's own rate is offered.
    return usable(buffer) && (rate == 0 || rate == buffer->sampleRate);
}

bool play(Buffer* buffer, int flags) {
    if (!usable(buffer)) return false;
    const int loops = (flags & PlayLooping) != 0 ? -1 : 0;
    return Mix_PlayChannel(buffer->channel, &buffer->chunk, loops) == buffer->channel;
}

void debugLine(const char* text) { std::fprintf(stderr, "%s\n", text); }

}  // namespace sounddev
