// actors/actor_list.cpp -- CActorList: ownership, removal and teardown of the actors.
#include "actors/actor_list.h"

#include <new>

#include "actors/actor.h"

CActorList::CActorList() = default;

CActorList::~CActorList() { destroyAll(); }

bool CActorList::add(std::unique_ptr<CActor> actor) {
    // A failed growth leaves the vector as it was and the actor still in the argument, which frees it.
    try {
        items.push_back(std::move(actor));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CActorList::removeAt(int index) {
    if (index < 0 || index >= count()) return;
    items.erase(items.begin() + index);
}

void CActorList::destroyAll() {
    for (size_t i = items.size(); i-- > 0;) items[i].reset();
    items.clear();
    items.shrink_to_fit();
}
