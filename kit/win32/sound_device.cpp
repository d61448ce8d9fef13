// kit/win32/sound_device.cpp -- the sound device layer on DirectSound (static buffers and their
// duplicates), the music commands through MCI, and the debugger line.
#include "kit/win32/win32_kit.h"

#include <mmsystem.h>
#include <dsound.h>

#include <cstring>

#include "kit/sound_device.h"

namespace sounddev {

// Holds the one reference to the DirectSound object that openDevice took and closeDevice gives
// back. It keeps no list of its Buffers, so whoever made them must also destroy them.
struct Device {
    IDirectSound* directSound = nullptr;
};

// Owns one reference to a DirectSound buffer, original or duplicate. It is made only after the
// DirectSound call has succeeded, which is why play, stop and the like test the Buffer pointer
// alone.
struct Buffer {
    IDirectSoundBuffer* buffer = nullptr;
};

namespace {

// Copies size bytes of data into the buffer through one lock of size bytes.
bool writeSamples(IDirectSoundBuffer* buffer, const uint8_t* data, uint32_t size, DWORD lockFlags) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    if (FAILED(buffer->Lock(0, size, &first, &firstBytes, &second, &secondBytes, lockFlags))) return false;
    // The locked span may wrap round the end of the buffer: the data fills both parts in order.
    uint32_t firstCopy = firstBytes < size ? firstBytes : size;
    // With null data nothing is copied and the memory keeps what it held, yet the lock is still
    // undone and the call succeeds.
    if (data) std::memcpy(first, data, firstCopy);
    if (second && data && size > firstCopy) {
        uint32_t rest = size - firstCopy;
        // A 1000-byte lock that begins 300 bytes before the end comes back as parts of 300 and 700
        // bytes, so this copy starts at data + 300. Each copy is capped by the size of its own
        // part.
        std::memcpy(second, data + firstCopy, rest < secondBytes ? rest : secondBytes);
    }
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return true;
}

}  // namespace

Device* openDevice(WindowHandle window) {
    HWND hwnd = static_cast<HWND>(window);
    IDirectSound* directSound = nullptr;
    HRESULT result = DirectSoundCreate(nullptr, &directSound, nullptr);
    if (FAILED(result)) {
        win32kit::reportDirectSoundError(hwnd, result);
        return nullptr;
    }
    // DirectSound wants a cooperative level before buffers are played. No Device owns the object
    // yet, so a failure must release it here.
    result = directSound->SetCooperativeLevel(hwnd, DSSCL_NORMAL);
    if (FAILED(result)) {
        directSound->Release();
        win32kit::reportDirectSoundError(hwnd, result);
        return nullptr;
    }
    auto* device = new Device;
    device->directSound = directSound;
    return device;
}

void closeDevice(Device* device) {
    if (!device) return;
    if (device->directSound) device->directSound->Release();
    delete device;
}

Buffer* createBuffer(Device* device, const WaveFormat& format, const uint8_t* data, uint32_t size) {
    if (!device || !device->directSound || size == 0) return nullptr;
    WAVEFORMATEX wave = {};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(format.channels > 1 ? 2 : 1);
    wave.nSamplesPerSec = format.sampleRate;
    wave.nBlockAlign = format.blockAlign;
    wave.wBitsPerSample = format.bitsPerSample;
    // PCM data has a fixed byte rate: 22050 frames a second of 4 bytes each give 88200.
    wave.nAvgBytesPerSec = format.sampleRate * format.blockAlign;

    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    // Controls are fixed when the buffer is created: setPan and setFrequency work only because
    // their flags are requested here.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                   DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = size;
    desc.lpwfxFormat = &wave;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(device->directSound->CreateSoundBuffer(&desc, &buffer, nullptr))) return nullptr;

    if (!writeSamples(buffer, data, size, DSBLOCK_FROMWRITECURSOR)) {
        buffer->Release();
        return nullptr;
    }

    auto* result = new Buffer;
    result->buffer = buffer;
    return result;
}

// The duplicate shares the original's sample memory but has its own play position, pan and
// frequency, so one sound can overlap itself. It is a separate Buffer and needs its own
// destroyBuffer.
Buffer* duplicateBuffer(Device* device, Buffer* original) {
    if (!device || !device->directSound || !original) return nullptr;
    IDirectSoundBuffer* copy = nullptr;
    if (FAILED(device->directSound->DuplicateSoundBuffer(original->buffer, &copy))) return nullptr;
    auto* result = new Buffer;
    result->buffer = copy;
    return result;
}

void destroyBuffer(Buffer* buffer) {
    if (!buffer) return;
    if (buffer->buffer) {
        buffer->buffer->Stop();
        buffer->buffer->Release();
    }
    delete buffer;
}

// A null buffer or a failed query reads as no flags set, so isPlaying and isLost both answer false
// for it.
static DWORD status(Buffer* buffer) {
    DWORD value = 0;
    if (!buffer || FAILED(buffer->buffer->GetStatus(&value))) return 0;
    return value;
}

bool isPlaying(Buffer* buffer) { return (status(buffer) & DSBSTATUS_PLAYING) != 0; }
// Stopping keeps the play position, so a later play goes on from there unless rewind is called in
// between.
void stop(Buffer* buffer) {
    if (buffer) buffer->buffer->Stop();
}
void rewind(Buffer* buffer) {
    if (buffer) buffer->buffer->SetCurrentPosition(0);
}
bool isLost(Buffer* buffer) { return (status(buffer) & DSBSTATUS_BUFFERLOST) != 0; }
// Brings back the memory of a lost buffer but not its samples; refill has to follow before it is
// played.
bool restore(Buffer* buffer) { return buffer && SUCCEEDED(buffer->buffer->Restore()); }
bool refill(Buffer* buffer, const uint8_t* data, uint32_t size) {
    // From the buffer's start: a duplicate shares the memory, so this fills every copy at once.
    return buffer && data && size > 0 && writeSamples(buffer->buffer, data, size, 0);
}
// The value reaches DirectSound unconverted: hundredths of a decibel, from -10000 (left only) to
// 10000 (right only).
bool setPan(Buffer* buffer, int pan) { return buffer && SUCCEEDED(buffer->buffer->SetPan(pan)); }
bool setFrequency(Buffer* buffer, uint32_t rate) {
    return buffer && SUCCEEDED(buffer->buffer->SetFrequency(rate));
}
// The flags are passed on as they are, so they must be DirectSound's own play flags. A buffer that
// is already playing is not started over; rewind does that.
bool play(Buffer* buffer, int flags) {
    return buffer && SUCCEEDED(buffer->buffer->Play(0, 0, static_cast<DWORD>(flags)));
}

void debugLine(const char* text) { OutputDebugStringA(text); }

}  // namespace sounddev

namespace musicdev {

// Returns MCI's error code, 0 for success. No reply buffer is given, so the text answer of a query
// is dropped. The window is told of completion only when the command itself asks for notify.
uint32_t sendCommand(const char* command, WindowHandle notifyWindow) {
    return mciSendStringA(command, nullptr, 0, static_cast<HWND>(notifyWindow));
}

}  // namespace musicdev
