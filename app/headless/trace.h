// app/headless/trace.h -- one JSON line per frame: the camera, every actor in list order, the shots heard.
#pragma once

#include <string>

class CGame;

namespace replay {

// {"frame":F,"camera":[X,Y],"actors":[[KIND,X,Y,STATE,DIRECTION,FRAME],...],"sounds":S}, without the
// line end. A game without its actors (after a failed reload) gives an empty list.
std::string traceLine(int frame, const CGame& game, int sounds);

}  // namespace replay
