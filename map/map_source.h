// map/map_source.h -- where the map reader takes its bytes from: a file or a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/resources.h"

class MapSource {
public:
    virtual ~MapSource() = default;
    virtual bool isOpen() const = 0;
    // The whole size; false when it cannot be found.
    virtual bool size(uint64_t& bytes) = 0;
    // Reads up to count bytes at the current position and answers how many came: fewer when the
    // source ends early (a file that shrank while it loaded) or fails.
    virtual size_t read(void* into, size_t count) = 0;
    // Moves count bytes on; false when the source cannot.
    virtual bool skip(uint64_t count) = 0;
};

class FileMapSource : public MapSource {
public:
    // Only a regular file opens: a named pipe or a folder is refused as a missing file is.
    explicit FileMapSource(const char* name) : file_(kit::openRegularFile(name)) {}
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
    bool skip(uint64_t count) override { return std::fseek(file_, static_cast<long>(count), SEEK_CUR) == 0; }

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
    bool skip(uint64_t count) override {
        if (count > size_ - at_) return false;
        at_ += static_cast<size_t>(count);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
