// fuzz/music_check_fuzz.cpp -- any bytes through the music command parser and the tune check, and as
// the tune the headless sequencer opens and plays.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/music_command.h"
#include "kit/soft/headless/headless.h"
#include "kit/sound_device.h"

namespace {

std::string g_folder;

void removeFolder() {
    std::remove((g_folder + "/tune.mid").c_str());
    rmdir(g_folder.c_str());
}

// One file for the whole run, in a folder of its own that goes at the end.
const std::string& tunePath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quazo-music-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) std::abort();
        g_folder = pattern;
        std::atexit(removeFolder);
        return g_folder + "/tune.mid";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kit::MusicCommand command = kit::parseMusicCommand(text);
    if (command.kind == kit::MusicCommand::Kind::Unknown && (!command.file.empty() || !command.alias.empty()))
        __builtin_trap();
    const bool standard = kit::isStandardMidiFile(data, size);

    headless::clearRecords();
    std::FILE* file = std::fopen(tunePath().c_str(), "wb");
    if (file == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return 0;
    musicdev::sendCommand("close all", nullptr);
    const std::string open = "open \"" + tunePath() + "\" type sequencer alias MUSIC";
    const bool opened = musicdev::sendCommand(open.c_str(), nullptr) == kit::MciOk;
    if (opened != standard) __builtin_trap();
    if (opened && musicdev::sendCommand("play MUSIC from 0 notify", nullptr) != kit::MciOk) __builtin_trap();
    musicdev::sendCommand(text.c_str(), nullptr);
    musicdev::sendCommand("close all", nullptr);
    return 0;
}
