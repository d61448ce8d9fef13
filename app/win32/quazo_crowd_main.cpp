// app/win32/quazo_crowd_main.cpp -- quazo-crowd.exe: the game with a thousand wanderers.
#include "app/win32/win32_shell.h"
#include "game/game.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    return runWindowsGame(instance, showCommand, CrowdWanderers);
}
