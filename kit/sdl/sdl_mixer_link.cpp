// kit/sdl/sdl_mixer_link.cpp -- the shared SDL_mixer output of the sound device and the music.
#include "kit/sdl/sdl_mixer_link.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "kit/report.h"

namespace sdlkit {

namespace {
int users = 0;
bool toldSilent = false;

// The sound device and the music both ask; a machine without sound hears about it once.
void tellSilentOnce(const std::string& why) {
    if (toldSilent) return;
    toldSilent = true;
    kit::notice("no audio device (" + why + "); the game runs silent");
}
}  // namespace

bool acquireMixer(std::string& why) {
    if (users > 0) {
        ++users;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        tellSilentOnce(why);
        return false;
    }
    // Small chunks keep a shot close to its key press.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        tellSilentOnce(why);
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
