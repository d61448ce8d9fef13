// tests/support/not_a_file.h -- what may stand in place of a data file or an output: a named pipe, a
// folder, a socket or a device, in a scratch folder of the test's own; and a guard that ends a test
// which would wait forever.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <system_error>

#include "tests/support/scratch_folder.h"

namespace testsupport {

// Device: a character device of the kind of /dev/null (making one needs root; putInPlace answers
// false without).
enum class NotAFile { Pipe, Folder, Socket, Device };

inline const char* nameOf(NotAFile kind) {
    switch (kind) {
    case NotAFile::Pipe: return "a named pipe";
    case NotAFile::Folder: return "a folder";
    case NotAFile::Socket: return "a socket";
    case NotAFile::Device: return "a device";
    }
    return "";
}

// Puts a named pipe, an empty folder, a socket no one listens on or a device at path, in place of
// whatever was there.
inline bool putInPlace(const std::filesystem::path& path, NotAFile kind) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    switch (kind) {
    case NotAFile::Pipe: return mkfifo(path.c_str(), 0600) == 0;
    case NotAFile::Folder: return std::filesystem::create_directory(path, ignored);
    case NotAFile::Device: return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    case NotAFile::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.string().size() >= sizeof address.sun_path) return false;
        std::strcpy(address.sun_path, path.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) close(fd);
        return bound;
    }
    }
    return false;
}

// A reader that opens a named pipe waits for a writer, which in a test never comes: the guard ends
// the test program after `seconds` instead of leaving it to the test runner's timeout.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 30) { alarm(seconds); }
    ~HangGuard() { alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace testsupport
