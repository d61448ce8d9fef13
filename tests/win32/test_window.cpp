// tests/win32/test_window.cpp -- the test program's one window and Screen, and pixel access.
#include "test_window.h"

#include <cstdio>
#include <stdexcept>

#include "tests/support/bmp_file.h"

namespace testwin {
namespace {

// Gives the tests one popup window with a Screen on it and carries single pixels to and from
// surfaces. screen() creates the window on its first call, opens the Screen on it, and hands out
// that same object afterwards. pixelAt and setPixel lock the DirectDraw surface themselves, so the
// caller must not be holding a lock. expectedPixel builds a value of the same form from the
// channel masks alone, which lets a test compare the two directly.
HWND makeWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QuazoKitTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "QuazoKitTest", "kit test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return window;
}

int lowestBit(uint32_t mask) {
    int shift = 0;
    // The test for zero ends the loop on an empty mask, which yields 0; 0x07E0 yields 5.
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int bitCount(uint32_t mask) {
    int count = 0;
    // mask & (mask - 1) drops the lowest set bit, so the loop runs once per bit.
    for (; mask; mask &= mask - 1) ++count;
    return count;
}

// Keeps the component's top bits: 0x80 under mask 0x07E0 is cut to six bits, 0x20, and shifted by
// 5 to 0x0400. The mask may have at most 8 bits, or the right shift would be negative.
uint32_t place(uint32_t mask, uint8_t component) {
    int width = bitCount(mask);
    return (static_cast<uint32_t>(component >> (8 - width)) << lowestBit(mask)) & mask;
}

}  // namespace

Screen& screen() {
    static HWND window = makeWindow();
    static Screen* theScreen = [] {
        auto* made = new Screen;
        // If this throws, the static stays uninitialised and the next call tries again.
        if (!made->openWindowed(window, 640, 480)) throw std::runtime_error("openWindowed failed");
        return made;
    }();
    return *theScreen;
}

uint32_t pixelAt(Surface& surface, int x, int y) {
    IDirectDrawSurface4* dd = win32kit::ddSurface(surface);
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    // With its top byte set, this value cannot equal a pixel that was read, so a failed lock fails
    // the comparison.
    if (!dd || FAILED(dd->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return 0xDEADBEEF;
    int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    const uint8_t* at = static_cast<const uint8_t*>(desc.lpSurface) + desc.lPitch * y + bytes * x;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    dd->Unlock(nullptr);
    // 32-bit surfaces may leave their unused top byte as anything.
    return bytes == 4 ? value & 0x00FFFFFFu : value;
}

void setPixel(Surface& surface, int x, int y, uint32_t value) {
    IDirectDrawSurface4* dd = win32kit::ddSurface(surface);
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    if (!dd || FAILED(dd->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return;
    int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    uint8_t* at = static_cast<uint8_t*>(desc.lpSurface) + desc.lPitch * y + bytes * x;
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    dd->Unlock(nullptr);
}

uint32_t expectedPixel(const PixelFormat& format, uint8_t red, uint8_t green, uint8_t blue) {
    return place(format.redMask, red) | place(format.greenMask, green) | place(format.blueMask, blue);
}

std::string writeBmp24(const std::string& name, int width, int height, const std::vector<uint8_t>& rgb) {
    testsupport::writeFile(name, testsupport::makeBmp24(width, height, rgb));
    return name;
}

}  // namespace testwin
