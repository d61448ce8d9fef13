// tools/map/output_files.h -- files a command writes all or none of: each is written to a temporary
// file beside its final name and renamed there only when every one of them is complete.
#pragma once

#include <string>
#include <utility>
#include <vector>

class COutputFiles {
public:
    COutputFiles() = default;
    ~COutputFiles();
    COutputFiles(const COutputFiles&) = delete;
    COutputFiles& operator=(const COutputFiles&) = delete;

    // A new empty temporary file for path, or "" with the reason in error.
    std::string temporaryFor(const std::string& path, std::string& error);
    // Writes bytes to a temporary file for path; false with the reason.
    bool write(const std::string& path, const std::string& bytes, std::string& error);
    // Renames every temporary file to its final name; false with the reason (the files not yet
    // renamed are removed).
    bool commit(std::string& error);

private:
    std::vector<std::pair<std::string, std::string>> files_;  // temporary, final
};
