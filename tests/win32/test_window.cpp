// tests/win32/test_window.cpp -- the test program's one window and Screen, and pixel access.
#include "test_window.h"

#include <cstdio>
#include <stdexcept>

namespace testwin {
namespace {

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
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int bitCount(uint32_t mask) {
    int count = 0;
    for (; mask; mask &= mask - 1) ++count;
    return count;
}

uint32_t place(uint32_t mask, uint8_t component) {
    int width = bitCount(mask);
    return (static_cast<uint32_t>(component >> (8 - width)) << lowestBit(mask)) & mask;
}

}  // namespace

Screen& screen() {
    static HWND window = makeWindow();
    static Screen* theScreen = [] {
        auto* made = new Screen;
        if (!made->openWindowed(window, 640, 480)) throw std::runtime_error("openWindowed failed");
        return made;
    }();
    return *theScreen;
}

uint32_t pixelAt(Surface& surface, int x, int y) {
    IDirectDrawSurface4* dd = win32kit::ddSurface(surface);
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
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
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> file(54 + dataSize, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        file[at] = static_cast<uint8_t>(v);
        file[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));  // bottom-up, as most files are
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = file.data() + 54 + static_cast<size_t>(stride) * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            row[x * 3] = pixel[2];
            row[x * 3 + 1] = pixel[1];
            row[x * 3 + 2] = pixel[0];
        }
    }
    FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) return name;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    return name;
}

}  // namespace testwin
