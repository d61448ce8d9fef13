// kit/sdl/sdl_mixer_link.h -- one SDL_mixer output shared by the sound device and the music, opened
// by whichever comes first and closed when the last lets go.
#pragma once

#include <string>

namespace sdlkit {

// The mix keeps headroom: the firing sound peaks at 0.83 of full scale and the tune through
// FluidSynth at 0.33 with its General MIDI font at MusicVolume (FluidSynth's gain 0.19); four shots
// in step over the tune then add up to 0.85 of full scale instead of clipping. SDL_mixer's full
// volume (128) would drive FluidSynth at 5 times its own default gain.
constexpr int EffectsVolume = 20;
constexpr int MusicVolume = 24;

// Opens SDL's audio and the mixer, or counts one more user of them. False with the reason on failure;
// the first failure tells the player, once, that the game runs silent, and later calls answer with
// the same reason without trying the device again.
bool acquireMixer(std::string& why);
// One user fewer; the mixer and SDL's audio close with the last.
void releaseMixer();

}  // namespace sdlkit
