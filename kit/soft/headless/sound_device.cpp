// kit/soft/headless/sound_device.cpp -- the headless sound and music devices: buffers that "play"
// for their data's length on a clock the test moves, and a sequencer that checks its file.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit/music_command.h"
#include "kit/resources.h"
#include "kit/sound.h"
#include "kit/sound_device.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/headless/sound_testing.h"

namespace {

// These switches and records belong to the whole process, not to one device: they outlive a closed
// SoundSystem, so a test that changes one leaves it changed for the next.
bool g_soundAvailable = true;
bool g_midiAvailable = true;
std::vector<std::string> g_debugLines;
std::vector<std::string> g_musicCommands;
std::string g_musicAlias;  // the open tune's alias; empty while none is open
bool g_musicPlaying = false;

}  // namespace

namespace sounddev {

// The clock moves only through advanceAudio. Each failure count is used up one refused call at a
// time. The buffer list does not own its entries: adopt adds them, destroyBuffer removes them.
struct Device {
    int64_t nowMs = 0;
    int started = 0;
    int playFailures = 0;
    int restoreFailures = 0;
    std::vector<Buffer*> buffers;
    Buffer* lastStarted = nullptr;
};

// The device pointer turns null once the device is closed, so functions that use the clock or the
// counters test it first.
struct Buffer {
    Device* device = nullptr;
    // Shared with the duplicates, as DirectSound shares a duplicate's memory.
    std::shared_ptr<std::vector<uint8_t>> data;
    WaveFormat format;
    bool playing = false;
    bool lost = false;
    int64_t startMs = 0;
    int pan = 0;

    // Playing time rounded up to a whole millisecond, so a short sound never gets length 0. At
    // 22050 bytes a second, 1000 bytes last 45.35 ms and count as 46.
    int64_t lengthMs() const {
        const uint64_t bytesPerSecond = static_cast<uint64_t>(format.sampleRate) * format.blockAlign;
        if (bytesPerSecond == 0) return 0;
        return static_cast<int64_t>((data->size() * 1000ull + bytesPerSecond - 1) / bytesPerSecond);
    }
};

Device* openDevice(WindowHandle) {
    if (!g_soundAvailable) {
        std::fprintf(stderr, "DirectSound Error DSERR_NODRIVER\n");
        return nullptr;
    }
    return new Device;
}

void closeDevice(Device* device) {
    if (device == nullptr) return;
    // Buffers still made keep working on nothing; unlink them first.
    for (Buffer* buffer : device->buffers) buffer->device = nullptr;
    // The buffers themselves stay allocated; each still needs its own destroyBuffer, which then
    // finds no list to leave.
    delete device;
}

namespace {
// The buffer is listed before the unique_ptr lets go of it, so a push_back that throws still frees
// it.
Buffer* adopt(Device* device, std::unique_ptr<Buffer> buffer) {
    buffer->device = device;
    device->buffers.push_back(buffer.get());
    return buffer.release();
}
}  // namespace

// Copies the samples, so the caller may free its own once this returns. The checks on rate and
// block size also keep lengthMs away from a zero divisor.
Buffer* createBuffer(Device* device, const WaveFormat& format, const uint8_t* data, uint32_t size) {
    if (device == nullptr || format.channels < 1 || format.channels > 2 || format.sampleRate == 0 ||
        format.blockAlign == 0 || size == 0)
        return nullptr;
    auto buffer = std::make_unique<Buffer>();
    buffer->format = format;
    buffer->data = std::make_shared<std::vector<uint8_t>>(data, data + size);
    return adopt(device, std::move(buffer));
}

// Only format and samples are taken over. The duplicate has its own playing state, start time, pan
// and lost flag, but a refill through either one changes what both hold.
Buffer* duplicateBuffer(Device* device, Buffer* original) {
    if (device == nullptr || original == nullptr) return nullptr;
    auto buffer = std::make_unique<Buffer>();
    buffer->format = original->format;
    buffer->data = original->data;
    return adopt(device, std::move(buffer));
}

void destroyBuffer(Buffer* buffer) {
    if (buffer == nullptr) return;
    if (buffer->device != nullptr) {
        auto& list = buffer->device->buffers;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == buffer) {
                // Without this, lastStartedSamples would follow a pointer to a deleted buffer.
                if (buffer->device->lastStarted == buffer) buffer->device->lastStarted = nullptr;
                list.erase(list.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
    }
    delete buffer;
}

// Nothing ends a sound when the clock moves; the flag is brought up to date here, on being asked.
// A 500 ms buffer started at 1000 plays at 1499 and has ended at 1500.
bool isPlaying(Buffer* buffer) {
    if (buffer == nullptr || !buffer->playing) return false;
    // With the device closed no time passes: the elapsed time is 0, and a started buffer goes on
    // playing until stop.
    const int64_t now = buffer->device != nullptr ? buffer->device->nowMs : buffer->startMs;
    if (now - buffer->startMs >= buffer->lengthMs()) buffer->playing = false;
    return buffer->playing;
}

void stop(Buffer* buffer) {
    if (buffer != nullptr) buffer->playing = false;
}

void rewind(Buffer* buffer) {
    if (buffer != nullptr && buffer->device != nullptr) buffer->startMs = buffer->device->nowMs;
}

bool isLost(Buffer* buffer) { return buffer != nullptr && buffer->lost; }

// Clears the lost flag only. The samples stay as loseSoundBuffers left them, zeroed, until refill
// writes them again.
bool restore(Buffer* buffer) {
    if (buffer == nullptr || buffer->device == nullptr) return false;
    if (buffer->device->restoreFailures > 0) {
        --buffer->device->restoreFailures;
        return false;
    }
    buffer->lost = false;
    return true;
}

// A lost buffer must be restored first. The memory keeps its size: surplus bytes are dropped, and
// a shorter block leaves the tail as it was.
bool refill(Buffer* buffer, const uint8_t* data, uint32_t size) {
    if (buffer == nullptr || buffer->lost || data == nullptr || size == 0) return false;
    std::vector<uint8_t>& memory = *buffer->data;
    std::copy(data, data + std::min<size_t>(size, memory.size()), memory.begin());
    return true;
}

bool setPan(Buffer* buffer, int pan) {
    if (buffer == nullptr || pan < PanLeft || pan > PanRight) return false;
    buffer->pan = pan;
    return true;
}

// The rate is checked but not kept, so playing time follows the buffer's format whatever rate is
// asked for.
bool setFrequency(Buffer* buffer, uint32_t rate) {
    // 0 is the buffer's own rate.
    return buffer != nullptr && (rate == 0 || (rate >= MinSampleRate && rate <= MaxSampleRate));
}

bool play(Buffer* buffer, int) {
    if (buffer == nullptr || buffer->device == nullptr || buffer->lost) return false;
    // Calls refused above for a null, unlinked or lost buffer do not use up a planned failure.
    if (buffer->device->playFailures > 0) {
        --buffer->device->playFailures;
        return false;
    }
    // Playing a buffer that still sounds counts as another start but does not lengthen it; rewind
    // is what moves the start time.
    if (!buffer->playing) buffer->startMs = buffer->device->nowMs;
    buffer->playing = true;
    ++buffer->device->started;
    buffer->device->lastStarted = buffer;
    return true;
}

void debugLine(const char* text) {
    g_debugLines.emplace_back(text != nullptr ? text : "");
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
}

}  // namespace sounddev

namespace musicdev {

namespace {

void closeAll() {
    // The empty alias is what marks the sequencer as closed, so the next open is accepted.
    g_musicAlias.clear();
    g_musicPlaying = false;
}

// One tune at a time: while any alias is open, a second open is refused, even under another name.
// The alias is stored only after the file has been read, so a failed open leaves nothing open.
uint32_t openSequencer(const kit::MusicCommand& command) {
    if (!g_midiAvailable) return kit::MciDeviceNotInstalled;
    if (!g_musicAlias.empty()) return kit::MciDuplicateAlias;
    std::vector<uint8_t> bytes;
    const uint32_t read = kit::readTune(command, bytes);
    if (read != kit::MciOk) return read;
    g_musicAlias = command.alias;
    return kit::MciOk;
}

uint32_t play(const kit::MusicCommand& command) {
    // The test for an empty alias comes first because a command with an empty alias would
    // otherwise match the closed state.
    if (g_musicAlias.empty() || command.alias != g_musicAlias) return kit::MciInvalidDeviceName;
    g_musicPlaying = true;
    return kit::MciOk;
}

}  // namespace

uint32_t sendCommand(const char* command, WindowHandle) {
    // Recorded before it runs, so commands that fail appear in the list too.
    g_musicCommands.push_back(command != nullptr ? command : "");
    return kit::runMusicCommand(command, kit::Sequencer{closeAll, openSequencer, play});
}

}  // namespace musicdev

namespace headless {

void setSoundDeviceAvailable(bool available) { g_soundAvailable = available; }

int soundsStarted(const SoundSystem& system) { return system.device() != nullptr ? system.device()->started : 0; }

void advanceAudio(SoundSystem& system, int milliseconds) {
    if (system.device() != nullptr && milliseconds > 0) system.device()->nowMs += milliseconds;
}

const std::vector<std::string>& debugLines() { return g_debugLines; }

void setMidiAvailable(bool available) { g_midiAvailable = available; }
const std::vector<std::string>& musicCommands() { return g_musicCommands; }
bool musicPlaying() { return g_musicPlaying; }

// Leaves the availability switches and the open tune alone; only the two lists are emptied.
void clearRecords() {
    g_musicCommands.clear();
    g_debugLines.clear();
}

void loseSoundBuffers(SoundSystem& system, int restoreFailures) {
    sounddev::Device* device = system.device();
    if (device == nullptr) return;
    // The memory goes with the loss: what a restore brings back holds no samples.
    for (sounddev::Buffer* buffer : device->buffers) {
        buffer->lost = true;
        buffer->playing = false;
        // Zeroed in place, so the size, and with it the playing time and the room for refill,
        // stays. Duplicates share the memory, which is then cleared more than once to the same
        // effect.
        std::fill(buffer->data->begin(), buffer->data->end(), uint8_t{0});
    }
    device->restoreFailures = restoreFailures;
}

void failSoundPlays(SoundSystem& system, int count) {
    if (system.device() != nullptr) system.device()->playFailures = count;
}

std::vector<uint8_t> lastStartedSamples(const SoundSystem& system) {
    const sounddev::Device* device = system.device();
    if (device == nullptr || device->lastStarted == nullptr) return {};
    return *device->lastStarted->data;
}

int soundBufferCount(const SoundSystem& system) {
    return system.device() != nullptr ? static_cast<int>(system.device()->buffers.size()) : 0;
}

// Asking through isPlaying also clears the flag of buffers that have run out.
int soundsPlaying(const SoundSystem& system) {
    int playing = 0;
    if (system.device() != nullptr)
        for (sounddev::Buffer* buffer : system.device()->buffers) playing += sounddev::isPlaying(buffer) ? 1 : 0;
    return playing;
}

}  // namespace headless
