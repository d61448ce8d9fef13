// app/web/quazo_web_main.cpp -- Quazo in the browser: the standard crowd, or a thousand wanderers
// when the page asks with "--crowd" (the page's ?crowd), as quazo and quazo-crowd differ.
#include <cstring>

#include "app/builtin_resources.h"
#include "app/web/web_main.h"
#include "game/game.h"

int main(int argc, char** argv) {
    const bool crowd = argc > 1 && std::strcmp(argv[1], "--crowd") == 0;
    registerBuiltinResources();
    runWebGame(crowd ? CrowdWanderers : StandardWanderers);
    return 0;
}
