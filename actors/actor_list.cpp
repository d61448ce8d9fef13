// actors/actor_list.cpp -- CActorList: ownership, removal and teardown of the actors.
#include "actors/actor_list.h"

#include "actors/actor.h"

CActorList::CActorList() = default;

CActorList::~CActorList() { destroyAll(); }

void CActorList::add(CActor* actor) { items.push_back(actor); }

void CActorList::removeAt(int index) {
    if (index < 0 || index >= count()) return;
    // Empty the entry before the destructor runs: a bullet appends to items meanwhile, which may
    // move the storage, and nothing should see a half-destroyed actor in the list.
    CActor* actor = items[static_cast<size_t>(index)];
    items[static_cast<size_t>(index)] = nullptr;
    delete actor;
    items.erase(items.begin() + index);
}

void CActorList::destroyAll() {
    // Each pass destroys the entries present when it starts, last to first. Bullets destroyed by a
    // pass append explosions beyond them; the next pass takes those, whose own destruction appends
    // nothing, so this ends after two passes at most.
    while (!items.empty()) {
        const size_t n = items.size();
        for (size_t i = n; i-- > 0;) {
            CActor* actor = items[i];
            items[i] = nullptr;
            delete actor;
        }
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n));
    }
    items.clear();
    items.shrink_to_fit();
}
