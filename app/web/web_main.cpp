// app/web/web_main.cpp -- the browser game on the shell core: the page's events, the Fullscreen API
// as the window style, and the frames paced at 60 a second from requestAnimationFrame.
#include "app/web/web_main.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/shell.h"
#include "kit/pace.h"
#include "kit/web/web_kit.h"

// Tells the page how the game goes: "started", "first-frame", "failed" (with the reason), "ended".
EM_JS(void, quazo_page_event, (const char* name, const char* detail), {
    var handler = Module['onQuazoEvent'];
    if (handler) handler(UTF8ToString(name), UTF8ToString(detail));
});

namespace {

// The browser's own clock: milliseconds, monotonic, as fine as the page is allowed.
kit::Nanoseconds pageNow() { return static_cast<kit::Nanoseconds>(emscripten_get_now() * 1e6); }

kit::FramePacer g_pacer(pageNow);
int g_framesRun = 0;
int g_holdAt = 0;
bool g_running = false;
AltEnterKey g_altEnter;

// The window style of the browser: the canvas in full screen or in the page.
void applyWindowStyle() { webkit::setFullScreen(g_fullScreen != 0); }

// The page may play again with a new instance of the program: this one lets go of the page's events,
// so that nothing holds it (and its memory) any more. The fingers still down will never be lifted for
// it, so it lifts them now, and the touch controls show nothing held.
void leavePage() {
    webkit::releaseAllKeys();
    emscripten_html5_remove_all_event_listeners();
}

void endGame() {
    if (!g_running) return;
    g_running = false;
    emscripten_cancel_main_loop();
    shutDown();
    leavePage();
    quazo_page_event("ended", "");
}

void frame() {
    if (!g_active) return;
    const int due = g_pacer.stepsDue();
    for (int i = 0; i < due; ++i) {
        if (g_holdAt != 0 && g_framesRun >= g_holdAt) return;
        // A reload that failed leaves no frame to run; the page stays as it was.
        if (!canRunFrame()) return;
        runFrame();
        if (++g_framesRun == 1) quazo_page_event("first-frame", "");
    }
}

bool isEnter(const char* code) { return std::strcmp(code, "Enter") == 0 || std::strcmp(code, "NumpadEnter") == 0; }

// Esc ends the game; Alt+Enter switches the display, as on the desktop.
bool onShellKey(const char* code, bool down, bool alt) {
    if (!g_running) return false;
    if (std::strcmp(code, "Escape") == 0) {
        if (down) endGame();
        return true;
    }
    if (!isEnter(code)) return false;
    if (down) {
        g_altEnter.enterPressed(alt);
        return alt;
    }
    const bool altEnter = g_altEnter.enterReleased(alt);
    if (altEnter) switchDisplayModeAndPace();
    return altEnter;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    // A hidden tab pauses the game and its sound; on return the pace starts afresh instead of catching up.
    g_active = event->hidden ? 0 : 1;
    webkit::pauseSound(event->hidden != 0);
    g_pacer.restart();
    if (event->hidden) webkit::releaseAllKeys();
    return EM_FALSE;
}

EM_BOOL onFullScreenChange(int, const EmscriptenFullscreenChangeEvent* event, void*) {
    // The browser left full screen by itself (its own Esc, F11): the game follows, as after Alt+Enter.
    if (g_running && !event->isFullscreen && g_fullScreen) switchDisplayModeAndPace();
    return EM_FALSE;
}

}  // namespace

void runWebGame(int wanderers) {
    // The page has put the data files here; they are opened by bare name.
    if (chdir("/data") != 0) {
        // Stay where we are; the start-up chain then misses its files and says which.
    }
    webkit::startKeyboard(onShellKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onFullScreenChange);
    g_active = 1;
    // The click resumed the sound, but the tab may have gone to the background while the data files
    // came in, with no event left for this listener: the game starts as it would be had it heard one.
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden) {
        onVisibility(EMSCRIPTEN_EVENT_VISIBILITYCHANGE, &visibility, nullptr);
    }
    if (!startUp(ShellSetup{wanderers, applyWindowStyle})) {
        const std::string why = startFailure();
        shutDown();
        leavePage();
        quazo_page_event("failed", why.c_str());
        return;
    }
    g_running = true;
    quazo_page_event("started", "");
    // 0 frames a second: requestAnimationFrame calls back, and the pacer counts the game's frames.
    emscripten_set_main_loop(frame, 0, 0);
}

int webFramesRun() { return g_framesRun; }

void holdWebGameAt(int frame) { g_holdAt = frame; }

void switchDisplayModeAndPace() {
    switchDisplayMode();
    g_pacer.restart();
}

