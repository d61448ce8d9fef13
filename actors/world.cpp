// actors/world.cpp -- CWorld: the sheet table and the links every actor's construction reads.
#include "actors/world.h"

#include <cstddef>

CWorld::CWorld() = default;

CWorld::~CWorld() = default;

void CWorld::setSheet(int index, TileSheet* sheet) {
    if (index < 0) return;
    while (sheets.size() < static_cast<std::size_t>(index) + 1) sheets.push_back(nullptr);
    sheets[static_cast<std::size_t>(index)] = sheet;
}

TileSheet* CWorld::getSheet(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= sheets.size()) return nullptr;
    return sheets[static_cast<std::size_t>(index)];
}
