// game/game.h -- CGame: every resource of the game, its start-up chain, and the per-frame work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "actors/random.h"
#include "game/data_files.h"
#include "kit/cover_mask.h"
#include "kit/input.h"
#include "kit/types.h"

class CActor;
class CActorList;
class CHero;
class CTileMap;
class CWorld;
class MusicPlayer;
class Screen;
class SoundSample;
class SoundSystem;
class Surface;
class TileSheet;

// The wanderers placed at start: quazo places 50, quazo-crowd 1000. Each program's main passes its
// own count; the game is the same library in both.
constexpr int StandardWanderers = 50;
constexpr int CrowdWanderers = 1000;

constexpr int FireSoundBuffers = 4;

// The steps of the start-up chain, for reporting which one stopped it.
enum class StartStep { None, Sound, Input, Sheets, Map, Music, Actors };

class CGame {
public:
    // Seeds the generator with its own first draw and runs the start-up chain, placing `wanderers`
    // wanderers besides the hero. The level is MapFile beside the program, or the bytes of a map file
    // the shell hands over (--map).
    CGame(Screen* screen, InstanceHandle instance, WindowHandle window, int wanderers,
          std::vector<uint8_t> level = {});
    virtual ~CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    bool isReady() const { return ready; }

    // Before and after a display switch: drop everything that lives on display surfaces, then make it
    // anew. Input, sound and music stay.
    bool release();
    bool reload();
    // The map file's bytes that the next load of the map reads (empty: MapFile); the shell sets them
    // between release and reload when a level given with --map is saved anew.
    void setLevel(std::vector<uint8_t> level) { level_ = std::move(level); }

    // True when the world, sheets, list, map and hero are all in place, so a frame may run.
    bool hasResources() const;

    // One frame: input and actors, then camera, layers and actors onto the back buffer.
    void update();
    void draw();
    // The shell's picture of a frame: the back buffer cleared to 0, the background picture (null:
    // none) copied to (0, 0), then draw(). Where the map's background layer covers the view nothing
    // of the clear or the picture would show, and they are left out; a layer draw that leaves cells
    // unwritten (lost surfaces) is done again over them, so the picture is the same either way.
    void drawFrame(Surface* background);
    // update() then drawFrame(background), the shell's frame: the same picture, but the sweep notes
    // the actors the new view may show while it has them in cache, and the draw walks only those.
    void step(Surface* background);

    // The first step of the chain that failed, StartStep::None after a full start; after a reload,
    // the step at which it stopped, or None.
    StartStep failedStep() const { return failedStep_; }

    // The game's generator: placement and the wanderers draw from it.
    Random& random() { return random_; }

    // Fields, in the order the game's own design gives them.
    InputDevice input;
    CWorld* world = nullptr;
    SoundSystem* soundSystem = nullptr;
    SoundSample* fireSound = nullptr;
    TileSheet* bulletSheet = nullptr;
    MusicPlayer* music = nullptr;
    int32_t cameraX = 0;
    int32_t cameraY = 0;
    CActorList* actors = nullptr;
    CTileMap* map = nullptr;
    InstanceHandle instance = nullptr;
    WindowHandle window = nullptr;
    bool ready = false;
    TileSheet* heroSheet = nullptr;
    TileSheet* explosionSheet = nullptr;
    CHero* hero = nullptr;
    Screen* screen = nullptr;

    // The chain's links and the frame's parts.
    bool initialise();
    bool createInput();
    bool loadSheets();
    bool loadMap();
    bool createSound();
    bool startMusic();
    bool spawnActors();
    void handleInput();
    void updateActors();
    bool heroOnCellBoundary() const;
    void heroCell(int32_t& cellX, int32_t& cellY) const;

    int wanderers() const { return wanderers_; }

private:
    struct Link;
    // draw's two halves: animations, camera and scroll; then the layers and actors, over the backdrop
    // of drawFrame where backdrop is set.
    void aimCamera();
    // Moves the camera at (x, y) to where it follows the hero at (heroX, heroY).
    void followHero(int32_t heroX, int32_t heroY, int32_t& x, int32_t& y) const;
    // The actors' updates; with noteView, also fills onView_ for step's draw, and answers whether it did.
    bool sweep(bool noteView);
    // onView: the actors to draw in list order (all of them when null).
    void paint(Surface* background, bool backdrop, const std::vector<CActor*>* onView);
    // Runs the links in order up to the first that fails, and records it in failedStep_.
    bool runChain(const Link* links, size_t count);

    int wanderers_;
    std::vector<uint8_t> level_;
    // The sweep's dead (ascending indices) and the draw's explosions, kept between frames so a frame
    // allocates nothing once they have grown.
    std::vector<int> dead_;
    std::vector<CActor*> overForeground_;
    // What the last noting sweep found: every actor that the view at its camera may show, in list
    // order, and that camera.
    std::vector<CActor*> onView_;
    // A dense crowd's noted actors that those in front do not wholly hide, and what they cover.
    std::vector<CActor*> unhidden_;
    CoverMask cover_;
    int32_t onViewX_ = 0;
    int32_t onViewY_ = 0;
    Random random_;
    StartStep failedStep_ = StartStep::None;
};
