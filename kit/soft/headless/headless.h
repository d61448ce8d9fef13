// kit/soft/headless/headless.h -- controls and records of the headless back end, for tests and
// tools: the desktop depth, the pictures presented, a key schedule, the sounds and music commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class InputDevice;
class Screen;
class SoundSystem;

namespace headless {

// The depth a windowed Screen takes as the desktop's: 8, 16, 24 or 32 (32 unless set). Set before
// openWindowed.
void setDesktopDepth(Screen& screen, int depth);
// The desktop depth of Screens made from now on (32 unless set); tools set it before the shell
// makes its Screen.
void setDefaultDesktopDepth(int depth);

// How many times present() ran, and the last picture it showed as width * height * 3 bytes of red,
// green, blue (empty before the first present).
int presentCount(const Screen& screen);
const std::vector<uint8_t>& lastPicture(const Screen& screen);

// Which scan codes are held in which frames. Frame numbers count InputDevice::refresh() calls from 1;
// both ends of a span are included.
struct KeySpan {
    int first = 0;
    int last = 0;
    std::vector<uint16_t> scanCodes;
};
void setKeySchedule(InputDevice& input, std::vector<KeySpan> schedule);
int refreshCount(const InputDevice& input);
// The next `count` keyboard reads fail, as a lost DirectInput device does; `acquireFailures` of the
// re-acquire attempts that follow fail too.
void failKeyboardReads(InputDevice& input, int count, int acquireFailures = 0);

// Whether the next SoundSystem::create finds a device (true unless set).
void setSoundDeviceAvailable(bool available);
// Buffers started on this system's device since it was created.
int soundsStarted(const SoundSystem& system);
// Time passes for the device's buffers: a started buffer plays for its data's length.
void advanceAudio(SoundSystem& system, int milliseconds);
// Lines the sample loader wrote to the diagnostic output.
const std::vector<std::string>& debugLines();

// Whether the headless sequencer exists (true unless set). Without it every "open" fails, as with no
// MIDI device; with it "open" succeeds when the file can be read as a Standard MIDI File.
void setMidiAvailable(bool available);
// Every music command sent, in order, and whether a tune is playing.
const std::vector<std::string>& musicCommands();
bool musicPlaying();
void clearRecords();

}  // namespace headless
