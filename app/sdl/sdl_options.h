// app/sdl/sdl_options.h -- the command line of quazo and quazo-crowd, parsed without side effects.
#pragma once

#include <string>

#include "kit/sdl/sdl_kit.h"

namespace sdlapp {

constexpr int MaxScale = 8;

struct Options {
    enum class Request { Play, Help, Version };
    Request request = Request::Play;
    int scale = 1;  // the window starts scale times 640 x 480
    sdlkit::Pace pace = sdlkit::Pace::Fixed60;
    std::string mapPath;  // --map: the level instead of the data folder's Map.fmp
    sdlkit::Scaling scaling = sdlkit::Scaling::Whole;  // --fill: Fill
};

// Fills options from argv[1..]; false with a one-line reason on a usage error.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// What --help prints for the program of that name.
std::string usageText(const std::string& program);

}  // namespace sdlapp
