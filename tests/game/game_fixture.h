// tests/game/game_fixture.h -- a game started on a fixture folder, on a headless screen.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "actors/actor_list.h"
#include "actors/hero.h"
#include "fixture_files.h"
#include "game/game.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"

namespace gametest {

// A game started in a fixture folder on a headless screen, 32-bit unless told. The folder is the
// working folder only while the game starts: the game opens its files by bare name then.
class GameOnFixture {
public:
    GameOnFixture(const MapLayout& layout, int wanderers, int depth = 32) : folder_(layout) {
        headless::clearRecords();
        headless::setMidiAvailable(true);
        headless::setSoundDeviceAvailable(true);
        headless::setDesktopDepth(screen_, depth);
        screen_.openWindowed(nullptr, 640, 480);
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        game_ = std::make_unique<CGame>(&screen_, nullptr, nullptr, wanderers);
        std::filesystem::current_path(before);
    }
    CGame& game() { return *game_; }
    Screen& screen() { return screen_; }
    CHero& hero() { return *game_->hero; }

    // Holds the keys for the next `frames` keyboard reads (one per handleInput).
    void holdKeys(std::vector<uint16_t> keys, int frames = 1) {
        const int next = headless::refreshCount(game_->input) + 1;
        headless::setKeySchedule(game_->input, {{next, next + frames - 1, std::move(keys)}});
    }
    int soundsStarted() const { return game_->soundSystem ? headless::soundsStarted(*game_->soundSystem) : 0; }

    // The frame as the shell draws it, presented, and one pixel of the picture.
    void drawAndPresent() {
        screen_.backBuffer().clear(0);
        game_->draw();
        screen_.present(1);
    }
    Rgb pixel(int x, int y) const {
        const std::vector<uint8_t>& picture = headless::lastPicture(screen_);
        const size_t at = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
        return {picture[at], picture[at + 1], picture[at + 2]};
    }

private:
    FixtureFolder folder_;
    Screen screen_;
    std::unique_ptr<CGame> game_;
};

}  // namespace gametest
