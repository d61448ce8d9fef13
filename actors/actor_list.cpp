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

void CActorList::removeAt(const std::vector<int>& indices) {
    if (indices.empty()) return;
    // Entries before the first index stay where they are; each later one moves down past the gaps.
    size_t write = static_cast<size_t>(indices.front());
    size_t next = 0;
    for (size_t read = write; read < items.size(); ++read) {
        if (next < indices.size() && read == static_cast<size_t>(indices[next])) {
            items[read].reset();
            ++next;
            continue;
        }
        items[write++] = std::move(items[read]);
    }
    items.resize(write);
}

void CActorList::destroyAll() {
    for (size_t i = items.size(); i-- > 0;) items[i].reset();
    items.clear();
    items.shrink_to_fit();
}
