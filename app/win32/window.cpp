// app/win32/window.cpp -- the main window: its class, creation, the styles of the two display modes
// and the program's folder as the current directory.
#include "app/shell.h"
#include "app/win32/win32_shell.h"

// Creates the main window, fits it to the current display mode and moves the process to the
// program's folder. g_instance must be set first, and the new handle goes into g_window before
// applyWindowStyle, which takes its window from there and its mode from g_fullScreen. The folder
// is changed only once a window exists; a failed creation returns 0 before that.
int createMainWindow(int showCommand) {
    HINSTANCE instance = static_cast<HINSTANCE>(g_instance);
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "APPICON");
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = MainWindowClass;
    RegisterClassA(&windowClass);

    // The 320 x 240 size never shows, because applyWindowStyle resizes the window before
    // ShowWindow.
    HWND window = CreateWindowExA(0, MainWindowClass, WindowTitle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                                  0, 320, 240, nullptr, nullptr, instance, nullptr);
    g_window = window;
    if (!window) return 0;

    applyWindowStyle();
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    setWorkingDirectory();
    return 1;
}

void applyWindowStyle() {
    HWND window = static_cast<HWND>(g_window);
    if (g_fullScreen) {
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
        // Measured before the mode changes: the desktop's full-screen client area.
        SetWindowPos(window, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXFULLSCREEN),
                     GetSystemMetrics(SM_CYFULLSCREEN), SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    // The current style may still be the full-screen popup, so WS_POPUP is cleared and the caption
    // bits are put back; other bits, such as WS_VISIBLE, are kept.
    style = (style & ~static_cast<DWORD>(WS_POPUP)) | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
    RECT outer = {0, 0, DisplayWidth, DisplayHeight};
    // The rectangle grows outwards from the client area, so left and top turn negative and the
    // size has to be a difference: a 3-pixel border gives left -3 and right 643, so 646 wide.
    AdjustWindowRectEx(&outer, style, GetMenu(window) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void setWorkingDirectory() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path cut short by the buffer has no trustworthy folder; stay where we are.
    if (length == 0 || length >= MAX_PATH) return;
    char* lastSlash = nullptr;
    for (char* at = path; *at; ++at) {
        if (*at == '\\') lastSlash = at;
    }
    if (!lastSlash) return;
    // The slash stays: C:\Quazo\quazo.exe becomes C:\Quazo\, and a program in a drive's root keeps
    // a valid root path.
    lastSlash[1] = '\0';
    SetCurrentDirectoryA(path);
}
