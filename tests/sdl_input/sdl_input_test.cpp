// tests/sdl_input/sdl_input_test.cpp -- what the game reads on the SDL back end from keys beyond the
// keypad and from gamepads, on SDL's dummy video driver and its virtual joysticks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kit/input.h"
#include "kit/sdl/sdl_kit.h"

namespace {

// The nine keys the game reads, in the order it tries them, and the letter each shows as here.
struct GameKey {
    uint16_t code;
    char name;
};
constexpr GameKey GameKeys[] = {
    {KeyNumpad8, '8'}, {KeyNumpad9, '9'}, {KeyNumpad6, '6'}, {KeyNumpad3, '3'}, {KeyNumpad2, '2'},
    {KeyNumpad1, '1'}, {KeyNumpad4, '4'}, {KeyNumpad7, '7'}, {KeyLeftShift, 'F'},
};

class SdlInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void SetUp() override {
        ASSERT_EQ(input.create(nullptr, nullptr, 1), 1);
        releaseAll();
    }
    void TearDown() override { releaseAll(); }

    // The dummy driver has no keyboard; SDL's own key state is written as a keyboard's events would.
    static Uint8* keyboard() { return const_cast<Uint8*>(SDL_GetKeyboardState(nullptr)); }
    static void releaseAll() { SDL_ResetKeyboard(); }
    static void hold(std::initializer_list<SDL_Scancode> keys) {
        for (SDL_Scancode key : keys) keyboard()[key] = 1;
    }

    // The game's keys held after a refresh, as their letters in the game's order ("" for none).
    std::string gameKeysHeld() {
        input.refresh();
        std::string held;
        for (const GameKey& key : GameKeys)
            if ((input.keyState(key.code) & KeyHeld) != 0) held += key.name;
        return held;
    }

    InputDevice input;
};

TEST_F(SdlInput, ArrowsWasdSpaceAndRightShiftReadAsTheKeypadAndLeftShift) {
    struct Case {
        std::initializer_list<SDL_Scancode> keys;
        const char* held;
    };
    const Case cases[] = {
        // One key: its direction's digit; the fire keys as Left Shift.
        {{SDL_SCANCODE_UP}, "8"}, {{SDL_SCANCODE_RIGHT}, "6"}, {{SDL_SCANCODE_DOWN}, "2"}, {{SDL_SCANCODE_LEFT}, "4"},
        {{SDL_SCANCODE_W}, "8"}, {{SDL_SCANCODE_D}, "6"}, {{SDL_SCANCODE_S}, "2"}, {{SDL_SCANCODE_A}, "4"},
        {{SDL_SCANCODE_SPACE}, "F"}, {{SDL_SCANCODE_RSHIFT}, "F"}, {{SDL_SCANCODE_LSHIFT}, "F"},
        // Two at right angles: the diagonal's digit alone, as a keypad player would press it.
        {{SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, "9"}, {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN}, "3"},
        {{SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT}, "1"}, {{SDL_SCANCODE_LEFT, SDL_SCANCODE_UP}, "7"},
        {{SDL_SCANCODE_W, SDL_SCANCODE_D}, "9"}, {{SDL_SCANCODE_S, SDL_SCANCODE_A}, "1"},
        {{SDL_SCANCODE_W, SDL_SCANCODE_RIGHT}, "9"},
        // Opposite keys steer nowhere; of three, the odd one steers.
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}, ""}, {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, ""},
        {{SDL_SCANCODE_W, SDL_SCANCODE_S}, ""}, {{SDL_SCANCODE_A, SDL_SCANCODE_RIGHT}, ""},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, ""},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, "8"},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE}, "9F"},
        // The keypad reads as itself; with arrows as well, both digits are held and the game's order
        // picks, as for two keypad keys.
        {{SDL_SCANCODE_KP_8}, "8"}, {{SDL_SCANCODE_KP_9}, "9"}, {{SDL_SCANCODE_KP_6}, "6"}, {{SDL_SCANCODE_KP_3}, "3"},
        {{SDL_SCANCODE_KP_2}, "2"}, {{SDL_SCANCODE_KP_1}, "1"}, {{SDL_SCANCODE_KP_4}, "4"}, {{SDL_SCANCODE_KP_7}, "7"},
        {{SDL_SCANCODE_KP_5}, ""},
        {{SDL_SCANCODE_KP_8, SDL_SCANCODE_RIGHT}, "86"},
        {{SDL_SCANCODE_KP_2, SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}, "27"},
        {{SDL_SCANCODE_KP_6, SDL_SCANCODE_SPACE}, "6F"},
    };
    for (const Case& c : cases) {
        releaseAll();
        hold(c.keys);
        std::string names;
        for (SDL_Scancode key : c.keys) names += std::string(SDL_GetScancodeName(key)) + " ";
        EXPECT_EQ(gameKeysHeld(), c.held) << names;
    }
    releaseAll();
    EXPECT_EQ(gameKeysHeld(), "") << "released keys stay held";
}

// A virtual pad with SDL's standard layout, driven as a player would.
class Pad {
public:
    Pad() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) joystick_ = SDL_JoystickOpen(index);
    }
    ~Pad() { pullOut(); }
    Pad(const Pad&) = delete;
    Pad& operator=(const Pad&) = delete;

    bool plugged() const { return joystick_ != nullptr; }
    void stick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, y);
    }
    void press(std::initializer_list<SDL_GameControllerButton> buttons) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(joystick_, b, 0);
        for (SDL_GameControllerButton b : buttons) SDL_JoystickSetVirtualButton(joystick_, b, 1);
    }
    void pullOut() {
        if (joystick_ == nullptr) return;
        // Device indices move up when a pad before this one goes; the instance stays.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
};

// The pads' comings and goings reach the kit as they do from the game's event loop.
class Gamepad : public SdlInput {
protected:
    // The events of this pass, as the game's loop hands them on; the state then is SDL's newest.
    static void pump() {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
            sdlkit::handleControllerEvent(event);
    }
    std::string padKeysHeld() {
        pump();
        return gameKeysHeld();
    }
};

TEST_F(Gamepad, StickSectorsDeadZoneDpadAndFireButtons) {
    Pad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    struct Case {
        Sint16 x;
        Sint16 y;
        std::initializer_list<SDL_GameControllerButton> buttons;
        const char* held;
    };
    const auto none = std::initializer_list<SDL_GameControllerButton>{};
    const Case cases[] = {
        // The left stick in its eight sectors; y grows downward.
        {0, -32768, none, "8"}, {23000, -23000, none, "9"}, {32767, 0, none, "6"}, {23000, 23000, none, "3"},
        {0, 32767, none, "2"}, {-23000, 23000, none, "1"}, {-32768, 0, none, "4"}, {-23000, -23000, none, "7"},
        // Either side of 22.5 degrees from east.
        {30000, -11000, none, "6"}, {30000, -14000, none, "9"},
        // Resting off centre inside the dead zone steers nowhere; just outside it does.
        {0, 0, none, ""}, {7000, 0, none, ""}, {5000, -5000, none, ""}, {0, -9000, none, "8"},
        // The d-pad as the arrows; held, it wins over the stick.
        {0, 0, {SDL_CONTROLLER_BUTTON_DPAD_UP}, "8"}, {0, 0, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, "6"},
        {0, 0, {SDL_CONTROLLER_BUTTON_DPAD_DOWN}, "2"}, {0, 0, {SDL_CONTROLLER_BUTTON_DPAD_LEFT}, "4"},
        {0, 0, {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, "9"},
        {0, 0, {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN}, ""},
        {32767, 0, {SDL_CONTROLLER_BUTTON_DPAD_UP}, "8"},
        // South and west fire; east and north do nothing.
        {0, 0, {SDL_CONTROLLER_BUTTON_A}, "F"}, {0, 0, {SDL_CONTROLLER_BUTTON_X}, "F"},
        {0, 0, {SDL_CONTROLLER_BUTTON_B}, ""}, {0, 0, {SDL_CONTROLLER_BUTTON_Y}, ""},
        {0, 0, {SDL_CONTROLLER_BUTTON_START}, ""},
        {-32768, 0, {SDL_CONTROLLER_BUTTON_A}, "4F"},
    };
    for (const Case& c : cases) {
        pad.stick(c.x, c.y);
        pad.press(c.buttons);
        std::string buttons;
        for (SDL_GameControllerButton b : c.buttons) buttons += std::string(SDL_GameControllerGetStringForButton(b)) + " ";
        EXPECT_EQ(padKeysHeld(), c.held) << "stick " << c.x << "," << c.y << " " << buttons;
    }
}

TEST_F(Gamepad, PlugInAndPullOutWhileTheGameRuns) {
    EXPECT_EQ(padKeysHeld(), "");
    auto first = std::make_unique<Pad>();
    ASSERT_TRUE(first->plugged()) << SDL_GetError();
    first->press({SDL_CONTROLLER_BUTTON_A});
    EXPECT_EQ(padKeysHeld(), "F") << "a pad plugged in after the start";

    // A second pad steers too; each gives its own digit, as a second keypad key would.
    Pad second;
    second.stick(32767, 0);
    EXPECT_EQ(padKeysHeld(), "6F");

    // Pulled out with fire held: it fires no more; the other pad plays on.
    first->pullOut();
    EXPECT_EQ(padKeysHeld(), "6");
    second.pullOut();
    EXPECT_EQ(padKeysHeld(), "");

    // And in again.
    first = std::make_unique<Pad>();
    first->stick(0, 32767);
    EXPECT_EQ(padKeysHeld(), "2");
    hold({SDL_SCANCODE_SPACE});
    EXPECT_EQ(padKeysHeld(), "2F") << "the keyboard and a pad together";
}

}  // namespace
