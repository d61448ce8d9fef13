// tests/web/web_logic_test.cpp -- the plain parts of the web back end: the canvas's RGBA against the
// soft kit's own picture conversion, the page's keys and the pads on the keypad, the 60 Hz pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/web/web_pace.h"
#include "kit/input.h"
#include "kit/pixel_format.h"
#include "kit/soft/png.h"
#include "kit/web/web_keymap.h"
#include "kit/web/web_picture.h"

namespace {

// Pixels of every depth, with rows padded beyond their width as the soft kit's can be.
struct PixelCase {
    int depth;
};

class CanvasPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(CanvasPixels, RgbaMatchesTheKitsPictureAndTheReference) {
    constexpr int Width = 37;
    constexpr int Height = 5;
    const PixelFormat format = kit::pixelFormatForDepth(GetParam().depth);
    const int32_t pitch = Width * format.bytesPerPixel() + 6;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * Height);
    std::mt19937 random(7);
    for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random());
    PaletteEntry palette[256];
    kit::fillDefaultPalette(palette);

    std::vector<uint8_t> rgb;
    soft::pixelsToRgb(pixels.data(), pitch, Width, Height, format, palette, rgb);
    std::vector<uint8_t> fast(Width * Height * 4);
    std::vector<uint8_t> reference(Width * Height * 4);
    webkit::toRgba(pixels.data(), pitch, Width, Height, format, palette, fast.data());
    webkit::toRgbaReference(pixels.data(), pitch, Width, Height, format, palette, reference.data());
    EXPECT_EQ(fast, reference);
    for (int i = 0; i < Width * Height; ++i) {
        ASSERT_EQ(std::memcmp(&reference[i * 4], &rgb[i * 3], 3), 0) << "pixel " << i;
        ASSERT_EQ(reference[i * 4 + 3], 0xFF) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, CanvasPixels,
                         ::testing::Values(PixelCase{8}, PixelCase{15}, PixelCase{16}, PixelCase{24}, PixelCase{32}));

TEST(PageKeys, CodesBecomeTheScanCodesTheGameReads) {
    const struct {
        const char* code;
        uint8_t dik;
    } cases[] = {
        {"Numpad8", KeyNumpad8}, {"Numpad1", KeyNumpad1}, {"ShiftLeft", KeyLeftShift}, {"Escape", KeyEscape},
        {"Enter", KeyReturn},    {"ArrowUp", 0xC8},       {"KeyW", 0x11},              {"ShiftRight", 0x36},
        {"Numpad5", 0x4C},       {"Unheard", 0},          {"", 0},                     {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(webkit::directInputCode(c.code), c.dik) << (c.code ? c.code : "null");
}

TEST(PageKeys, OnlyScrollingAndGameKeysAreKeptFromThePage) {
    for (const char* code : {"Numpad8", "NumpadEnter", "ArrowLeft", "Space", "PageDown", "Home"})
        EXPECT_TRUE(webkit::isGameKey(code)) << code;
    for (const char* code : {"KeyR", "F5", "F12", "Tab", "ShiftLeft", "Escape"})
        EXPECT_FALSE(webkit::isGameKey(code)) << code;
}

// Which keypad key (or Left Shift) the extra controls hold, for keys and a pad.
struct SteerCase {
    const char* name;
    std::vector<const char*> keys;
    webkit::PadState pad;
    std::vector<uint16_t> held;
};

class Steering : public ::testing::TestWithParam<SteerCase> {};

TEST_P(Steering, ExtraControlsHoldTheKeypad) {
    const SteerCase& c = GetParam();
    uint8_t keys[256] = {};
    for (const char* code : c.keys) keys[webkit::directInputCode(code)] = KeyHeld;
    webkit::steer(keys, c.pad);
    const uint16_t watched[] = {KeyNumpad7, KeyNumpad8, KeyNumpad9, KeyNumpad4, KeyNumpad6,
                                KeyNumpad1, KeyNumpad2, KeyNumpad3, KeyLeftShift};
    for (uint16_t code : watched) {
        const bool expected = std::find(c.held.begin(), c.held.end(), code) != c.held.end();
        EXPECT_EQ((keys[code] & KeyHeld) != 0, expected) << c.name << ", scan code " << code;
    }
}

webkit::PadState pad(bool up, bool down, bool left, bool right, bool fire) { return {up, down, left, right, fire}; }

INSTANTIATE_TEST_SUITE_P(
    KeysAndPads, Steering,
    ::testing::Values(SteerCase{"nothing", {}, {}, {}},
                      SteerCase{"arrow up", {"ArrowUp"}, {}, {KeyNumpad8}},
                      SteerCase{"W and D", {"KeyW", "KeyD"}, {}, {KeyNumpad9}},
                      SteerCase{"down and left", {"ArrowDown", "ArrowLeft"}, {}, {KeyNumpad1}},
                      SteerCase{"S and right arrow", {"KeyS", "ArrowRight"}, {}, {KeyNumpad3}},
                      SteerCase{"up and left", {"ArrowUp", "KeyA"}, {}, {KeyNumpad7}},
                      SteerCase{"opposites cancel", {"ArrowUp", "ArrowDown"}, {}, {}},
                      SteerCase{"keypad left alone", {"Numpad6", "ShiftLeft"}, {}, {KeyNumpad6, KeyLeftShift}},
                      SteerCase{"pad east", {}, pad(false, false, false, true, false), {KeyNumpad6}},
                      SteerCase{"pad and key make a diagonal", {"ArrowUp"}, pad(false, false, true, false, false),
                                {KeyNumpad7}},
                      SteerCase{"pad fires", {}, pad(false, false, false, false, true), {KeyLeftShift}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Pads, TheStickPointsPastHalfWayAndTheDpadAlways) {
    const webkit::PadState resting = webkit::padFromAxes(0.3, -0.4, false, false, false, false, false);
    EXPECT_FALSE(resting.up || resting.down || resting.left || resting.right || resting.fire);
    const webkit::PadState stick = webkit::padFromAxes(0.9, -0.8, false, false, false, false, false);
    EXPECT_TRUE(stick.right && stick.up && !stick.left && !stick.down);
    const webkit::PadState dpad = webkit::padFromAxes(0.0, 0.0, false, true, true, false, true);
    EXPECT_TRUE(dpad.down && dpad.left && dpad.fire && !dpad.up && !dpad.right);
}

// Game frames over one second of callbacks at a display's rate, and the most one callback ran.
struct PaceCase {
    double displayHz;
    int framesPerSecond;
    int mostPerCallback;
};

class Pace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pace, SixtyFramesASecondWhateverTheDisplay) {
    webpace::FramePacer pacer;
    const double period = 1000.0 / GetParam().displayHz;
    pacer.framesDue(1000.0);  // the first callback starts counting
    int total = 0;
    int most = 0;
    for (int i = 1; i <= static_cast<int>(GetParam().displayHz); ++i) {
        const int due = pacer.framesDue(1000.0 + i * period);
        total += due;
        most = std::max(most, due);
    }
    EXPECT_NEAR(total, GetParam().framesPerSecond, 1);
    EXPECT_EQ(most, GetParam().mostPerCallback);
}

INSTANTIATE_TEST_SUITE_P(Displays, Pace,
                         ::testing::Values(PaceCase{60, 60, 1}, PaceCase{59.94, 60, 1}, PaceCase{75, 60, 1},
                                           PaceCase{120, 60, 1}, PaceCase{144, 60, 1}, PaceCase{30, 60, 2}));

TEST(Pace, AHiddenTabResumesWithoutABurst) {
    webpace::FramePacer pacer;
    double now = 0.0;
    for (int i = 0; i < 10; ++i) pacer.framesDue(now += webpace::FrameMs);
    EXPECT_EQ(pacer.framesDue(now += 5000.0), 1) << "five seconds away: one frame, not three hundred";
    EXPECT_EQ(pacer.framesDue(now += webpace::FrameMs), 1);
    EXPECT_EQ(pacer.framesDue(now += 100.0), webpace::MaxCatchUp) << "a stall catches up only so far";
    EXPECT_EQ(pacer.framesDue(now += webpace::FrameMs), 1) << "and does not owe the rest";
    pacer.reset();
    EXPECT_EQ(pacer.framesDue(now += 1.0), 1);
}

}  // namespace
