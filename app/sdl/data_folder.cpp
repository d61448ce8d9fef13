// app/sdl/data_folder.cpp -- the data folder beside the program or under its share folder.
#include "app/sdl/data_folder.h"

#include <sys/stat.h>

#include "game/data_files.h"

namespace sdlapp {

namespace {

bool isFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string chooseDataFolder(const std::string& programFolder, const std::string& installed) {
    if (isFile(programFolder + MapFile)) return programFolder;
    const std::string share = programFolder + installed + "/";
    if (!installed.empty() && isFile(share + MapFile)) return share;
    return programFolder;
}

}  // namespace sdlapp
