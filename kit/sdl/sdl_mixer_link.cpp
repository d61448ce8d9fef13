// kit/sdl/sdl_mixer_link.cpp -- the shared SDL_mixer output of the sound device and the music.
#include "kit/sdl/sdl_mixer_link.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "kit/report.h"

namespace sdlkit {

namespace {
int users = 0;
// Why the output could not be opened; once it failed it is not tried again. The sound device and the
// music both ask, and each try is another round of the audio libraries' complaints on standard error.
bool failed = false;
std::string failure;

void fail(const std::string& why) {
    failed = true;
    failure = why;
    kit::notice("no audio device (" + why + "); the game runs silent");
}
}  // namespace

bool acquireMixer(std::string& why) {
    if (users > 0) {
        ++users;
        return true;
    }
    if (failed) {
        why = failure;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        fail(why);
        return false;
    }
    // Small chunks keep a shot close to its key press.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fail(why);
        return false;
    }
    users = 1;
    return true;
}

void releaseMixer() {
    if (users == 0) return;
    if (--users > 0) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace sdlkit
