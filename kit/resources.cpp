// kit/resources.cpp -- the program's registered built-in resources and whole-file reads.
#include "kit/resources.h"

#include <cstdio>
#include <map>

namespace kit {

namespace {
std::map<std::string, std::vector<uint8_t>>& registry() {
    static std::map<std::string, std::vector<uint8_t>> resources;
    return resources;
}
}  // namespace

void registerResource(const char* name, const uint8_t* data, size_t size) {
    if (name == nullptr) return;
    std::vector<uint8_t>& bytes = registry()[name];
    bytes.assign(data, data + (data != nullptr ? size : 0));
}

void clearResources() { registry().clear(); }

const std::vector<uint8_t>* findResource(const char* name) {
    if (name == nullptr) return nullptr;
    const auto found = registry().find(name);
    return found != registry().end() ? &found->second : nullptr;
}

bool readResourceOrFile(const char* name, std::vector<uint8_t>& bytes, size_t maxSize) {
    if (name == nullptr) return false;
    if (const std::vector<uint8_t>* resource = findResource(name)) {
        if (resource->size() > maxSize) return false;
        bytes = *resource;
        return true;
    }
    return readWholeFile(name, bytes, maxSize);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxSize) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    // Read in pieces rather than trusting a size query, so a pipe or a directory fails cleanly and a
    // file larger than maxSize is refused without a huge buffer.
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > 0) {
            if (data.size() + got > maxSize) {
                ok = false;
                break;
            }
            data.insert(data.end(), chunk, chunk + got);
        }
        if (got < sizeof chunk) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    if (!ok) return false;
    bytes.swap(data);
    return true;
}

}  // namespace kit
