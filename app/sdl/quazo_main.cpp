// app/sdl/quazo_main.cpp -- quazo on Linux: the game with its standard crowd.
#include "app/sdl/sdl_main.h"
#include "game/game.h"

int main(int argc, char** argv) { return runSdlGame(StandardWanderers, argc, argv); }
