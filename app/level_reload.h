// app/level_reload.h -- the level given with --map, made anew while the game runs when the map, one
// of its tilesets or one of their pictures is saved.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/level_watch.h"

namespace level {

class CLevelReload {
public:
    // path: the map as --map named it (seen from the working folder); files: what its start read.
    // show: told why a save was refused, and "" when a later save loads (the window title says it).
    CLevelReload(std::string path, std::vector<std::string> files, std::function<void(const std::string&)> show,
                 CLevelWatch::Method method = CLevelWatch::Method::Best);

    // Called on every pass of the entry point's loop: nothing but a look at the clock until a file
    // changed. Then the map is read again and, when it is good, the shell's reloadLevel makes the
    // level anew; a map that is refused leaves the game on the level it had, says why on standard
    // error and to show, and the next save is tried again. True when a new level was loaded.
    bool poll();

private:
    void watchToo(const std::vector<std::string>& more);

    std::string path_;
    std::vector<std::string> files_;
    std::function<void(const std::string&)> show_;
    CLevelWatch watch_;
    bool refused_ = false;
};

}  // namespace level
