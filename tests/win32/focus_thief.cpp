// tests/win32/focus_thief.cpp -- takes the foreground from the game for a while, as a player's other
// program would, then closes and leaves it to the game again (faults.sh).
//   focus_thief.exe MILLISECONDS
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const DWORD hold = static_cast<DWORD>(std::atol(commandLine));
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "QuazoFocusThief";
    RegisterClassA(&windowClass);
    // Away from the game's client area, so the screenshots after it see only the game.
    HWND window = CreateWindowExA(0, "QuazoFocusThief", "focus thief", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 760, 600,
                                  200, 100, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    SetForegroundWindow(window);
    SetActiveWindow(window);
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < hold) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(20);
    }
    DestroyWindow(window);
    return 0;
}
