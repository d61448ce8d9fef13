// app/sdl/sdl_main.h -- the Linux game, shared by the mains of quazo and quazo-crowd.
#pragma once

// Reads the command line (--help, --version, --scale, --pace), opens the window, runs the game with
// `wanderers` wanderers until Esc or close, and ends in order. Answers the program's exit code: 0
// after a game or --help and --version, 1 on a usage error or a start that failed (said why).
int runSdlGame(int wanderers, int argc, char** argv);
