// tests/app/shell_test.cpp -- the shell core on the headless back end: start-up, frames, the
// display switch and shutdown, and the guards against messages that arrive after a close.
#include <gtest/gtest.h>

#include "actors/hero.h"
#include "app/shell.h"
#include "game/game.h"
#include "kit/screen.h"
#include "kit/surface.h"
#include "kit/soft/headless/headless.h"
#include "support/data_folder.h"
#include "app/builtin_resources.h"

namespace {

// Counts calls of the style callback, which takes no argument and so needs its counter at file
// scope. SetUp sets it back to zero for each test.
int styleChanges = 0;
void countStyleChange() { ++styleChanges; }
// No level is passed along, so start-up reads Map.fmp from the data folder.
const ShellSetup ThreeWanderers{3, countStyleChange};

using testsupport::DataFolder;

// The shell keeps its game, screen and mode in globals, so each test begins in windowed mode and
// closes whatever it started. Closing when nothing runs is harmless, so TearDown suits tests that
// have already shut down.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DataFolder::sourceHasData()) GTEST_SKIP() << "the data files are not built";
        // The background picture is built in, as in the programs.
        registerBuiltinResources();
        styleChanges = 0;
        g_fullScreen = 0;
    }
    void TearDown() override {
        shutDown();
        g_fullScreen = 0;
    }
};

TEST_F(ShellTest, StartsRunsFramesAndShutsDown) {
    DataFolder data;
    // startUp answers nonzero for success, the reverse of switchDisplayMode, whose 0 is the good
    // answer.
    ASSERT_NE(startUp(ThreeWanderers), 0);
    ASSERT_TRUE(canRunFrame());
    ASSERT_NE(g_background, nullptr);
    EXPECT_TRUE(g_background->hasImage());
    for (int i = 0; i < 3; ++i) runFrame();
    EXPECT_EQ(headless::presentCount(*g_screen), 3);
    EXPECT_EQ(headless::lastPicture(*g_screen).size(), 640u * 480u * 3u);

    shutDown();
    EXPECT_EQ(g_game, nullptr);
    EXPECT_EQ(g_background, nullptr);
    EXPECT_EQ(g_screen, nullptr);
    shutDown();  // a second close finds nothing to free
    EXPECT_FALSE(canRunFrame());
    EXPECT_EQ(runFrame(), KitFailed);
    // The answer is 0 here as well as after a real switch, so only the mode flag and the callback
    // count show that nothing happened.
    EXPECT_EQ(switchDisplayMode(), 0);
    EXPECT_EQ(g_fullScreen, 0) << "a switch without a game changes nothing";
    EXPECT_EQ(styleChanges, 0);
}

TEST_F(ShellTest, FailedStartLeavesNothingToRunAndNamesItsStepAndFile) {
    struct Case {
        const char* missing;
        const char* says;
    };
    const Case cases[] = {
        {"Map.fmp", "the start-up step 'map (Map.fmp)' failed"},
        {"Music.Mid", "the start-up step 'music (Music.Mid)' failed"},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder lacking one file, and the shutdown at the end of the loop
        // body comes before that folder goes.
        DataFolder data({c.missing});
        EXPECT_EQ(startUp(ThreeWanderers), 0) << c.missing;
        EXPECT_FALSE(canRunFrame()) << c.missing;
        EXPECT_EQ(runFrame(), KitFailed) << c.missing;
        EXPECT_EQ(startFailure(), c.says);
        shutDown();
    }
}

TEST_F(ShellTest, SwitchGoesFullScreenAtSixteenBitsAndBack) {
    DataFolder data;
    ASSERT_NE(startUp(ThreeWanderers), 0);
    runFrame();
    // Moved off the start at 160, so that a game made anew can be told from one carried over the
    // switch.
    g_game->hero->x = 320;

    EXPECT_EQ(switchDisplayMode(), 0);
    EXPECT_EQ(g_fullScreen, 1);
    EXPECT_TRUE(g_screen->isFullScreen());
    EXPECT_EQ(g_screen->pixelFormat().bitsPerPixel, 16);
    EXPECT_EQ(styleChanges, 1);
    ASSERT_TRUE(canRunFrame());
    EXPECT_EQ(g_game->hero->x, 160) << "the game starts over on the map";
    runFrame();

    EXPECT_EQ(switchDisplayMode(), 0);
    EXPECT_EQ(g_fullScreen, 0);
    EXPECT_FALSE(g_screen->isFullScreen());
    // Going back restores the desktop's depth as well as the window, so pictures made for 16 bits
    // would no longer fit.
    EXPECT_EQ(g_screen->pixelFormat().bitsPerPixel, 32);
    EXPECT_EQ(styleChanges, 2);
    EXPECT_EQ(g_screen->width(), 640);
    EXPECT_EQ(g_screen->height(), 480);
    ASSERT_TRUE(canRunFrame());
    runFrame();
}

TEST_F(ShellTest, SwitchWhoseReloadFailsRunsNoFrame) {
    DataFolder data;
    ASSERT_NE(startUp(ThreeWanderers), 0);
    // The switch loads the map from disk again, so a file removed after a good start makes the
    // reload fail.
    data.remove("Map.fmp");
    switchDisplayMode();
    EXPECT_FALSE(canRunFrame());
    // The screen outlives the failed reload and can still be asked for its count; an equal count
    // afterwards proves that the refused frame showed nothing.
    const int presented = headless::presentCount(*g_screen);
    EXPECT_EQ(runFrame(), KitFailed);
    EXPECT_EQ(headless::presentCount(*g_screen), presented);
}

}  // namespace
