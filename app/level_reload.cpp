// app/level_reload.cpp -- a saved level read again, tried, and loaded through the display switch's steps.
#include "app/level_reload.h"

#include <algorithm>
#include <utility>

#include "app/level_file.h"
#include "app/shell.h"
#include "kit/report.h"

namespace level {

CLevelReload::CLevelReload(std::string path, std::vector<std::string> files, std::function<void(const std::string&)> show,
                           CLevelWatch::Method method)
    : path_(std::move(path)), files_(std::move(files)), show_(std::move(show)), watch_(method) {
    watch_.watch(files_);
}

void CLevelReload::watchToo(const std::vector<std::string>& more) {
    // A refused save may name files the last good one did not, and the fix may come in any of them.
    for (const std::string& file : more) {
        if (std::find(files_.begin(), files_.end(), file) == files_.end()) files_.push_back(file);
    }
    watch_.watch(files_);
}

bool CLevelReload::poll() {
    if (!watch_.changed()) return false;
    LevelFile file = readLevelFile(path_);
    std::string why = file.refusal;
    if (file.ok() && reloadLevel(std::move(file.bytes), why)) {
        files_ = file.files;
        watch_.watch(files_);
        kit::notice("the level is loaded again from " + path_);
        if (refused_) show_("");
        refused_ = false;
        return true;
    }
    if (file.ok()) why = path_ + ": " + why;
    kit::notice("cannot load the level again: " + why + (canRunFrame() ? "; the game goes on with the level it had" : ""));
    show_(why);
    refused_ = true;
    watchToo(file.files);
    return false;
}

}  // namespace level
