// map/map_source.h -- where the map reader takes its bytes from: a file or a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

class MapSource {
public:
    virtual ~MapSource() = default;
    virtual bool isOpen() const = 0;
    // The whole size; false when it cannot be found.
    virtual bool size(uint64_t& bytes) = 0;
    // Reads up to count bytes at the current position and answers how many came.
    virtual size_t read(void* into, size_t count) = 0;
    virtual void skip(uint64_t count) = 0;
};

class FileMapSource : public MapSource {
public:
    explicit FileMapSource(const char* name) : file_(name ? std::fopen(name, "rb") : nullptr) {}
    ~FileMapSource() override {
        if (file_) std::fclose(file_);
    }
    FileMapSource(const FileMapSource&) = delete;
    FileMapSource& operator=(const FileMapSource&) = delete;

    bool isOpen() const override { return file_ != nullptr; }
    bool size(uint64_t& bytes) override {
        if (std::fseek(file_, 0, SEEK_END) != 0) return false;
        long end = std::ftell(file_);
        if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
        bytes = static_cast<uint64_t>(end);
        return true;
    }
    size_t read(void* into, size_t count) override { return std::fread(into, 1, count, file_); }
    void skip(uint64_t count) override { std::fseek(file_, static_cast<long>(count), SEEK_CUR); }

private:
    std::FILE* file_;
};

class MemoryMapSource : public MapSource {
public:
    MemoryMapSource(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    bool isOpen() const override { return true; }
    bool size(uint64_t& bytes) override {
        bytes = size_;
        return true;
    }
    size_t read(void* into, size_t count) override {
        size_t n = count < size_ - at_ ? count : size_ - at_;
        if (n) std::memcpy(into, data_ + at_, n);
        at_ += n;
        return n;
    }
    void skip(uint64_t count) override { at_ = count < size_ - at_ ? at_ + static_cast<size_t>(count) : size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
