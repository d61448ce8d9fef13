// actors/frame_list.h -- one growable list of frame numbers, held inline while short.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Every kind's lists are a handful of frames (at most 5), so they live inline; a longer list moves to
// the heap. The list is 16 bytes; a kind's tables hold forty of them.
class FrameList {
public:
    using value_type = uint16_t;
    using const_iterator = const uint16_t*;

    FrameList() = default;
    ~FrameList() {
        if (onHeap()) delete[] heap();
    }
    // Copied when an actor takes its own tables from its kind's.
    FrameList(const FrameList& other) { *this = other; }
    FrameList& operator=(const FrameList& other) {
        if (this == &other) return *this;
        if (onHeap()) delete[] heap();
        size_ = 0;
        std::memset(inline_, 0, sizeof inline_);
        for (uint16_t frameNumber : other) push_back(frameNumber);
        return *this;
    }

    void push_back(uint16_t frameNumber) {
        if (size_ < InlineCapacity) {
            inline_[size_++] = frameNumber;
            return;
        }
        if (size_ == InlineCapacity || (size_ & (size_ - 1u)) == 0) grow();
        heap()[size_++] = frameNumber;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint16_t operator[](size_t index) const { return data()[index]; }
    const uint16_t* data() const { return onHeap() ? heap() : inline_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }

private:
    static constexpr uint32_t InlineCapacity = 6;

    // On the heap the inline words hold the pointer, and the capacity is implied by the size: the
    // smallest power of two from 8 up that holds it. A full list (size a power of two) grows.
    bool onHeap() const { return size_ > InlineCapacity; }
    uint16_t* heap() const {
        uint16_t* pointer = nullptr;
        std::memcpy(&pointer, inline_, sizeof pointer);
        return pointer;
    }
    void grow() {
        const uint32_t capacity = size_ == InlineCapacity ? 8u : size_ * 2u;
        uint16_t* larger = new uint16_t[capacity];
        std::copy(begin(), end(), larger);
        if (onHeap()) delete[] heap();
        std::memcpy(inline_, &larger, sizeof larger);
    }

    static_assert(sizeof(uint16_t*) <= sizeof(uint16_t) * InlineCapacity, "the pointer fits the inline words");
    uint16_t inline_[InlineCapacity] = {};
    uint32_t size_ = 0;
};

inline bool operator==(const FrameList& list, const std::vector<uint16_t>& frames) {
    if (list.size() != frames.size()) return false;
    for (size_t i = 0; i < frames.size(); ++i)
        if (list[i] != frames[i]) return false;
    return true;
}
