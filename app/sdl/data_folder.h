// app/sdl/data_folder.h -- where the Linux programs find their data files.
#pragma once

#include <string>

namespace sdlapp {

// The folder the data files are read from: the program's own folder when the map lies there (the
// build tree, a copied folder), else `installed` taken from the program's folder (../share/quazo
// for an installed program) when the map lies there, else the program's own folder, where the
// start then fails naming the missing file. programFolder ends with '/'.
std::string chooseDataFolder(const std::string& programFolder, const std::string& installed);

}  // namespace sdlapp
