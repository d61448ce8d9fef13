// kit/sdl/sdl_music.cpp -- the MIDI sequencer of the SDL build: SDL_mixer's music through FluidSynth
// with a General MIDI SoundFont, driven by the same command strings as MCI.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/music_command.h"
#include "kit/resources.h"
#include "kit/sdl/sdl_mixer_link.h"
#include "kit/sdl/sdl_soundfont.h"
#include "kit/sound_device.h"

namespace musicdev {

namespace {

// The one open sequencer: MCI allows more, the game opens one.
struct OpenTune {
    Mix_Music* music = nullptr;
    std::string alias;
};
OpenTune tune;

void closeAll() {
    if (tune.music == nullptr) return;
    Mix_HaltMusic();
    Mix_FreeMusic(tune.music);
    tune = OpenTune{};
    sdlkit::releaseMixer();
}

// Only a regular file: SDL_mixer would wait forever on a named pipe and misread a folder.
bool fileExists(const std::string& name) {
    std::FILE* file = kit::openRegularFile(name.c_str());
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

uint32_t open(const kit::MusicCommand& command) {
    if (tune.music != nullptr) return kit::MciDuplicateAlias;
    // Without a SoundFont FluidSynth is silent, and SDL_mixer's own guesses miss Debian's paths:
    // no SoundFont counts as no MIDI device.
    const std::string soundFont = sdlkit::findSoundFont(std::getenv("SDL_SOUNDFONTS"),
                                                        sdlkit::standardSoundFontPlaces());
    if (soundFont.empty()) return kit::MciNoMidiPresent;
    if (!fileExists(command.file)) return kit::MciFileNotFound;
    std::string why;
    if (!sdlkit::acquireMixer(why)) return kit::MciCannotLoadDriver;
    Mix_SetSoundFonts(soundFont.c_str());
    if ((Mix_Init(MIX_INIT_MID) & MIX_INIT_MID) == 0) {
        sdlkit::releaseMixer();
        return kit::MciNoMidiPresent;
    }
    Mix_Music* music = Mix_LoadMUS(command.file.c_str());
    if (music != nullptr && Mix_GetMusicType(music) != MUS_MID) {
        Mix_FreeMusic(music);  // the sequencer plays MIDI files only
        music = nullptr;
    }
    if (music == nullptr) {
        sdlkit::releaseMixer();
        return kit::MciInvalidFile;
    }
    tune.music = music;
    tune.alias = command.alias;
    return kit::MciOk;
}

uint32_t play(const kit::MusicCommand& command) {
    if (tune.music == nullptr || command.alias != tune.alias) return kit::MciInvalidDeviceName;
    // Once through; the end's notification needs no answer, so nothing starts it again.
    if (Mix_PlayMusic(tune.music, 0) != 0) return kit::MciDriverInternal;
    return kit::MciOk;
}

}  // namespace

uint32_t sendCommand(const char* command, WindowHandle /*notifyWindow*/) {
    if (command == nullptr) return kit::MciUnrecognizedCommand;
    const kit::MusicCommand parsed = kit::parseMusicCommand(command);
    switch (parsed.kind) {
    case kit::MusicCommand::Kind::CloseAll:
        closeAll();
        return kit::MciOk;
    case kit::MusicCommand::Kind::Open:
        return open(parsed);
    case kit::MusicCommand::Kind::Play:
        return play(parsed);
    case kit::MusicCommand::Kind::Unknown:
        break;
    }
    return kit::MciUnrecognizedCommand;
}

}  // namespace musicdev
