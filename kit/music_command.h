// kit/music_command.h -- the MCI-style music commands taken apart, for the back ends that carry them
// out themselves (SDL_mixer, the headless sequencer); Windows hands them to MCI as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The answers of the commands, as MCI numbers them (0 is success).
constexpr uint32_t MciOk = 0;
constexpr uint32_t MciUnrecognizedCommand = 261;
constexpr uint32_t MciInvalidDeviceName = 263;
constexpr uint32_t MciCannotLoadDriver = 266;
constexpr uint32_t MciDriverInternal = 272;
constexpr uint32_t MciFileNotFound = 275;
constexpr uint32_t MciDuplicateAlias = 289;
constexpr uint32_t MciInvalidFile = 296;
constexpr uint32_t MciDeviceNotInstalled = 306;
constexpr uint32_t MciNoMidiPresent = 343;

struct MusicCommand {
    enum class Kind { Unknown, CloseAll, Open, Play };
    Kind kind = Kind::Unknown;
    std::string file;   // Open: the file name, quotes taken off
    std::string alias;  // Open and Play
    bool fromStart = false;  // Play: "from 0"
    bool notify = false;     // Play: "notify"
};

// Reads "close all", "open FILE type sequencer alias NAME" and "play NAME [from 0] [notify]"; words
// are matched without regard to case, as MCI does. Anything else is Kind::Unknown.
MusicCommand parseMusicCommand(const std::string& text);

// The sequencer's check of a tune: "MThd", a header length of at least 6, format 0 to 2, at least one
// track, and as many "MTrk" chunks as the header says, each inside the file and whole: delta times,
// channel messages and their data bytes, running status, system exclusive and meta events whose
// lengths stay inside the track, and an end of track. Every sequencer refuses other files with
// MciInvalidFile, so a damaged tune stops the start on every machine.
bool isStandardMidiFile(const uint8_t* bytes, size_t size);
inline bool isStandardMidiFile(const std::vector<uint8_t>& bytes) {
    return isStandardMidiFile(bytes.data(), bytes.size());
}

// A tune larger than this is no game tune: it is refused rather than read.
constexpr size_t MaxTuneFileSize = 16u << 20;

// The open command's file, read and checked as every sequencer does, on every machine, so a missing
// or damaged tune stops the start even where it would not be heard: MciOk with its bytes,
// MciFileNotFound (only a regular file is read: a player would wait on a named pipe) or MciInvalidFile.
uint32_t readTune(const MusicCommand& command, std::vector<uint8_t>& bytes);

// A sequencer's three operations, for the back ends that carry the commands out themselves.
struct Sequencer {
    void (*closeAll)();
    uint32_t (*open)(const MusicCommand& command);
    uint32_t (*play)(const MusicCommand& command);
};

// Parses a command string and hands it to the sequencer's operation: "close all" answers MciOk, open
// and play what the sequencer answers, anything else (a null string too) MciUnrecognizedCommand.
uint32_t runMusicCommand(const char* text, const Sequencer& sequencer);

}  // namespace kit
