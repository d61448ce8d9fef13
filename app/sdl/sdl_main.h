// app/sdl/sdl_main.h -- the Linux game, shared by the mains of quazo and quazo-crowd.
#pragma once

// Opens the window, runs the game with `wanderers` wanderers until Esc or close, and ends in order.
// Answers the program's exit code, 0 in every case.
int runSdlGame(int wanderers);
