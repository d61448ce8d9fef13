// tests/win32/window_probe.cpp -- looks at the game's window from inside Wine for the end-to-end
// tests: class, title, client size, position, styles, the screen size, and the text of an error box.
//   window_probe.exe window TIMEOUT_MS   prints "client W H window X Y origin X Y style S exstyle E screen W H"
//   window_probe.exe error TIMEOUT_MS    prints the error box's text
// Exit code 0 when found, 1 when nothing appeared in time.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const ClassName = "QuazoWndClass";
const char* const Title = "Quazo - Demo by Tobrik (Lodvik Teram Duvale)";

int printWindow(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT outer;
    GetWindowRect(window, &outer);
    std::printf("client %ld %ld window %ld %ld origin %ld %ld style 0x%08lX exstyle 0x%08lX screen %d %d\n",
                client.right - client.left, client.bottom - client.top, outer.left, outer.top, origin.x, origin.y,
                static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)), GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    return 0;
}

BOOL CALLBACK collectText(HWND child, LPARAM context) {
    char text[512];
    if (GetWindowTextA(child, text, sizeof text) > 0) {
        auto* all = reinterpret_cast<std::string*>(context);
        *all += text;
        *all += '\n';
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string what = argv[1];
    const DWORD timeout = static_cast<DWORD>(std::atol(argv[2]));
    const DWORD start = GetTickCount();
    do {
        if (what == "window") {
            if (HWND window = FindWindowA(ClassName, Title)) return printWindow(window);
        } else if (what == "error") {
            if (HWND box = FindWindowA(nullptr, "Error")) {
                // The message text is the box's static item 0xFFFF; the buttons follow.
                std::string text;
                char message[512];
                if (GetDlgItemTextA(box, 0xFFFF, message, sizeof message) > 0) {
                    text += message;
                    text += '\n';
                }
                EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&text));
                std::printf("%s", text.c_str());
                return 0;
            }
        } else {
            return 2;
        }
        Sleep(200);
    } while (GetTickCount() - start < timeout);
    return 1;
}
