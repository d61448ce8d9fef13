// actors/world.h -- CWorld: the registry every actor is created against (sheets, list, map, random).
#pragma once

#include <vector>

#include "actors/random.h"

class CActorList;
class CTileMap;
class TileSheet;

// Owns nothing: CGame owns the sheets, the list and the map, deletes the list first and the world
// last, so actors torn down with the list still find their world intact.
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
