// app/sdl/quazo_crowd_main.cpp -- quazo-crowd on Linux: the game with a thousand wanderers.
#include "app/sdl/sdl_main.h"
#include "game/game.h"

int main(int argc, char** argv) { return runSdlGame(CrowdWanderers, argc, argv); }
