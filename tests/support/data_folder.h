// tests/support/data_folder.h -- a temporary copy of the game's data files for one test, made the
// working folder while it lives, so a test can take a file away or put a damaged one in its place.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "game/data_files.h"

namespace testsupport {

class DataFolder {
public:
    // Copies the data files from the current folder (the programs' folder) except those left out.
    explicit DataFolder(std::initializer_list<const char*> leaveOut = {}) {
        namespace fs = std::filesystem;
        source_ = fs::current_path();
        char pattern[] = "/tmp/quazo-data-XXXXXX";
        path_ = mkdtemp(pattern);
        for (const char* name : DataFiles) {
            bool skip = false;
            for (const char* left : leaveOut) skip = skip || std::string(left) == name;
            if (!skip && fs::exists(source_ / name)) fs::copy_file(source_ / name, path_ / name);
        }
        fs::current_path(path_);
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::current_path(source_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void remove(const char* name) { std::filesystem::remove(path_ / name); }
    static bool sourceHasData() {
        for (const char* name : DataFiles)
            if (!std::filesystem::exists(name)) return false;
        return true;
    }

private:
    std::filesystem::path source_;
    std::filesystem::path path_;
};

}  // namespace testsupport
