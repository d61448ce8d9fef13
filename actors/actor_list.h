// actors/actor_list.h -- CActorList: the owning list of every live actor, in creation order.
#pragma once

#include <cstddef>
#include <vector>

class CActor;

class CActorList {
public:
    CActorList();
    virtual ~CActorList();  // destroyAll()
    CActorList(const CActorList&) = delete;
    CActorList& operator=(const CActorList&) = delete;

    // Called only by CActor's constructor; the list owns the actor from then on.
    void add(CActor* actor);
    // The caller keeps 0 <= index < count().
    CActor* get(int index) const { return items[static_cast<std::size_t>(index)]; }
    int count() const { return static_cast<int>(items.size()); }

    // Destroys the actor at the index, then closes the gap. A bullet's destructor appends its
    // explosion meanwhile, so that one moves down too. An index out of range does nothing.
    void removeAt(int index);

    // Destroys every actor from the last entry to the first, then the explosions that bullets
    // destroyed by the pass appended, and empties the list: nothing is left behind.
    void destroyAll();

    std::vector<CActor*> items;
};
