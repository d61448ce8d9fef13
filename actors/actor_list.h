// actors/actor_list.h -- CActorList: the owning list of every live actor, in creation order.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CActor;

class CActorList {
public:
    CActorList();
    virtual ~CActorList();  // destroyAll()
    CActorList(const CActorList&) = delete;
    CActorList& operator=(const CActorList&) = delete;

    // Appends the actor, which the list owns from then on; CWorld::spawn is the one caller. False,
    // with the actor freed, when the list cannot grow.
    bool add(std::unique_ptr<CActor> actor);
    // The caller keeps 0 <= index < count().
    CActor* get(int index) const { return items[static_cast<std::size_t>(index)].get(); }
    int count() const { return static_cast<int>(items.size()); }
    // Asks the processor to start loading the actor at index (0 <= index < count()) ahead of its turn:
    // its first 64 bytes (position, frame, sheet and kind), or with whole its other 64 too. A crowd of
    // 100 000 is 13 MB, beyond the caches, and the hardware's own prefetch runs out at each page.
    void prefetch(int index, bool whole) const { prefetch(get(index), whole); }
    static void prefetch(const CActor* actor, bool whole) {
#if defined(__GNUC__)
        const char* at = reinterpret_cast<const char*>(actor);
        __builtin_prefetch(at);
        if (whole) __builtin_prefetch(at + 64);
#else
        (void)actor;
        (void)whole;
#endif
    }

    // Destroys the actor at the index and closes the gap. An index out of range does nothing.
    void removeAt(int index);
    // Destroys the actors at the indices (ascending, each in range) and closes the gaps in one pass:
    // the list that removeAt leaves, index by index from the highest down.
    void removeAt(const std::vector<int>& indices);

    // Destroys every actor from the last entry to the first and empties the list.
    void destroyAll();

private:
    std::vector<std::unique_ptr<CActor>> items;
};
