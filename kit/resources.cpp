// kit/resources.cpp -- the program's registered built-in resources and whole-file reads.
#include "kit/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace kit {

namespace {

// Opening a named pipe blocks until a writer comes; without waiting it opens at once, and the check
// below refuses it. Windows keeps no pipes among a folder's files and has no such flag.
#ifdef O_NONBLOCK
constexpr int OpenWithoutWaiting = O_NONBLOCK;
#else
constexpr int OpenWithoutWaiting = 0;
#endif
#ifdef O_BINARY
constexpr int OpenBinary = O_BINARY;
#else
constexpr int OpenBinary = 0;
#endif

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

std::FILE* openRegularFile(const char* path) {
    if (path == nullptr) return nullptr;
    const int fd = open(path, O_RDONLY | OpenBinary | OpenWithoutWaiting);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Reads of a regular file never wait, so the flag can stay.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

bool readWholeStream(std::FILE* file, std::vector<uint8_t>& bytes, size_t maxSize) {
    if (file == nullptr) return false;
    // Read in pieces rather than trusting a size query, so a file that changes while it is read
    // fails cleanly and one larger than maxSize is refused without a huge buffer.
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > 0) {
            if (data.size() + got > maxSize) return false;
            data.insert(data.end(), chunk, chunk + got);
        }
        if (got < sizeof chunk) {
            if (std::ferror(file) != 0) return false;
            break;
        }
    }
    bytes.swap(data);
    return true;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxSize) {
    std::FILE* file = openRegularFile(path.c_str());
    if (file == nullptr) return false;
    const bool ok = readWholeStream(file, bytes, maxSize);
    std::fclose(file);
    return ok;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace kit
