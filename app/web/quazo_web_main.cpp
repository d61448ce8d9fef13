// app/web/quazo_web_main.cpp -- Quazo in the browser: the standard crowd, or a thousand wanderers
// when the page asks with "--crowd" (the page's ?crowd), as quazo and quazo-crowd differ; and the
// two calls the page makes besides main.
#include <emscripten.h>

#include <cstring>

#include "app/builtin_resources.h"
#include "app/shell.h"
#include "app/web/web_main.h"
#include "game/game.h"
#include "kit/web/web_kit.h"

int main(int argc, char** argv) {
    const bool crowd = argc > 1 && std::strcmp(argv[1], "--crowd") == 0;
    registerBuiltinResources();
    runWebGame(crowd ? CrowdWanderers : StandardWanderers);
    return 0;
}

extern "C" {

// The title picture on the canvas while the page waits for the player's click.
EMSCRIPTEN_KEEPALIVE int quazo_show_splash() {
    registerBuiltinResources();
    return webkit::showBitmap(BackgroundName) ? 1 : 0;
}

// The page's full-screen button: the same switch as Alt+Enter.
EMSCRIPTEN_KEEPALIVE void quazo_switch_display() { switchDisplayModeAndPace(); }

}  // extern "C"
