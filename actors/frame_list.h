// actors/frame_list.h -- one growable list of frame numbers, held inside the actor while short.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Every kind's lists are a handful of frames, so they live inline and a crowd of a thousand
// wanderers is made without a heap allocation per list; a longer list moves to the heap.
class FrameList {
public:
    using value_type = uint16_t;
    using const_iterator = const uint16_t*;

    FrameList() = default;
    FrameList(const FrameList&) = delete;
    FrameList& operator=(const FrameList&) = delete;

    void push_back(uint16_t frameNumber) {
        if (size_ == capacity_) grow();
        data()[size_++] = frameNumber;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint16_t operator[](size_t index) const { return data()[index]; }
    const uint16_t* data() const { return heap_ ? heap_.get() : inline_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }

private:
    uint16_t* data() { return heap_ ? heap_.get() : inline_; }
    void grow() {
        const uint32_t capacity = capacity_ * 2u;
        std::unique_ptr<uint16_t[]> larger(new uint16_t[capacity]);
        std::copy(begin(), end(), larger.get());
        heap_ = std::move(larger);
        capacity_ = capacity;
    }

    static constexpr uint32_t InlineCapacity = 6;
    uint16_t inline_[InlineCapacity] = {};
    uint32_t size_ = 0;
    uint32_t capacity_ = InlineCapacity;
    std::unique_ptr<uint16_t[]> heap_;
};

inline bool operator==(const FrameList& list, const std::vector<uint16_t>& frames) {
    if (list.size() != frames.size()) return false;
    for (size_t i = 0; i < frames.size(); ++i)
        if (list[i] != frames[i]) return false;
    return true;
}
