// app/sdl/sdl_main.cpp -- the Linux game's body: the SDL window and the event loop on the shell core.
#include <SDL.h>
#include <unistd.h>

#include "app/builtin_resources.h"
#include "app/sdl/sdl_main.h"
#include "app/shell.h"
#include "kit/sdl/sdl_kit.h"

namespace {

// The window follows g_fullScreen.
void applyWindowStyle() {
    sdlkit::setFullScreen(static_cast<SDL_Window*>(g_window), g_fullScreen != 0, DisplayWidth, DisplayHeight);
}

// The data files are opened by bare name, so the program's own folder becomes the working folder.
void setWorkingDirectory() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return;
    if (chdir(base) != 0) {
        // Stay where we are; the start-up chain then misses its files and ends quietly.
    }
    SDL_free(base);
}

bool isEnter(const SDL_KeyboardEvent& key) {
    return key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
}

// Enter pressed while Alt was held. The switch waits for Enter's release, as Windows' WM_SYSKEYUP;
// players (and xdotool) often let go of Alt first, so Alt at the press counts as well.
bool enterWithAlt = false;

// One event; false when the program is to end.
bool handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: g_active = 1; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: g_active = 0; break;
        case SDL_WINDOWEVENT_CLOSE: return false;
        default: break;
        }
        return true;
    case SDL_KEYDOWN:
        // Game keys are read from the keyboard state each frame; only Esc and Alt+Enter are events.
        if (isEnter(event.key) && !event.key.repeat) enterWithAlt = (event.key.keysym.mod & KMOD_ALT) != 0;
        return event.key.keysym.sym != SDLK_ESCAPE;
    case SDL_KEYUP:
        if (isEnter(event.key)) {
            const bool altHeld = enterWithAlt || (event.key.keysym.mod & KMOD_ALT) != 0;
            enterWithAlt = false;
            if (altHeld) switchDisplayMode();
        }
        return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        sdlkit::handleControllerEvent(event);
        return true;
    default:
        return true;
    }
}

// Frames back to back while the window has the focus and no event waits; without the focus, or
// with no frame to run (a reload that failed), the loop sleeps in SDL_WaitEvent.
void runLoop() {
    for (;;) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            if (!handleEvent(event)) return;
            continue;
        }
        if (g_active && canRunFrame()) {
            runFrame();
            continue;
        }
        if (SDL_WaitEvent(&event) && !handleEvent(event)) return;
    }
}

}  // namespace

int runSdlGame(int wanderers) {
    registerBuiltinResources();
    setWorkingDirectory();

    SDL_Window* window = sdlkit::createMainWindow(WindowTitle, DisplayWidth, DisplayHeight);
    if (window == nullptr) return 0;
    g_window = window;
    applyWindowStyle();
    sdlkit::showMainWindow(window);

    if (startUp(ShellSetup{wanderers, applyWindowStyle})) runLoop();
    // Esc, the close button, a quit request or a failed start: the same orderly end, exit code 0.
    shutDown();
    g_window = nullptr;
    sdlkit::destroyMainWindow(window);
    SDL_Quit();
    return 0;
}
