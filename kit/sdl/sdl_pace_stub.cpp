// kit/sdl/sdl_pace_stub.cpp -- the pace setting, taken and not yet acted on: presents keep their
// hold to the display's refresh rate until the paced loop arrives.
#include "kit/sdl/sdl_kit.h"

namespace sdlkit {

void setPace(Pace /*pace*/) {}

}  // namespace sdlkit
