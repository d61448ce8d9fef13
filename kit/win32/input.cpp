// kit/win32/input.cpp -- DirectInput 5: the system mouse, keyboard and first attached joystick, and
// the keyboard's 256-byte state read once per frame with the re-acquire rule.
#include "kit/win32/win32_kit.h"

#include <dinput.h>

#include "kit/input.h"
#include "kit/reacquire.h"

// Keeps the DirectInput object, the devices made from it and the latest keyboard state behind
// InputDevice. create makes the mouse, the keyboard and the first joystick that opens, and gives
// each a data format and a cooperative level before acquiring it. refresh then overwrites keys in
// place, and keyState answers from that copy, so its answers hold still between two refreshes. The
// destructor gives back whatever create managed to make, even when it stopped halfway.
struct InputDevice::Impl {
    IDirectInputA* directInput = nullptr;
    IDirectInputDeviceA* mouse = nullptr;
    IDirectInputDeviceA* keyboard = nullptr;
    IDirectInputDeviceA* joystickDevice = nullptr;
    IDirectInputDevice2A* joystick = nullptr;
    uint8_t keys[256] = {};
};

namespace {

// Acquire also succeeds, with S_FALSE, on a device that is already acquired, so repeating the call
// does no harm.
bool acquire(IDirectInputDeviceA* device) {
    return kit::acquireWithRetries([device] { return SUCCEEDED(device->Acquire()); });
}

// Takes the pointer by reference and nulls it, so a second call or a device that was not made does
// nothing.
template <typename T>
void releaseDevice(T*& device) {
    if (device) {
        device->Unacquire();
        device->Release();
        device = nullptr;
    }
}

struct JoystickSearch {
    IDirectInputA* directInput;
    IDirectInputDeviceA* device;
};

// A joystick that cannot be created is passed over and the enumeration goes on; the first that can
// ends it, its reference left in search->device for create to own.
BOOL CALLBACK takeFirstJoystick(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
    auto* search = static_cast<JoystickSearch*>(context);
    if (SUCCEEDED(search->directInput->CreateDevice(instance->guidInstance, &search->device, nullptr))) {
        return DIENUM_STOP;
    }
    search->device = nullptr;
    return DIENUM_CONTINUE;
}

// The axis is named by its offset in the device's data format, so SetDataFormat must come first.
bool setRange(IDirectInputDevice2A* joystick, DWORD axis) {
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = axis;
    range.diph.dwHow = DIPH_BYOFFSET;
    range.lMin = -1000;
    range.lMax = 1000;
    return SUCCEEDED(joystick->SetProperty(DIPROP_RANGE, &range.diph));
}

bool setDeadZone(IDirectInputDevice2A* joystick, DWORD axis) {
    DIPROPDWORD deadZone = {};
    deadZone.diph.dwSize = sizeof deadZone;
    deadZone.diph.dwHeaderSize = sizeof deadZone.diph;
    deadZone.diph.dwObj = axis;
    deadZone.diph.dwHow = DIPH_BYOFFSET;
    // Deflections within the first tenth of the way from the centre to either end read as centred.
    deadZone.dwData = 1000;  // of 10000: 10 %
    return SUCCEEDED(joystick->SetProperty(DIPROP_DEADZONE, &deadZone.diph));
}

}  // namespace

InputDevice::InputDevice() : impl_(std::make_unique<Impl>()) {}

InputDevice::~InputDevice() {
    // joystick and joystickDevice are two interfaces of one device, each with its own reference:
    // Unacquire once, Release both. The DirectInput object goes last.
    releaseDevice(impl_->joystick);
    if (impl_->joystickDevice) impl_->joystickDevice->Release();
    releaseDevice(impl_->keyboard);
    releaseDevice(impl_->mouse);
    if (impl_->directInput) impl_->directInput->Release();
}

// Returns 1 when the set-up is complete. A mouse or keyboard that cannot be created is left null
// and tolerated, but one that cannot be acquired ends the set-up with 0.
int InputDevice::create(InstanceHandle instance, WindowHandle window, int exclusive) {
    Impl& impl = *impl_;
    HWND hwnd = static_cast<HWND>(window);
    if (impl.directInput) return 0;  // made once per object
    if (FAILED(DirectInputCreateA(static_cast<HINSTANCE>(instance), 0x0500, &impl.directInput, nullptr))) {
        impl.directInput = nullptr;
        return 0;
    }

    if (SUCCEEDED(impl.directInput->CreateDevice(GUID_SysMouse, &impl.mouse, nullptr))) {
        impl.mouse->SetDataFormat(&c_dfDIMouse);
        // exclusive concerns the mouse alone; the keyboard and joystick are shared in either case.
        DWORD level = exclusive ? (DISCL_EXCLUSIVE | DISCL_FOREGROUND) : (DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        impl.mouse->SetCooperativeLevel(hwnd, level);
        if (!acquire(impl.mouse)) return 0;
    } else {
        impl.mouse = nullptr;
    }

    if (SUCCEEDED(impl.directInput->CreateDevice(GUID_SysKeyboard, &impl.keyboard, nullptr))) {
        impl.keyboard->SetDataFormat(&c_dfDIKeyboard);
        impl.keyboard->SetCooperativeLevel(hwnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        if (!acquire(impl.keyboard)) return 0;
    } else {
        impl.keyboard = nullptr;
    }

    JoystickSearch search = {impl.directInput, nullptr};
    impl.directInput->EnumDevices(DIDEVTYPE_JOYSTICK, takeFirstJoystick, &search, DIEDFL_ATTACHEDONLY);
    // Having no joystick attached counts as success.
    if (!search.device) return 1;
    impl.joystickDevice = search.device;
    if (FAILED(impl.joystickDevice->QueryInterface(IID_IDirectInputDevice2A,
                                                   reinterpret_cast<void**>(&impl.joystick)))) {
        impl.joystick = nullptr;
        return 0;
    }
    // The || chain runs left to right and stops at the first failure, which keeps the data format
    // ahead of the axis properties.
    if (FAILED(impl.joystick->SetDataFormat(&c_dfDIJoystick)) ||
        FAILED(impl.joystick->SetCooperativeLevel(hwnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)) ||
        !setRange(impl.joystick, DIJOFS_X) || !setRange(impl.joystick, DIJOFS_Y) ||
        !setDeadZone(impl.joystick, DIJOFS_X) || !setDeadZone(impl.joystick, DIJOFS_Y)) {
        return 0;
    }
    return acquire(impl.joystick) ? 1 : 0;
}

void InputDevice::refresh() {
    Impl& impl = *impl_;
    if (!impl.keyboard) return;
    // Foreground devices lose their acquisition when the window loses the focus, so a failure here
    // is an ordinary event.
    if (SUCCEEDED(impl.keyboard->GetDeviceState(sizeof impl.keys, impl.keys))) return;
    // Focus lost or the device taken: every key reads as released once it is ours again.
    IDirectInputDeviceA* keyboard = impl.keyboard;
    kit::recoverKeyboard(impl.keys, [keyboard] { return SUCCEEDED(keyboard->Acquire()); });
}

// The raw DirectInput byte: the high bit (0x80) is set while the key is down. Codes past the table
// read as released.
uint8_t InputDevice::keyState(uint16_t scanCode) const { return scanCode < 256 ? impl_->keys[scanCode] : 0; }
