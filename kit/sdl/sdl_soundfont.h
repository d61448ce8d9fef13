// kit/sdl/sdl_soundfont.h -- where a General MIDI SoundFont is found for SDL_mixer's FluidSynth.
#pragma once

#include <string>
#include <vector>

namespace sdlkit {

// The places a Linux system keeps its SoundFonts: files first (the distribution's default), then
// folders whose .sf2 and .sf3 files are taken in name order.
std::vector<std::string> standardSoundFontPlaces();

// The SoundFont list for Mix_SetSoundFonts: the readable files of the environment's list
// (SDL_SOUNDFONTS, separated by ';') when there are any, else the first readable file of the places.
// Empty when there is none.
std::string findSoundFont(const char* environment, const std::vector<std::string>& places);

}  // namespace sdlkit
