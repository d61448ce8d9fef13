// kit/sdl/sdl_soundfont.cpp -- the search for a SoundFont in the system's standard places.
#include "kit/sdl/sdl_soundfont.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sdlkit {

namespace {

// The stat call follows symbolic links, so a link to a font counts, while a folder is turned away
// before fopen, which on Linux can open one for reading. Opening the file then tests the actual
// permission.
bool isReadableFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool hasSoundFontSuffix(const std::string& name) {
    // At least one character must precede the suffix: "a.sf2" passes, a bare ".sf2" does not. The
    // check also keeps size() - 4 from wrapping below zero.
    if (name.size() < 5) return false;
    std::string suffix = name.substr(name.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    return suffix == ".sf2" || suffix == ".sf3";
}

std::string firstInFolder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return {};
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (hasSoundFontSuffix(name)) names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the choice repeatable, by byte value, so capitals
    // come before small letters.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // A folder or an unreadable file with a matching name is passed over for the next one.
        if (isReadableFile(path)) return path;
    }
    return {};
}

}  // namespace

std::vector<std::string> standardSoundFontPlaces() {
    return {
        "/usr/share/sounds/sf2/default-GM.sf2",  // Debian's alternative for the General MIDI font
        "/usr/share/soundfonts/default.sf2",     // Fedora, Arch
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2",
        "/usr/share/soundfonts",
        "/usr/local/share/soundfonts",
        "/usr/share/sounds/sf3",
    };
}

std::string findSoundFont(const char* environment, const std::vector<std::string>& places) {
    if (environment != nullptr) {
        std::string readable;
        const std::string list = environment;
        size_t start = 0;
        // The last entry sets start to size() + 1, which ends the loop: "a;b" gives starts 0, 2
        // and then 4, past its size of 3.
        while (start <= list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            const std::string path = list.substr(start, end - start);
            // The separator goes in only after a kept path, so skipped entries leave no stray ';'.
            if (!path.empty() && isReadableFile(path)) readable += (readable.empty() ? "" : ";") + path;
            start = end + 1;
        }
        if (!readable.empty()) return readable;
    }
    for (const std::string& place : places) {
        // A folder that yields no font does not end the search; the next place is tried.
        if (isDirectory(place)) {
            std::string found = firstInFolder(place);
            if (!found.empty()) return found;
        } else if (isReadableFile(place)) {
            return place;
        }
    }
    return {};
}

}  // namespace sdlkit
