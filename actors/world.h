// actors/world.h -- CWorld: the registry every actor is created against (sheets, list, map, random).
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "actors/actor_list.h"
#include "actors/random.h"

class CTileMap;
class TileSheet;

// Owns nothing: CGame owns the sheets, the list and the map. Actors read the world while they live;
// their destructors touch nothing, so the order of the teardown is free.
class CWorld {
public:
    CWorld();
    virtual ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // Grows the table one empty slot at a time until the index exists, then stores the sheet.
    // A negative index is ignored.
    void setSheet(int index, TileSheet* sheet);
    // The sheet at the index; null for a slot never written or an index beyond the table.
    TileSheet* getSheet(int index) const;

    void setActorList(CActorList* list) { actorList = list; }
    CActorList* getActorList() const { return actorList; }

    // The one way an actor comes to exist: made against this world and appended to the linked list,
    // which owns it. Null, with nothing made, without a list or when memory runs out.
    template <typename Kind, typename... Args>
    Kind* spawn(Args&&... args) {
        if (!actorList) return nullptr;
        std::unique_ptr<Kind> actor(new (std::nothrow) Kind(*this, std::forward<Args>(args)...));
        if (!actor) return nullptr;
        Kind* made = actor.get();
        return actorList->add(std::move(actor)) ? made : nullptr;
    }

    void setMap(CTileMap* tileMap) { map = tileMap; }
    CTileMap* getMap() const { return map; }

    // The game's generator, linked by the game before it creates actors. Until one is linked the
    // world answers with a generator of its own (state 1), so a lone world never hands out null.
    void setRandom(Random* generator) { random_ = generator; }
    Random& random() { return random_ ? *random_ : ownRandom_; }

    CTileMap* map = nullptr;
    std::vector<TileSheet*> sheets;
    CActorList* actorList = nullptr;

private:
    Random* random_ = nullptr;
    Random ownRandom_;
};
