// app/win32/win32_shell.h -- the Windows entry point's own parts: the main window and its procedure.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

constexpr const char* MainWindowClass = "QuazoWndClass";

// Runs the game with `wanderers` wanderers: the window, the start-up, the message loop. Answers the
// program's exit code (WM_QUIT's wParam, or 1 after a failed start). Called by each program's WinMain.
int runWindowsGame(HINSTANCE instance, int showCommand, int wanderers);

// Registers the class, creates the window at (0, 0), sizes it for a 640 x 480 client area, shows it
// and makes the program's folder the current one. 1 when the window was created, else 0.
int createMainWindow(int showCommand);

// Fits the window to g_fullScreen: a popup covering the display, or a 640 x 480 client area. The
// shell core calls it through ShellSetup on every display switch.
void applyWindowStyle();

// Makes the folder of the program's own file the current directory, so the data files are found by
// bare name wherever the program was started from.
void setWorkingDirectory();

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
