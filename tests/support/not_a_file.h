// tests/support/not_a_file.h -- what may stand in place of a data file: a named pipe or a folder,
// in a scratch folder of the test's own; and a guard that ends a test which would wait forever.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "tests/support/scratch_folder.h"

namespace testsupport {

enum class NotAFile { Pipe, Folder };

inline const char* nameOf(NotAFile kind) { return kind == NotAFile::Pipe ? "a named pipe" : "a folder"; }

// Puts a named pipe or an empty folder at path, in place of whatever was there.
inline bool putInPlace(const std::filesystem::path& path, NotAFile kind) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    if (kind == NotAFile::Pipe) return mkfifo(path.c_str(), 0600) == 0;
    return std::filesystem::create_directory(path, ignored);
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
