// tests/sdl/sdl_display_test.cpp -- the SDL display on SDL's dummy video driver: every back-buffer
// format reaches the window in its true colours, in a window and in full screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/pixel_format.h"
#include "kit/screen.h"
#include "kit/sdl/sdl_kit.h"

namespace {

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
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        ASSERT_NE(renderer, nullptr);
        int width = 0;
        int height = 0;
        ASSERT_EQ(SDL_GetRendererOutputSize(renderer, &width, &height), 0);
        // Read in output pixels, past the logical scaling.
        SDL_RenderSetLogicalSize(renderer, 0, 0);
        SDL_Rect middle{width / 2, height / 2, 1, 1};
        Uint32 pixel = 0;
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &middle, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
        red = static_cast<uint8_t>(pixel >> 16);
        green = static_cast<uint8_t>(pixel >> 8);
        blue = static_cast<uint8_t>(pixel);
    }

    SDL_Window* window = nullptr;
    Screen* screen = nullptr;
};

TEST_F(SdlDisplay, EveryDepthShowsItsColours) {
    struct Case {
        int depth;
        bool fullScreen;
    };
    const Case cases[] = {{0, false}, {8, true}, {15, true}, {16, true}, {24, true}, {32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        delete screen;
        screen = new Screen;
        ASSERT_NE(c.fullScreen ? screen->openFullScreen(window, 640, 480, c.depth, 0)
                               : screen->openWindowed(window, 640, 480),
                  0);
        const PixelFormat format = screen->pixelFormat();
        // A colour each format holds exactly: 5-bit channels keep their top bits.
        const uint8_t red = 0xC8;
        const uint8_t green = 0x30;
        const uint8_t blue = 0x88;
        uint32_t value = 0;
        if (format.isPalettised()) {
            PaletteEntry entry;
            entry.red = red;
            entry.green = green;
            entry.blue = blue;
            screen->setPaletteEntries(0, 77, 1, &entry);
            value = 77;
        } else {
            value = kit::packRgb(format, red, green, blue);
        }
        ASSERT_EQ(screen->backBuffer().clear(value), KitOk);
        ASSERT_EQ(screen->present(0), KitOk);
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        shownColour(r, g, b);
        uint8_t wantR = red;
        uint8_t wantG = green;
        uint8_t wantB = blue;
        if (!format.isPalettised()) kit::unpackRgb(format, value, wantR, wantG, wantB);
        // SDL widens 5- and 6-bit channels by its own rounding, a step apart from the kit's.
        EXPECT_NEAR(r, wantR, 2);
        EXPECT_NEAR(g, wantG, 2);
        EXPECT_NEAR(b, wantB, 2);
        EXPECT_EQ(screen->isFullScreen(), c.fullScreen);
        EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0, c.fullScreen);
    }
}

TEST_F(SdlDisplay, BackToTheWindowItWasAfterFullScreen) {
    struct Case {
        const char* what;
        int width;
        int height;
    };
    const Case cases[] = {{"as made", 640, 480}, {"made larger by the player", 1000, 700}};
    for (const Case& c : cases) {
        SDL_SetWindowSize(window, c.width, c.height);
        screen = new Screen;
        ASSERT_NE(screen->openFullScreen(window, 640, 480, 16, 0), 0) << c.what;
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << c.what << ": the pointer shows in full screen";
        screen->restoreDisplayMode();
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
        EXPECT_EQ(screen->pixelFormat().bitsPerPixel, 32) << "a 24-bit desktop keeps 32-bit back buffers";
        delete screen;
        screen = nullptr;
    }
}

TEST(SdlWindow, StartsScaledAndGrowsButNeverShrinksBelowThePicture) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Window* window = sdlkit::createMainWindow("Quazo", 640, 480, 2);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 960);
    SDL_GetWindowMinimumSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    sdlkit::destroyMainWindow(window);
}

}  // namespace
