// tests/web/web_touch_test.cpp -- fingers on the page's touch controls as the keys the game reads: the
// pad's eight sectors and its still middle, two fingers at once, a finger that slides off its control.
#include <gtest/gtest.h>

#include <array>

#include "kit/input.h"
#include "kit/steering.h"
#include "kit/web/web_touch.h"

namespace {

using webkit::TouchControl;
using webkit::TouchFingers;

constexpr double Size = 160;  // the pad's box, CSS pixels

// The game's keys after a refresh with the fingers as the only pad.
std::array<uint8_t, 256> keysOf(const TouchFingers& fingers) {
    std::array<uint8_t, 256> keys{};
    const kit::PadState pad = fingers.pad();
    kit::addSteering(keys.data(), &pad, 1);
    return keys;
}

uint16_t steeredKey(const TouchFingers& fingers) { return kit::keypadKeyForPad(fingers.pad()); }

TEST(TouchPad, EachSectorIsItsKeypadKeyAndTheMiddleNone) {
    const struct {
        double x, y;  // from the pad's middle toward its rim, y down
        uint16_t key;
    } cases[] = {
        {0, -60, KeyNumpad8}, {45, -45, KeyNumpad9}, {60, 0, KeyNumpad6}, {45, 45, KeyNumpad3},
        {0, 60, KeyNumpad2},  {-45, 45, KeyNumpad1}, {-60, 0, KeyNumpad4}, {-45, -45, KeyNumpad7},
        {12, -8, 0},          {0, 0, 0},             {70, -20, KeyNumpad6}, {20, -70, KeyNumpad8},
    };
    for (const auto& c : cases) {
        TouchFingers fingers;
        fingers.press(3, TouchControl::Pad, Size / 2 + c.x, Size / 2 + c.y, Size, Size);
        EXPECT_EQ(steeredKey(fingers), c.key) << c.x << "," << c.y;
        const auto keys = keysOf(fingers);
        if (c.key != 0) {
            EXPECT_EQ(keys[c.key], KeyHeld) << c.x << "," << c.y;
        }
        EXPECT_EQ(keys[KeyLeftShift], 0);
    }
}

TEST(TouchPad, ThePadAndTheFireButtonAtOnceHoldBothKeys) {
    TouchFingers fingers;
    fingers.press(0, TouchControl::Pad, Size, Size / 2, Size, Size);
    fingers.press(1, TouchControl::Fire, 40, 40, 80, 80);
    auto keys = keysOf(fingers);
    EXPECT_EQ(keys[KeyNumpad6], KeyHeld);
    EXPECT_EQ(keys[KeyLeftShift], KeyHeld);
    // The pad's finger back to the middle: fire alone, as Left Shift alone.
    fingers.move(0, Size / 2, Size / 2, Size, Size);
    keys = keysOf(fingers);
    EXPECT_EQ(keys[KeyNumpad6], 0);
    EXPECT_EQ(keys[KeyLeftShift], KeyHeld);
    fingers.lift(1);
    EXPECT_FALSE(fingers.pad().fire);
    EXPECT_EQ(steeredKey(fingers), 0);
    fingers.lift(0);
    EXPECT_EQ(keysOf(fingers), (std::array<uint8_t, 256>{}));
}

TEST(TouchPad, AFingerKeepsItsControlWhereverItSlides) {
    TouchFingers fingers;
    fingers.press(7, TouchControl::Pad, Size / 2, Size / 2, Size, Size);
    // Far beyond the pad's right edge, over the fire button: still the pad, steering east.
    fingers.move(7, Size * 3, Size / 2, Size, Size);
    EXPECT_EQ(steeredKey(fingers), KeyNumpad6);
    EXPECT_FALSE(fingers.pad().fire);
    // A finger on the fire button slid onto the pad does not steer.
    fingers.lift(7);
    fingers.press(8, TouchControl::Fire, 10, 10, 80, 80);
    fingers.move(8, -300, 10, 80, 80);
    EXPECT_TRUE(fingers.pad().fire);
    EXPECT_EQ(steeredKey(fingers), 0);
}

TEST(TouchPad, TheNewestFingerOnThePadSteers) {
    TouchFingers fingers;
    fingers.press(1, TouchControl::Pad, Size / 2, 0, Size, Size);
    fingers.press(2, TouchControl::Pad, 0, Size / 2, Size, Size);
    EXPECT_EQ(steeredKey(fingers), KeyNumpad4);
    fingers.lift(2);
    EXPECT_EQ(steeredKey(fingers), KeyNumpad8);
}

TEST(TouchPad, UnknownFingersAndTooManyAreIgnored) {
    TouchFingers fingers;
    fingers.move(5, 0, 0, Size, Size);
    fingers.lift(5);
    EXPECT_EQ(steeredKey(fingers), 0);
    for (int id = 0; id < static_cast<int>(TouchFingers::MaxFingers); ++id)
        fingers.press(id, TouchControl::Fire, 1, 1, 80, 80);
    fingers.press(100, TouchControl::Pad, Size, Size / 2, Size, Size);
    EXPECT_EQ(steeredKey(fingers), 0);
    fingers.press(0, TouchControl::Pad, Size, Size / 2, Size, Size);  // already down on fire
    EXPECT_EQ(steeredKey(fingers), 0);
    fingers.liftAll();
    EXPECT_FALSE(fingers.pad().fire);
    // A pad of no size steers nowhere rather than dividing by zero.
    fingers.press(1, TouchControl::Pad, 10, 10, 0, 0);
    EXPECT_EQ(steeredKey(fingers), 0);
}

TEST(TouchPad, KeypadDigitsAreWhatThePadLightsUp) {
    const struct {
        uint16_t key;
        char digit;
    } cases[] = {{KeyNumpad1, '1'}, {KeyNumpad2, '2'}, {KeyNumpad3, '3'}, {KeyNumpad4, '4'}, {KeyNumpad6, '6'},
                 {KeyNumpad7, '7'}, {KeyNumpad8, '8'}, {KeyNumpad9, '9'}, {0, '5'},          {KeyLeftShift, '5'}};
    for (const auto& c : cases) EXPECT_EQ(webkit::keypadDigit(c.key), c.digit) << c.key;
}

}  // namespace
