// game/game_frame.cpp -- one step of the game (input, then the actors' sweep) and its picture
// (camera, map layers and actors in their fixed order).
#include "game/game.h"

#include "actors/actor.h"
#include "actors/actor_list.h"
#include "actors/explosion.h"
#include "actors/hero.h"
#include "actors/types.h"
#include "kit/cover_mask.h"
#include "kit/screen.h"
#include "kit/sprite.h"
#include "kit/surface.h"
#include "map/tile_map.h"

namespace {

// How close the hero's top-left pixel may come to each side of the view before the camera follows.
constexpr int32_t MarginLeft = 150;
constexpr int32_t MarginRight = 180;
constexpr int32_t MarginTop = 100;
constexpr int32_t MarginBottom = 130;

// How far ahead in the list the update sweep and the draw walk ask for an actor's memory, the best
// of those tried on a crowd of 100 000 (its frame 0.86x to 0.90x; no change at 1000).
constexpr int UpdateLookAhead = 16;
constexpr int DrawLookAhead = 8;
// The actors the sweep noted for the view are drawn, each draw long enough for four ahead to arrive.
constexpr int ShownLookAhead = 4;
// Noted actors whose frames would cover the view this many times over are sorted front to back.
constexpr int64_t CoverFrom = 4;

// Keeps the view inside the map along one axis. A map smaller than the view keeps the camera at 0,
// where the map's own scroll stays too, so the actors are drawn on the cells they stand on.
int32_t clampToMap(int32_t camera, int32_t view, int32_t mapSize) {
    if (mapSize <= view) return 0;
    if (camera < 0) camera = 0;
    if (camera + view > mapSize) camera = mapSize - view;
    return camera;
}

}  // namespace

void CGame::update() {
    handleInput();
    updateActors();
}

void CGame::updateActors() { sweep(false); }

void CGame::step(Surface* background) {
    handleInput();
    const bool noted = sweep(true);
    aimCamera();
    paint(background, true, noted && cameraX == onViewX_ && cameraY == onViewY_ ? &onView_ : nullptr);
}

bool CGame::sweep(bool noteView) {
    // n is taken once: actors appended during the updates (the bullets just fired are already in)
    // wait for the next frame, and explosions left by the sweep below are drawn but not updated. An
    // actor marks only itself dead, in its own update, so the dead are noted as the updates go and
    // the crowd is walked once.
    const int n = actors->count();
    dead_.clear();
    onView_.clear();
    // The view is known once the hero, the first entry and the one actor the camera follows, has
    // moved; an actor's update moves only that actor, so what the view may show is decided as each
    // is updated, while it is in cache.
    bool noting = false;
    int32_t viewX = cameraX;
    int32_t viewY = cameraY;
    int viewWidth = 0;
    int viewHeight = 0;
    if (noteView) {
        const Surface& target = screen->backBuffer();
        viewWidth = target.width();
        viewHeight = target.height();
    }
    auto note = [&](CActor& actor) {
        if (actor.mayShowIn(viewX, viewY, viewWidth, viewHeight)) onView_.push_back(&actor);
    };
    for (int i = 0; i < n; ++i) {
        if (i + UpdateLookAhead < n) actors->prefetch(i + UpdateLookAhead, true);
        CActor& actor = *actors->get(i);
        actor.update();
        if (actor.isDead()) {
            dead_.push_back(i);
            continue;
        }
        if (i == 0 && noteView && &actor == hero) {
            followHero(hero->x, hero->y, viewX, viewY);
            noting = true;
        }
        if (noting) note(actor);
    }
    // From the last dead actor to the first, as removing them one by one from the end would: a dead
    // bullet leaves its explosion at the list's end, so explosions follow in that order.
    for (auto i = dead_.rbegin(); i != dead_.rend(); ++i) {
        const CActor& actor = *actors->get(*i);
        if (actor.kind == KindBullet) placeExplosion(*world, actor);
    }
    actors->removeAt(dead_);
    if (!noting) return false;
    // What came during the sweep and after it lies at the list's end.
    for (int i = n - static_cast<int>(dead_.size()); i < actors->count(); ++i) note(*actors->get(i));
    onViewX_ = viewX;
    onViewY_ = viewY;
    return true;
}

void CGame::draw() {
    aimCamera();
    paint(nullptr, false, nullptr);
}

void CGame::drawFrame(Surface* background) {
    aimCamera();
    paint(background, true, nullptr);
}

void CGame::aimCamera() {
    map->updateAnimations();
    followHero(hero->x, hero->y, cameraX, cameraY);
    map->setScroll(cameraX, cameraY);
}

void CGame::followHero(int32_t hx, int32_t hy, int32_t& x, int32_t& y) const {
    const int32_t viewWidth = screen->width();
    const int32_t viewHeight = screen->height();
    // Each test works on the value the one before left; where they contradict, right and bottom win.
    if (hx - x < MarginLeft) x = hx - MarginLeft;
    if (x + viewWidth - hx < MarginRight) x = hx + MarginRight - viewWidth;
    if (hy - y < MarginTop) y = hy - MarginTop;
    if (y + viewHeight - hy < MarginBottom) y = hy + MarginBottom - viewHeight;

    x = clampToMap(x, viewWidth, map->widthInPixels());
    y = clampToMap(y, viewHeight, map->heightInPixels());
}

void CGame::paint(Surface* background, bool backdrop, const std::vector<CActor*>* onView) {
    Surface& target = screen->backBuffer();
    auto drawBackdrop = [&] {
        target.clear(0);
        if (background) background->drawOpaque(0, 0, target);
    };
    const bool covered = backdrop && map->coversView(target);
    if (backdrop && !covered) drawBackdrop();
    // A failed layer (lost surfaces) is restored for the next frame; the actors are drawn anyway.
    int drawn = map->drawBackground(target);
    if (covered && map->lastDrawMisses() > 0) {
        drawBackdrop();
        drawn = map->drawBackground(target);
    }
    if (drawn == -1) map->restoreSurfaces();
    // Later entries first, so the hero (the first entry) covers every bullet and wanderer. The
    // explosions, drawn over the foreground in the same order, are noted on the way: the crowd is
    // walked once.
    overForeground_.clear();
    const int viewWidth = target.width();
    const int viewHeight = target.height();
    auto drawOrDefer = [&](CActor* actor) {
        // Most of a crowd is off the view: sorted out here, without a call.
        if (!actor->mayShowIn(cameraX, cameraY, viewWidth, viewHeight)) return;
        if (actor->kind == KindExplosion)
            overForeground_.push_back(actor);
        else
            actor->draw(target, cameraX, cameraY, BlitTransparent);
    };
    if (onView) {
        // The sweep has read the rest of the crowd since: these are out of cache again.
        const std::vector<CActor*>* noted = onView;
        // A crowd whose frames (wanderers', from the hero's sheet) could cover the view several times
        // over is sorted front to back first, and the actors wholly hidden by those in front are left
        // out. Explosions come after the foreground: they neither hide an actor nor are hidden.
        const int64_t frameArea = static_cast<int64_t>(heroSheet->frameWidth()) * heroSheet->frameHeight();
        const int64_t viewArea = static_cast<int64_t>(viewWidth) * viewHeight;
        if (frameArea > 0 && static_cast<int64_t>(onView->size()) * frameArea >= CoverFrom * viewArea) {
            cover_.reset(viewWidth, viewHeight);
            unhidden_.clear();
            const std::vector<CActor*>& all = *onView;
            for (size_t i = 0; i < all.size(); ++i) {
                if (i + ShownLookAhead < all.size()) CActorList::prefetch(all[i + ShownLookAhead], false);
                CActor* actor = all[i];
                if (actor->kind == KindExplosion ||
                    actor->coverIn(cover_, cameraX, cameraY, viewWidth, viewHeight))
                    unhidden_.push_back(actor);
            }
            noted = &unhidden_;
        }
        const std::vector<CActor*>& shown = *noted;
        for (int i = static_cast<int>(shown.size()) - 1; i >= 0; --i) {
            if (i >= ShownLookAhead) CActorList::prefetch(shown[static_cast<size_t>(i - ShownLookAhead)], false);
            drawOrDefer(shown[static_cast<size_t>(i)]);
        }
    } else {
        for (int i = actors->count() - 1; i >= 0; --i) {
            if (i >= DrawLookAhead) actors->prefetch(i - DrawLookAhead, false);
            drawOrDefer(actors->get(i));
        }
    }
    if (map->drawForeground(target, 0) == -1) map->restoreSurfaces();
    for (CActor* actor : overForeground_) actor->draw(target, cameraX, cameraY, BlitTransparent);
}
