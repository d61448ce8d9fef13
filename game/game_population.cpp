// game/game_population.cpp -- a fresh game's actors: the hero at its start, the crowd on random cells.
#include "game/game.h"

#include "actors/actor_list.h"
#include "actors/hero.h"
#include "actors/types.h"
#include "actors/wanderer.h"
#include "actors/world.h"
#include "kit/screen.h"
#include "map/tile_map.h"

namespace {

constexpr int32_t HeroStartX = 160;
constexpr int32_t HeroStartY = 160;
// Attempts per cell of the map that the whole crowd may make before the placement gives up: generous,
// so that on an ordinary map the draws are exactly those of an unbounded search, but one budget for
// all wanderers, so that a map with almost no free place cannot make start-up grow with the crowd.
constexpr int64_t AttemptsPerCell = 64;

// True when some cell of the map can take the wanderer; the search below would never end otherwise.
bool anyPlaceFor(const CWanderer& wanderer, int32_t cellsWide, int32_t cellsHigh) {
    for (int32_t cy = 0; cy < cellsHigh; ++cy) {
        for (int32_t cx = 0; cx < cellsWide; ++cx) {
            if (wanderer.canStandAt(cx, cy)) return true;
        }
    }
    return false;
}

}  // namespace

bool CGame::spawnActors() {
    // Out of memory the step fails, and the start or the reload with it.
    hero = world->spawn<CHero>();
    if (!hero) return false;
    hero->x = HeroStartX;
    hero->y = HeroStartY;
    // Centred on the hero, which may put the view outside the map; the first draw brings it in.
    cameraX = hero->x + hero->width / 2 - screen->width() / 2;
    cameraY = hero->y + hero->height / 2 - screen->height() / 2;
    hero->setStateDir(StateIdle, DirectionSouth);

    const int32_t cellsWide = map->widthInCells();
    const int32_t cellsHigh = map->heightInCells();
    int64_t attemptsLeft = AttemptsPerCell * cellsWide * cellsHigh;
    bool placeChecked = false;

    for (int placed = 0; placed < wanderers_; ++placed) {
        CWanderer* wanderer = world->spawn<CWanderer>();
        if (!wanderer) return false;
        // Asked once, of the first wanderer: every wanderer has the same box.
        bool found = false;
        if (!placeChecked) {
            placeChecked = true;
            if (!anyPlaceFor(*wanderer, cellsWide, cellsHigh)) {
                actors->removeAt(actors->count() - 1);
                break;
            }
        }
        // Two draws per attempt, the column first.
        while (attemptsLeft > 0) {
            --attemptsLeft;
            const int32_t cx = random_.next() % cellsWide;
            const int32_t cy = random_.next() % cellsHigh;
            if (wanderer->canStandAt(cx, cy)) {
                wanderer->x = cx * CellSize;
                wanderer->y = cy * CellSize;
                found = true;
                break;
            }
        }
        // The budget is spent: the wanderers placed so far stay, this one goes, no more are made.
        if (!found) {
            actors->removeAt(actors->count() - 1);
            break;
        }
    }
    return true;
}
