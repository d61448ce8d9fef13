// kit/sdl/sdl_mixer_link.h -- one SDL_mixer output shared by the sound device and the music, opened
// by whichever comes first and closed when the last lets go.
#pragma once

#include <string>

namespace sdlkit {

// Opens SDL's audio and the mixer, or counts one more user of them. False with the reason on failure.
bool acquireMixer(std::string& why);
// One user fewer; the mixer and SDL's audio close with the last.
void releaseMixer();

}  // namespace sdlkit
