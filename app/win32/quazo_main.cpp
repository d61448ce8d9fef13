// app/win32/quazo_main.cpp -- quazo.exe: the game with its standard crowd.
#include "app/win32/win32_shell.h"
#include "game/game.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return runWindowsGame(instance, showCommand, StandardWanderers);
}
