// app/win32/win32_main.cpp -- the Windows game's body: the message loop that runs one frame per idle
// pass while the application is active, and the main window's procedure.
#include <string>

#include "app/shell.h"
#include "app/win32/win32_shell.h"

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // The window is not destroyed here; it goes with the process.
        shutDown();
        PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATEAPP:
        g_active = static_cast<int>(wParam);
        return 0;
    case WM_KEYDOWN:
        // Game keys are read from DirectInput's state; only Esc means something here.
        if (wParam == VK_ESCAPE) SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYUP:
        if (wParam == VK_RETURN) return switchDisplayMode();
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

namespace {

// A failed start ends with 1, not as a success, and names its step for a debugger; the boxes the
// kit showed on the way stay the only thing the player sees.
int failedStart(const std::string& why) {
    OutputDebugStringA(("Quazo cannot start: " + why + "\n").c_str());
    return 1;
}

}  // namespace

int runWindowsGame(HINSTANCE instance, int showCommand, int wanderers) {
    g_instance = instance;
    if (!createMainWindow(showCommand)) return failedStart("the window could not be made");
    if (!startUp(ShellSetup{wanderers, applyWindowStyle})) {
        PostQuitMessage(0);
        const int code = failedStart(startFailure());
        // Whatever the chain made (the sound device, the music) goes before the process does, so no
        // DirectSound or MCI thread is left running into the process's exit.
        shutDown();
        return code;
    }
    MSG message;
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&message, nullptr, 0, 0)) {
                // A quit the kit asked for after an error box comes without WM_CLOSE; free what is left.
                shutDown();
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (g_active && canRunFrame()) {
            runFrame();
        } else {
            // Inactive, or nothing left to draw after a failed display set-up: sleep until a message.
            WaitMessage();
        }
    }
}
