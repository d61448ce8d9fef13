// app/sdl/sdl_main.cpp -- the Linux game's body: the SDL window and the event loop on the shell core.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/builtin_resources.h"
#include "app/level_file.h"
#include "app/level_reload.h"
#include "app/sdl/data_folder.h"
#include "app/sdl/sdl_main.h"
#include "app/sdl/sdl_options.h"
#include "app/shell.h"
#include "kit/report.h"
#include "kit/sdl/sdl_kit.h"
#include "quazo_version.h"

namespace {

// The window follows g_fullScreen.
void applyWindowStyle() {
    sdlkit::setFullScreen(static_cast<SDL_Window*>(g_window), g_fullScreen != 0, DisplayWidth, DisplayHeight);
}

// The data files are opened by bare name, so their folder becomes the working folder: the program's
// own, or the share folder of an installed program.
void setWorkingDirectory() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return;
    const std::string folder = sdlapp::chooseDataFolder(base, QUAZO_DATA_FROM_BIN);
    SDL_free(base);
    if (chdir(folder.c_str()) != 0) {
        // Stay where we are; the start-up chain then misses its files and says which.
    }
}

// A start that failed says which step stopped it, on standard error and in a box.
void reportFailedStart(const std::string& why) {
    const std::string text = "cannot start: " + why;
    kit::notice(text);
    const std::string box = "Quazo " + text + ".";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quazo", box.c_str(), nullptr);
}

bool isEnter(const SDL_KeyboardEvent& key) {
    return key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
}

AltEnterKey altEnter;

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
        if (isEnter(event.key) && !event.key.repeat) altEnter.enterPressed((event.key.keysym.mod & KMOD_ALT) != 0);
        return event.key.keysym.sym != SDLK_ESCAPE;
    case SDL_KEYUP:
        if (isEnter(event.key) && altEnter.enterReleased((event.key.keysym.mod & KMOD_ALT) != 0)) switchDisplayMode();
        return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        sdlkit::handleControllerEvent(event);
        return true;
    default:
        return true;
    }
}

// The window title while a saved level is refused: the reason, so the author sees it beside Tiled.
void showRefusal(SDL_Window* window, const std::string& why) {
    constexpr size_t MaxShown = 200;
    // Cut between UTF-8 characters: SDL takes the title as UTF-8, and a folder's name may hold any.
    const std::string shown = kit::shortened(why, MaxShown - 3);
    SDL_SetWindowTitle(window, why.empty() ? WindowTitle : (std::string(WindowTitle) + " - level not loaded: " + shown).c_str());
}

// How long the loop sleeps between two looks at a watched level while no frame runs.
constexpr int WatchWaitMs = 100;

// Frames back to back while the window has the focus and no event waits; without the focus, or
// with no frame to run (a reload that failed), the loop sleeps in SDL_WaitEvent, and with a level
// to watch (--map) it wakes to look at it, since the author saves in another window.
void runLoop(level::CLevelReload* reload) {
    for (;;) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            if (!handleEvent(event)) return;
            continue;
        }
        // A level made anew in a window without the focus is shown once; there no frame runs.
        if (reload && reload->poll() && !g_active) drawFrame();
        if (g_active && canRunFrame()) {
            runFrame();
            continue;
        }
        const int got = reload ? SDL_WaitEventTimeout(&event, WatchWaitMs) : SDL_WaitEvent(&event);
        if (got && !handleEvent(event)) return;
    }
}

}  // namespace

int runSdlGame(int wanderers, int argc, char** argv) {
    const std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "quazo";
    kit::setProgramName(program);
    sdlapp::Options options;
    std::string error;
    if (!sdlapp::parseOptions(argc, argv, options, error)) {
        kit::notice(error + " (see --help)");
        return 1;
    }
    if (options.request == sdlapp::Options::Request::Help) {
        std::fputs(sdlapp::usageText(kit::programName()).c_str(), stdout);
        return 0;
    }
    if (options.request == sdlapp::Options::Request::Version) {
        std::printf("%s %s\n", kit::programName().c_str(), QuazoVersion);
        return 0;
    }
    sdlkit::setPace(options.pace);
    sdlkit::setScaling(options.scaling);

    // The level is read before the data folder becomes the working folder: --map means a file seen
    // from where the program was started, and a Tiled map's tilesets and pictures lie beside it.
    level::LevelFile level;
    SDL_Window* window = nullptr;
    std::unique_ptr<level::CLevelReload> reload;
    if (!options.mapPath.empty()) {
        char* here = getcwd(nullptr, 0);
        const std::string mapPath = level::fromFolder(here ? here : "", options.mapPath);
        std::free(here);
        level = level::readLevelFile(mapPath);
        if (!level.ok()) {
            reportFailedStart(level.refusal);
            SDL_Quit();
            return 1;
        }
        // Watched from the moment they are read: a save while the game starts is the next reload.
        reload = std::make_unique<level::CLevelReload>(mapPath, level.files,
                                                       [&window](const std::string& why) { showRefusal(window, why); });
    }

    registerBuiltinResources();
    setWorkingDirectory();

    // Before anything else: with no display there is no game to run, and the player is told why.
    std::string why;
    if (!sdlkit::startVideo(why)) {
        reportFailedStart(why);
        SDL_Quit();
        return 1;
    }
    window = sdlkit::createMainWindow(WindowTitle, DisplayWidth, DisplayHeight, options.scale);
    if (window == nullptr) {
        reportFailedStart("the window could not be made");
        SDL_Quit();
        return 1;
    }
    g_window = window;
    applyWindowStyle();
    sdlkit::showMainWindow(window);

    const bool started = startUp(ShellSetup{wanderers, applyWindowStyle, std::move(level.bytes), options.mapPath}) != 0;
    const std::string failure = started ? std::string() : startFailure();
    if (started) runLoop(reload.get());
    // Esc, the close button, a quit request or a failed start: the same orderly end.
    shutDown();
    g_window = nullptr;
    sdlkit::destroyMainWindow(window);
    if (!started) reportFailedStart(failure);
    SDL_Quit();
    return started ? 0 : 1;
}
