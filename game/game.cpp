// game/game.cpp -- CGame's lifecycle: the start-up chain, release before a display switch, reload
// after it, and teardown.
#include "game/game.h"

#include <cstdio>
#include <new>
#include <string>

#include "actors/actor_list.h"
#include "actors/hero.h"
#include "actors/world.h"
#include "kit/bitmap.h"
#include "kit/report.h"
#include "kit/resources.h"
#include "kit/screen.h"
#include "kit/sound.h"
#include "kit/tile_sheet.h"
#include "map/tile_map.h"

namespace {

// Sheet geometry: frames and their count, as the sheets are drawn.
constexpr int HeroFrameSize = 48;
constexpr int HeroFrames = 40;
constexpr int BulletFrameSize = 16;
constexpr int BulletFrames = 40;
constexpr int ExplosionFrameSize = 32;
constexpr int ExplosionFrames = 5;

template <typename T>
void deleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

// The game goes on without the file; the player is told once, at start, what will be missing.
void noticeUnreadable(const char* file, const char* consequence) {
    kit::notice(std::string("cannot read ") + file + ": " + consequence);
}

// A sheet's file that is there but refused says why (a picture over the size limits names the limit);
// a missing one needs no reason.
void noticeUnreadableSheet(const char* file, const char* consequence) {
    std::string why;
    kit::Bitmap bitmap;
    if (std::FILE* there = kit::openRegularFile(file)) {
        std::fclose(there);
        if (!kit::loadBitmap(file, bitmap, &why)) {
            kit::notice(std::string("cannot read ") + file + ": " + why + "; " + consequence);
            return;
        }
    }
    noticeUnreadable(file, consequence);
}

struct SheetFile {
    TileSheet* CGame::*sheet;
    const char* file;
    const char* consequence;
};

}  // namespace

CGame::CGame(Screen* screenIn, InstanceHandle instanceIn, WindowHandle windowIn, int wanderers,
             std::vector<uint8_t> level)
    : wanderers_(wanderers), level_(std::move(level)) {
    // Seeded with its own first draw, so every run draws the same sequence.
    random_.seed(static_cast<uint32_t>(random_.next()));
    instance = instanceIn;
    screen = screenIn;
    window = windowIn;
    ready = initialise();
}

CGame::~CGame() {
    release();
    // The chain can stop before the music player exists; only a player that was made is stopped.
    if (music) {
        music->stop();
        deleteAndClear(music);
    }
    deleteAndClear(fireSound);
    deleteAndClear(soundSystem);
    // input is a member and goes last.
}

struct CGame::Link {
    StartStep step;
    bool (CGame::*run)();
};

bool CGame::runChain(const Link* links, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!(this->*links[i].run)()) {
            failedStep_ = links[i].step;
            return false;
        }
    }
    failedStep_ = StartStep::None;
    return true;
}

bool CGame::initialise() {
    static const Link chain[] = {
        {StartStep::Sound, &CGame::createSound},
        {StartStep::Input, &CGame::createInput},
        {StartStep::Sheets, &CGame::loadSheets},
        {StartStep::Map, &CGame::loadMap},
        {StartStep::Music, &CGame::startMusic},
        {StartStep::Actors, &CGame::spawnActors},
    };
    return runChain(chain, sizeof chain / sizeof chain[0]);
}

bool CGame::createInput() {
    return input.create(instance, window, 1) != 0;
}

bool CGame::loadSheets() {
    world = new (std::nothrow) CWorld;
    if (!world) return false;
    world->setRandom(&random_);
    if (!screen->loadPaletteFromBitmap(HeroSheetFile)) return false;

    heroSheet = nullptr;
    hero = nullptr;
    bulletSheet = nullptr;
    explosionSheet = nullptr;
    // A sheet whose bitmap is missing is still made; it draws nothing.
    heroSheet = new (std::nothrow)
        TileSheet(*screen, HeroSheetFile, HeroFrameSize, HeroFrameSize, HeroFrames, PlacementAny);
    if (!heroSheet) return false;
    bulletSheet = new (std::nothrow)
        TileSheet(*screen, BulletSheetFile, BulletFrameSize, BulletFrameSize, BulletFrames, PlacementAny);
    if (!bulletSheet) return false;
    explosionSheet = new (std::nothrow) TileSheet(*screen, ExplosionSheetFile, ExplosionFrameSize,
                                                  ExplosionFrameSize, ExplosionFrames, PlacementAny);
    if (!explosionSheet) return false;
    // Said at start only: a display switch reloads the same files.
    if (!ready) {
        static const SheetFile sheets[] = {
            {&CGame::heroSheet, HeroSheetFile, "the hero and the wanderers are not drawn"},
            {&CGame::bulletSheet, BulletSheetFile, "the bullets are not drawn"},
            {&CGame::explosionSheet, ExplosionSheetFile, "the explosions are not drawn"},
        };
        for (const SheetFile& entry : sheets) {
            if (!(this->*entry.sheet)->hasImage()) noticeUnreadableSheet(entry.file, entry.consequence);
        }
    }

    world->setSheet(HeroSheet, heroSheet);
    world->setSheet(BulletSheet, bulletSheet);
    world->setSheet(ExplosionSheet, explosionSheet);

    actors = new (std::nothrow) CActorList;
    if (!actors) return false;
    world->setActorList(actors);
    return true;
}

bool CGame::loadMap() {
    map = new (std::nothrow) CTileMap;
    if (!map) return false;
    // Black is the transparent colour of the map's foreground graphics.
    map->setColorKey(0);
    const int loaded = level_.empty()
                           ? map->load(*screen, MapFile, 0, 0, screen->width(), screen->height())
                           : map->loadFromMemory(*screen, level_.data(), level_.size(), 0, 0, screen->width(), screen->height());
    if (loaded == -1) return false;
    map->resetAnimations();
    world->setMap(map);
    return true;
}

bool CGame::createSound() {
    // A missing or broken sound never stops the game; firing is then silent.
    soundSystem = new (std::nothrow) SoundSystem;
    if (soundSystem) soundSystem->create(window);
    fireSound = new (std::nothrow) SoundSample;
    // Without a device the sample is silent anyway, and the device has said so itself.
    if (fireSound && soundSystem && !fireSound->load(*soundSystem, FireSoundFile, FireSoundBuffers) &&
        soundSystem->hasDevice())
        noticeUnreadable(FireSoundFile, "firing is silent");
    return true;
}

bool CGame::startMusic() {
    music = new (std::nothrow) MusicPlayer(window);
    return music && music->play(MusicFile) == 1;
}

bool CGame::reload() {
    // A failure names its step, as a failed start does.
    static const Link chain[] = {
        {StartStep::Sheets, &CGame::loadSheets},
        {StartStep::Map, &CGame::loadMap},
        {StartStep::Actors, &CGame::spawnActors},
    };
    return runChain(chain, sizeof chain / sizeof chain[0]);
}

bool CGame::release() {
    // The list first, so no actor outlives the sheets and the map it points to.
    deleteAndClear(actors);
    deleteAndClear(heroSheet);
    deleteAndClear(bulletSheet);
    deleteAndClear(explosionSheet);
    deleteAndClear(map);
    deleteAndClear(world);
    hero = nullptr;
    return true;
}

bool CGame::hasResources() const {
    return world && actors && map && hero && heroSheet && bulletSheet && explosionSheet;
}
