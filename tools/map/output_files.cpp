// tools/map/output_files.cpp -- temporary files renamed into place once all are written.
#include "output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

COutputFiles::~COutputFiles() {
    for (const auto& file : files_) std::remove(file.first.c_str());
}

std::string COutputFiles::temporaryFor(const std::string& path, std::string& error) {
    std::string pattern = path + ".tmp-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return "";
    }
    // mkstemp makes the file private; the finished file gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    files_.emplace_back(pattern, path);
    return pattern;
}

bool COutputFiles::write(const std::string& path, const std::string& bytes, std::string& error) {
    std::string temporary = temporaryFor(path, error);
    if (temporary.empty()) return false;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
}

bool COutputFiles::commit(std::string& error) {
    while (!files_.empty()) {
        const auto& file = files_.front();
        if (std::rename(file.first.c_str(), file.second.c_str()) != 0) {
            error = "cannot write " + file.second + ": " + std::strerror(errno);
            return false;
        }
        files_.erase(files_.begin());
    }
    return true;
}
