// kit/web/web_sound.cpp -- the sound device layer on Web Audio: one AudioBuffer per loaded sample,
// duplicates sharing it, and a fresh source node for every play, as Web Audio wants.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "kit/sound_device.h"
#include "kit/web/web_kit.h"

// The page makes the AudioContext (Module.audioContext) so that its click can resume it; without one
// a context is made here and waits, suspended, for the browser's leave to sound.
EM_JS(int, quazo_audio_open, (), {
    if (!Module['audioContext']) {
        var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
        if (!Context) return 0;
        try { Module['audioContext'] = new Context(); } catch (e) { return 0; }
    }
    var audio = Module['quazoAudio'] || (Module['quazoAudio'] = {voicesStarted: 0});
    audio.voices = audio.voices || [null];
    return 1;
});

// Float samples, interleaved by channel, into a new AudioBuffer; the voice's number, 0 on failure.
EM_JS(int, quazo_audio_buffer, (const float* samples, int frames, int channels, int rate), {
    var context = Module['audioContext'];
    var buffer;
    try { buffer = context.createBuffer(channels, frames, rate); } catch (e) { return 0; }
    var base = samples >> 2;
    for (var c = 0; c < channels; ++c) {
        var data = buffer.getChannelData(c);
        for (var i = 0; i < frames; ++i) data[i] = HEAPF32[base + i * channels + c];
    }
    var voices = Module['quazoAudio'].voices;
    voices.push({buffer: buffer, source: null, ends: 0});
    return voices.length - 1;
});

EM_JS(int, quazo_audio_duplicate, (int voice), {
    var voices = Module['quazoAudio'].voices;
    voices.push({buffer: voices[voice].buffer, source: null, ends: 0});
    return voices.length - 1;
});

EM_JS(void, quazo_audio_release, (int voice), {
    var entry = Module['quazoAudio'].voices[voice];
    if (entry && entry.source) { try { entry.source.stop(); } catch (e) {} }
    Module['quazoAudio'].voices[voice] = null;
});

EM_JS(int, quazo_audio_playing, (int voice), {
    var entry = Module['quazoAudio'].voices[voice];
    return entry && entry.source && Module['audioContext'].currentTime < entry.ends ? 1 : 0;
});

EM_JS(void, quazo_audio_stop, (int voice), {
    var entry = Module['quazoAudio'].voices[voice];
    if (!entry || !entry.source) return;
    try { entry.source.stop(); } catch (e) {}
    entry.source = null;
});

EM_JS(int, quazo_audio_play, (int voice, int loop, double pan, double rate), {
    var audio = Module['quazoAudio'];
    var entry = audio.voices[voice];
    var context = Module['audioContext'];
    try {
        var source = context.createBufferSource();
        source.buffer = entry.buffer;
        source.loop = loop !== 0;
        source.playbackRate.value = rate;
        var panner = context.createStereoPanner();
        panner.pan.value = pan;
        source.connect(panner);
        panner.connect(audio.output || context.destination);
        source.start();
        entry.source = source;
        entry.ends = source.loop ? Infinity : context.currentTime + entry.buffer.duration / rate;
    } catch (e) {
        return 0;
    }
    audio.voicesStarted++;
    return 1;
});

// The tune's synthesizer plays into the same context, so both stop together.
EM_JS(void, quazo_audio_pause, (int paused), {
    var context = Module['audioContext'];
    if (!context) return;
    (paused ? context.suspend() : context.resume()).catch(function(e) { console.warn('the sound did not follow:', e); });
});

namespace webkit {

void pauseSound(bool paused) { quazo_audio_pause(paused ? 1 : 0); }

}  // namespace webkit

namespace sounddev {

struct Device {
    int liveBuffers = 0;
    bool open = true;
};

struct Buffer {
    Device* device = nullptr;
    int voice = 0;
    uint32_t sampleRate = 0;
    double pan = 0.0;           // the stereo panner's value, -1 to 1
    double playbackRate = 1.0;  // asked rate over the buffer's own
};

namespace {

bool usable(const Buffer* buffer) { return buffer != nullptr && buffer->device != nullptr && buffer->device->open; }

Buffer* adopt(Device* device, int voice, uint32_t rate) {
    if (voice == 0) return nullptr;
    auto* buffer = new Buffer{device, voice, rate, 0.0, 1.0};
    ++device->liveBuffers;
    return buffer;
}

}  // namespace

Device* openDevice(WindowHandle) {
    if (!quazo_audio_open()) {
        std::fprintf(stderr, "Web Audio Error: this browser has no AudioContext\n");
        return nullptr;
    }
    return new Device;
}

void closeDevice(Device* device) {
    if (device == nullptr || !device->open) return;
    device->open = false;
    if (device->liveBuffers == 0) delete device;
}

Buffer* createBuffer(Device* device, const WaveFormat& format, const uint8_t* data, uint32_t size) {
    if (device == nullptr || !device->open || data == nullptr) return nullptr;
    const uint32_t frameBytes = pcmFrameBytes(format);
    if (frameBytes == 0) return nullptr;
    const uint32_t frames = size / frameBytes;
    if (frames == 0) return nullptr;

    // 8-bit PCM is unsigned around 128, 16-bit signed little-endian; Web Audio wants -1 to 1.
    std::vector<float> samples(static_cast<size_t>(frames) * format.channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (format.bitsPerSample == 8) {
            samples[i] = (static_cast<int>(data[i]) - 128) / 128.0f;
        } else {
            const int16_t value = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
            samples[i] = value / 32768.0f;
        }
    }
    // Web Audio refuses rates it cannot resample (below 3000 Hz in Chromium): no buffer, a silent sample.
    const int voice = quazo_audio_buffer(samples.data(), static_cast<int>(frames), format.channels,
                                         static_cast<int>(format.sampleRate));
    return adopt(device, voice, format.sampleRate);
}

Buffer* duplicateBuffer(Device* device, Buffer* original) {
    if (device == nullptr || !device->open || !usable(original) || original->device != device) return nullptr;
    return adopt(device, quazo_audio_duplicate(original->voice), original->sampleRate);
}

void destroyBuffer(Buffer* buffer) {
    if (buffer == nullptr) return;
    Device* device = buffer->device;
    quazo_audio_release(buffer->voice);
    delete buffer;
    if (--device->liveBuffers == 0 && !device->open) delete device;
}

bool isPlaying(Buffer* buffer) { return usable(buffer) && quazo_audio_playing(buffer->voice) != 0; }

void stop(Buffer* buffer) {
    if (usable(buffer)) quazo_audio_stop(buffer->voice);
}

void rewind(Buffer*) {
    // Every play starts a new source node at the first sample.
}

bool isLost(Buffer*) { return false; }

bool restore(Buffer* buffer) { return usable(buffer); }

bool refill(Buffer* buffer, const uint8_t* data, uint32_t size) {
    // Web Audio's buffers are never lost: the decoded samples are still there.
    return usable(buffer) && data != nullptr && size > 0;
}

bool setPan(Buffer* buffer, int pan) {
    if (!usable(buffer) || pan < PanLeft || pan > PanRight) return false;
    // The stereo panner's value is how far the far side has gone from full to nothing.
    buffer->pan = (pan < 0 ? -1.0 : 1.0) * (1.0 - farSideGain(pan));
    return true;
}

bool setFrequency(Buffer* buffer, uint32_t rate) {
    if (!usable(buffer)) return false;
    if (rate != 0 && (rate < MinSampleRate || rate > MaxSampleRate)) return false;
    buffer->playbackRate = rate == 0 ? 1.0 : static_cast<double>(rate) / buffer->sampleRate;
    return true;
}

bool play(Buffer* buffer, int flags) {
    if (!usable(buffer)) return false;
    return quazo_audio_play(buffer->voice, (flags & PlayLooping) != 0 ? 1 : 0, buffer->pan, buffer->playbackRate) != 0;
}

void debugLine(const char* text) { std::fprintf(stderr, "%s\n", text != nullptr ? text : ""); }

}  // namespace sounddev
