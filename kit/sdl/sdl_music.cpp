// kit/sdl/sdl_music.cpp -- the MIDI sequencer of the SDL build: SDL_mixer's music through FluidSynth
// with a General MIDI SoundFont, driven by the same command strings as MCI.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/music_command.h"
#include "kit/report.h"
#include "kit/resources.h"
#include "kit/sdl/sdl_mixer_link.h"
#include "kit/sdl/sdl_soundfont.h"
#include "kit/sound_device.h"

namespace musicdev {

namespace {

// The one open sequencer: MCI allows more, the game opens one. A tune with no mixer is open and
// plays as silence: the file was checked, but the machine has no sound or no SoundFont.
struct OpenTune {
    bool open = false;
    Mix_Music* music = nullptr;
    std::string alias;
};
OpenTune tune;

void closeAll() {
    if (!tune.open) return;
    if (tune.music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(tune.music);
        sdlkit::releaseMixer();
    }
    tune = OpenTune{};
}

void tellNoTuneOnce(const char* why) {
    static bool told = false;
    if (told) return;
    told = true;
    kit::notice(std::string(why) + "; the game runs without its tune");
}

// The tune through SDL_mixer, or null when this machine cannot sound it (said once).
Mix_Music* loadForMixer(const std::string& file, uint32_t& failure) {
    // Without a SoundFont FluidSynth is silent, and SDL_mixer's own guesses miss Debian's paths.
    const std::string soundFont = sdlkit::findSoundFont(std::getenv("SDL_SOUNDFONTS"),
                                                        sdlkit::standardSoundFontPlaces());
    if (soundFont.empty()) {
        tellNoTuneOnce("no SoundFont found (install timgm6mb-soundfont, or name a .sf2 file in SDL_SOUNDFONTS)");
        return nullptr;
    }
    std::string why;
    if (!sdlkit::acquireMixer(why)) return nullptr;  // no audio device: the mixer has said so
    Mix_SetSoundFonts(soundFont.c_str());
    if ((Mix_Init(MIX_INIT_MID) & MIX_INIT_MID) == 0) {
        sdlkit::releaseMixer();
        tellNoTuneOnce("SDL_mixer cannot play MIDI here (FluidSynth is missing)");
        return nullptr;
    }
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (music != nullptr && Mix_GetMusicType(music) != MUS_MID) {
        Mix_FreeMusic(music);  // the sequencer plays MIDI files only
        music = nullptr;
    }
    if (music == nullptr) {
        sdlkit::releaseMixer();
        failure = kit::MciInvalidFile;
    }
    return music;
}

uint32_t open(const kit::MusicCommand& command) {
    if (tune.open) return kit::MciDuplicateAlias;
    std::vector<uint8_t> bytes;
    uint32_t failure = kit::readTune(command, bytes);
    if (failure != kit::MciOk) return failure;
    Mix_Music* music = loadForMixer(command.file, failure);
    if (failure != kit::MciOk) return failure;
    tune.open = true;
    tune.music = music;
    tune.alias = command.alias;
    return kit::MciOk;
}

uint32_t play(const kit::MusicCommand& command) {
    if (!tune.open || command.alias != tune.alias) return kit::MciInvalidDeviceName;
    if (tune.music == nullptr) return kit::MciOk;
    // Once through; the end's notification needs no answer, so nothing starts it again.
    Mix_VolumeMusic(sdlkit::MusicVolume);
    if (Mix_PlayMusic(tune.music, 0) != 0) return kit::MciDriverInternal;
    return kit::MciOk;
}

}  // namespace

uint32_t sendCommand(const char* command, WindowHandle /*notifyWindow*/) {
    return kit::runMusicCommand(command, kit::Sequencer{closeAll, open, play});
}

}  // namespace musicdev
