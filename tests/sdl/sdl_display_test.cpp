// tests/sdl/sdl_display_test.cpp -- the SDL display on SDL's dummy video driver: every back-buffer
// format reaches the window in its true colours, in a window and in full screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kit/pixel_format.h"
#include "kit/screen.h"
#include "kit/sdl/sdl_kit.h"

namespace {

// Gives each test a window of its own and a Screen pointer for the test to fill. The Screen draws
// through the window's renderer, so TearDown deletes it before the window.
class SdlDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void SetUp() override {
        window = sdlkit::createMainWindow("Quazo - Demo by Tobrik (Lodvik Teram Duvale)", 640, 480);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        delete screen;
        sdlkit::destroyMainWindow(window);
    }

    // The colour the window shows at its middle, read back from the renderer.
    void shownColour(uint8_t& red, uint8_t& green, uint8_t& blue) {
        // The assertions need a function returning void, hence the reference parameters. When one
        // fails, only this helper returns, and the caller compares the zeros it passed in.
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        ASSERT_NE(renderer, nullptr);
        int width = 0;
        int height = 0;
        // The size is asked for because full-screen output need not be 640 by 480.
        ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &width, &height), 0);
        // Read in output pixels, past the logical scaling.
        SDL_RenderSetLogicalSize(renderer, 0, 0);
        SDL_Rect middle{width / 2, height / 2, 1, 1};
        Uint32 pixel = 0;
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &middle, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
        // The pixel is laid out as alpha, red, green, blue from the top. Each cast keeps the
        // lowest byte: 0xFFC83088 shifted by 16 is 0xFFC8, which becomes red 0xC8.
        red = static_cast<uint8_t>(pixel >> 16);
        green = static_cast<uint8_t>(pixel >> 8);
        blue = static_cast<uint8_t>(pixel);
    }

    SDL_Window* window = nullptr;
    // A test that deletes this must replace it or set it to null, or TearDown deletes it again.
    Screen* screen = nullptr;
};

TEST_F(SdlDisplay, EveryDepthShowsItsColours) {
    struct Case {
        int depth;
        bool fullScreen;
    };
    // The 0 in the windowed row is only a label for the trace, as openWindowed takes no depth.
    const Case cases[] = {{0, false}, {8, true}, {15, true}, {16, true}, {24, true}, {32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // The Screen of the previous case lets go of the window before a new one opens on it. In
        // the first round the pointer is null, which delete accepts.
        delete screen;
        screen = new Screen;
        ASSERT_NE(c.fullScreen ? screen->openFullScreen(window, 640, 480, c.depth, 0)
                               : screen->openWindowed(window, 640, 480),
                  0);
        // The format is taken from the opened screen and not worked out from the depth asked for,
        // so the packing below matches what the back buffer really holds.
        const PixelFormat format = screen->pixelFormat();
        // A colour each format holds exactly: 5-bit channels keep their top bits.
        const uint8_t red = 0xC8;
        // All three values are multiples of 8 (0xC8 is 25 x 8, 0x30 is 6 x 8, 0x88 is 17 x 8), so
        // dropping the low three bits loses nothing.
        const uint8_t green = 0x30;
        const uint8_t blue = 0x88;
        uint32_t value = 0;
        if (format.isPalettised()) {
            PaletteEntry entry;
            entry.red = red;
            entry.green = green;
            entry.blue = blue;
            // With a palette the pixel value is an index, so the colour goes into entry 77 alone
            // and the buffer is filled with 77.
            screen->setPaletteEntries(0, 77, 1, &entry);
            value = 77;
        } else {
            value = kit::packRgb(format, red, green, blue);
        }
        ASSERT_EQ(screen->backBuffer().clear(value), KitOk);
        // clear() touches only the back buffer; the window shows the colour after present().
        ASSERT_EQ(screen->present(0), KitOk);
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        shownColour(r, g, b);
        uint8_t wantR = red;
        uint8_t wantG = green;
        uint8_t wantB = blue;
        // Widening a 5-bit channel to 8 bits need not give the starting value back, so the packed
        // colour is unpacked by the kit for comparison. A palette entry holds full bytes and is
        // compared as it was set.
        if (!format.isPalettised()) kit::unpackRgb(format, value, wantR, wantG, wantB);
        // SDL widens 5- and 6-bit channels by its own rounding, a step apart from the kit's.
        EXPECT_NEAR(r, wantR, 2);
        EXPECT_NEAR(g, wantG, 2);
        EXPECT_NEAR(b, wantB, 2);
        EXPECT_EQ(screen->isFullScreen(), c.fullScreen);
        // SDL's desktop full-screen flag contains this bit too, so the check holds for either kind
        // of full screen.
        EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0, c.fullScreen);
    }
}

TEST_F(SdlDisplay, BackToTheWindowItWasAfterFullScreen) {
    struct Case {
        const char* what;
        int width;
        int height;
    };
    // The second size differs from the picture's, so a window put back to 640 by 480 instead of
    // its earlier size fails.
    const Case cases[] = {{"as made", 640, 480}, {"made larger by the player", 1000, 700}};
    for (const Case& c : cases) {
        SDL_SetWindowSize(window, c.width, c.height);
        screen = new Screen;
        ASSERT_NE(screen->openFullScreen(window, 640, 480, 16, 0), 0) << c.what;
        // SDL_QUERY reads the pointer's state without changing it.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << c.what << ": the pointer shows in full screen";
        screen->restoreDisplayMode();
        // The size passed here is the picture's, yet the window must return to the size it had
        // before full screen, 1000 by 700 in the second case.
        sdlkit::setFullScreen(window, false, 640, 480);
        ASSERT_NE(screen->openWindowed(window, 640, 480), 0) << c.what;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << c.what;
        EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u) << c.what;
        EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u) << c.what;
        EXPECT_STREQ(SDL_GetWindowTitle(window), "Quazo - Demo by Tobrik (Lodvik Teram Duvale)");
        // The full-screen format was 16 bits deep, so this also shows that the reopened window
        // does not keep it.
        EXPECT_EQ(screen->pixelFormat().bitsPerPixel, 32) << "a 24-bit desktop keeps 32-bit back buffers";
        delete screen;
        // Null again, so that TearDown does not delete the same Screen twice.
        screen = nullptr;
    }
}

// The colour of the window's output pixel (x, y), past the logical scaling.
void outputColour(SDL_Window* window, int x, int y, Uint32& pixel) {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    int logicalWidth = 0;
    int logicalHeight = 0;
    // The logical size is saved here and put back after the read, so the checks can call this
    // several times on one presented picture.
    SDL_RenderGetLogicalSize(renderer, &logicalWidth, &logicalHeight);
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    SDL_Rect at{x, y, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
    SDL_RenderSetLogicalSize(renderer, logicalWidth, logicalHeight);
    // Drops the alpha byte, so callers compare with plain 0 for black and 0xFFFFFF for white.
    pixel &= 0xFFFFFFu;
}

TEST_F(SdlDisplay, LargerWindowsScaleByWholeFactorsCentredUnlessAskedToFill) {
    struct Case {
        sdlkit::Scaling scaling;
        int width;
        int height;
        float scale;
        int left;  // the picture's first output column; black before it
        int top;
    };
    // At 1400 x 1000 the whole factor is 2: the picture is 1280 x 960, leaving 60 columns and 20
    // rows on each side. Fill takes the smaller ratio, 1000 / 480, about 2.083: the picture is
    // 1333.3 wide, which leaves 33.3 columns on each side and no rows.
    const Case cases[] = {
        {sdlkit::Scaling::Whole, 1400, 1000, 2.0f, 60, 20},
        {sdlkit::Scaling::Whole, 1000, 700, 1.0f, 180, 110},
        {sdlkit::Scaling::Whole, 640, 480, 1.0f, 0, 0},
        {sdlkit::Scaling::Fill, 1400, 1000, 1000.0f / 480, 33, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The scaling belongs to the whole program and not to one Screen, so it is set before the
        // Screen opens and put back after the loop.
        sdlkit::setScaling(c.scaling);
        SDL_SetWindowSize(window, c.width, c.height);
        delete screen;
        screen = new Screen;
        ASSERT_NE(screen->openWindowed(window, 640, 480), 0);
        // The whole back buffer is white, so a black pixel can only come from the margin around
        // the picture.
        ASSERT_EQ(screen->backBuffer().clear(kit::packRgb(screen->pixelFormat(), 0xFF, 0xFF, 0xFF)), KitOk);
        ASSERT_EQ(screen->present(0), KitOk);
        float scaleX = 0;
        float scaleY = 0;
        SDL_RenderGetScale(SDL_GetRenderer(window), &scaleX, &scaleY);
        EXPECT_FLOAT_EQ(scaleX, c.scale);
        EXPECT_FLOAT_EQ(scaleY, c.scale);
        Uint32 pixel = 0;
        // Without a margin, left - 1 would be -1, outside the window, so there is nothing to read.
        if (c.left > 0) {
            outputColour(window, c.left - 1, c.height / 2, pixel);
            EXPECT_EQ(pixel, 0u) << "left of the picture";
            // The first column after the picture: 1400 - 60 is 1340, the same as 60 + 1280.
            outputColour(window, c.width - c.left, c.height / 2, pixel);
            EXPECT_EQ(pixel, 0u) << "right of the picture";
        }
        if (c.top > 0) {
            outputColour(window, c.width / 2, c.top - 1, pixel);
            EXPECT_EQ(pixel, 0u) << "above the picture";
        }
        // One column in, because Fill's edge at 33.3 falls inside a column.
        outputColour(window, c.left + 1, c.top, pixel);
        EXPECT_EQ(pixel, 0xFFFFFFu) << "the picture's top-left corner";
    }
    sdlkit::setScaling(sdlkit::Scaling::Whole);
}

TEST(SdlWindow, ScaleFitsTheUsableScreen) {
    struct Case {
        int asked;
        int usableWidth;
        int usableHeight;
        int scale;
    };
    // 3 on 1280 x 1024 gives 2, as three times the picture needs 1920 x 1440; one pixel less than
    // 1280 brings 2 down to 1. A screen smaller than the picture and a request for 0 both give 1,
    // while a usable size of 0 x 0 sets no limit and the 3 stays.
    const Case cases[] = {
        {3, 1280, 1024, 2}, {2, 1280, 960, 2}, {2, 1279, 960, 1}, {8, 3840, 2160, 4},
        {4, 600, 400, 1},   {0, 1920, 1080, 1}, {3, 0, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdlkit::fittingScale(c.asked, 640, 480, c.usableWidth, c.usableHeight), c.scale)
            << c.asked << " on " << c.usableWidth << "x" << c.usableHeight;
}

TEST(SdlWindow, StartsAtTheLargestScaleThatFitsAndNeverShrinksBelowThePicture) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct Case {
        int asked;
        int width;
        int height;
    };
    // The dummy display is 1024 x 768.
    const Case cases[] = {{1, 640, 480}, {3, 640, 480}};
    // Even twice the picture, 1280 x 960, exceeds the display, so the request for 3 ends at 1, the
    // same as the request for 1.
    for (const Case& c : cases) {
        SDL_Window* window = sdlkit::createMainWindow("Quazo", 640, 480, c.asked);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_Rect usable{};
        // Asked after the window is made, because SDL knows its displays only once video has been
        // started.
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, c.width) << c.asked;
        EXPECT_EQ(height, c.height) << c.asked;
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        EXPECT_GE(x, usable.x) << c.asked;
        EXPECT_GE(y, usable.y) << c.asked;
        // The minimum is the picture's own size whatever scale was asked for. The two variables
        // are reused, so the window's size has to be checked before this.
        SDL_GetWindowMinimumSize(window, &width, &height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        sdlkit::destroyMainWindow(window);
    }
}

// Showing the window waits for the window manager's frame only where the frame could leave the
// screen and a frame can be learnt: not for a window with room around it, nor on a driver that has no
// frames (the dummy driver, as Wayland's). The fastest of three shows is timed, so that a loaded
// machine does not fail it; a wait for a frame that never comes takes a quarter of a second.
TEST(SdlWindow, ShowsWithoutWaitingForAFrameThatCannotMatterOrCannotCome) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct Case {
        int width;
        int height;
    };
    // The dummy display is 1024 x 768: room around the first, 12 pixels beside the second.
    const Case cases[] = {{640, 480}, {1000, 700}};
    for (const Case& c : cases) {
        // The largest value the type holds, so the first run always replaces it.
        Uint32 fastest = ~Uint32(0);
        for (int run = 0; run < 3; ++run) {
            // A new window for each run, so that every timing is of a first show. The clock starts
            // after creation, whose cost does not count.
            SDL_Window* window = sdlkit::createMainWindow("Quazo", c.width, c.height);
            ASSERT_NE(window, nullptr) << SDL_GetError();
            const Uint32 start = SDL_GetTicks();
            sdlkit::showMainWindow(window);
            // Unsigned subtraction gives the right span even if the tick counter wraps between the
            // two readings.
            fastest = std::min(fastest, SDL_GetTicks() - start);
            sdlkit::destroyMainWindow(window);
        }
        // The limit lies well under the quarter second of a wait and leaves a slow machine room
        // for a plain show.
        EXPECT_LT(fastest, 150u) << c.width << " x " << c.height;
    }
}

// Sets an environment variable for one scope, and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, since the pointer from getenv may no longer hold
        // once the variable is changed. had_ tells a variable set to nothing from one not set at
        // all.
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        // A null value means the variable is to be absent during the scope.
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps after someone else had changed it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used
    // below do.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(SdlVideo, NoDisplayIsAFailureNamingWhyAndTheUnseenDriversServeOnlyWhenNamed) {
    struct Case {
        const char* driver;
        const char* display;
        bool starts;
        const char* says;
    };
    const Case cases[] = {
        {"dummy", nullptr, true, ""},
        {"offscreen", nullptr, true, ""},
        {nullptr, nullptr, false, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {nullptr, ":65000", false, "no display (DISPLAY ':65000' cannot be opened)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver != nullptr ? c.driver : c.display != nullptr ? c.display : "nothing");
        ScopedEnvironment driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnvironment display("DISPLAY", c.display);
        // Cleared in every row, so that a Wayland session on the developer's machine cannot supply
        // the display the last two rows must lack.
        ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        std::string why;
        const bool started = sdlkit::startVideo(why);
        // The name is copied before video is shut down below, after which SDL no longer has a
        // current driver to name.
        const std::string current = started && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // SDL can have drivers that need neither variable. The skip ends the whole test, but the
        // rows that must start come first and have been checked by then.
        if (!c.starts && started) {
            GTEST_SKIP() << "this machine has a display without X11 or Wayland: " << current;
        }
        EXPECT_EQ(started, c.starts) << why;
        if (c.starts) {
            EXPECT_EQ(current, c.driver);
        }
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

}  // namespace
