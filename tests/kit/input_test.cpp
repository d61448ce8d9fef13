// tests/kit/input_test.cpp -- the re-acquire rule both the Windows and the headless kit run, and the
// headless keyboard: the key schedule by frame and the failed reads it replays.
#include <gtest/gtest.h>

#include "kit/input.h"
#include "kit/reacquire.h"
#include "kit/soft/headless/headless.h"

namespace {

// A device whose Acquire fails `failures` times before it succeeds: the rule tries 51 times, and only
// a device it gets back clears the keys.
TEST(ReacquireRule, TriesFiftyOneTimesAndClearsOnlyWhatItGetsBack) {
    struct Case {
        int failures;
        int attempts;
        bool cleared;
    } cases[] = {{0, 1, true}, {1, 2, true}, {50, 51, true}, {51, 51, false}, {1000, 51, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        uint8_t keys[256] = {};
        keys[KeyNumpad8] = KeyHeld;
        int calls = 0;
        kit::recoverKeyboard(keys, [&] { return ++calls > c.failures; });
        EXPECT_EQ(calls, c.attempts);
        EXPECT_EQ(keys[KeyNumpad8], c.cleared ? 0 : KeyHeld);
    }
}

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(input.create(nullptr, nullptr, 1), 1);
        headless::setKeySchedule(input, {{2, 3, {KeyNumpad8}}, {3, 6, {KeyLeftShift, 300}}});
    }
    bool held(uint16_t code) const { return (input.keyState(code) & KeyHeld) != 0; }
    InputDevice input;
};

TEST_F(Keyboard, ScheduleCountsRefreshesFromOne) {
    const bool north[] = {false, true, true, false, false, false, false};
    const bool shift[] = {false, false, true, true, true, true, false};
    for (int frame = 1; frame <= 7; ++frame) {
        input.refresh();
        EXPECT_EQ(headless::refreshCount(input), frame);
        EXPECT_EQ(held(KeyNumpad8), north[frame - 1]) << frame;
        EXPECT_EQ(held(KeyLeftShift), shift[frame - 1]) << frame;
        EXPECT_EQ(input.keyState(300), 0) << "codes of 256 and above read as released";
    }
}

TEST_F(Keyboard, NothingIsReadBeforeCreate) {
    InputDevice fresh;
    headless::setKeySchedule(fresh, {{1, 5, {KeyEscape}}});
    fresh.refresh();
    EXPECT_EQ(fresh.keyState(KeyEscape), 0);
}

TEST_F(Keyboard, FailedReadReacquiresAndClearsTheFrame) {
    input.refresh();
    input.refresh();
    ASSERT_TRUE(held(KeyNumpad8));
    headless::failKeyboardReads(input, 1);
    input.refresh();  // frame 3 would hold both keys
    EXPECT_FALSE(held(KeyNumpad8));
    EXPECT_FALSE(held(KeyLeftShift));
    input.refresh();  // frame 4 reads again
    EXPECT_TRUE(held(KeyLeftShift));
}

TEST_F(Keyboard, ReacquireThatNeverSucceedsKeepsTheOldState) {
    input.refresh();
    input.refresh();
    headless::failKeyboardReads(input, 2, 51 + 10);
    input.refresh();  // all 51 attempts fail: frame 2's state stays
    EXPECT_TRUE(held(KeyNumpad8));
    input.refresh();  // the eleventh attempt of the next frame succeeds and clears
    EXPECT_FALSE(held(KeyNumpad8));
    EXPECT_FALSE(held(KeyLeftShift));
    input.refresh();
    EXPECT_TRUE(held(KeyLeftShift));
}

}  // namespace
