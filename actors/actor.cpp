// actors/actor.cpp -- CActor: construction, animation, motion and the collision tests on block flags.
#include "actors/actor.h"

#include "actors/world.h"
#include "kit/tile_sheet.h"
#include "map/map_format.h"
#include "map/tile_map.h"

CActor::CActor(CWorld& owner, int sheetIndex) : Sprite(owner.getSheet(sheetIndex)) {
    world = &owner;
    setMap(owner.getMap());
    // The velocities start at 0 by their own initialisers.
    // Pixel value 0 is transparent on every actor sheet. A sheet whose bitmap failed to load
    // keeps the key harmlessly: it has nothing to draw.
    if (sheet) sheet->setSourceColorKey(0);
    x = 0;
    y = 0;
}

CActor::~CActor() = default;

void CActor::move() {
    const Velocity& v = tables_->velocities[state][direction];
    x += v.dx;
    y += v.dy;
}

void CActor::animate() {
    animCountdown -= 1;
    if (animCountdown > 0) return;
    animCountdown = animPeriod;
    const FrameList& list = tables_->frameLists[state][direction];
    if (list.empty()) return;
    frameIndex += 1;
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= list.size()) frameIndex = 0;
    frame = list[static_cast<size_t>(frameIndex)];
}

void CActor::setStateDir(ActorState newState, Direction newDirection) {
    state = newState;
    direction = newDirection;
    const FrameList& list = tables_->frameLists[state][direction];
    if (list.empty()) return;
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= list.size()) frameIndex = 0;
    frame = list[static_cast<size_t>(frameIndex)];
}

const ActorTables& noTables() {
    static const ActorTables none;
    return none;
}

ActorTables makeWalkingTables(int32_t speed) {
    ActorTables tables;
    // The idle entries first, then the moving ones phase by phase.
    for (Direction d = 0; d < DirectionCount; ++d) tables.frameLists[StateIdle][d].push_back(static_cast<uint16_t>(8 + d));
    for (int phase = 0; phase < 4; ++phase)
        for (Direction d = 0; d < DirectionCount; ++d)
            tables.frameLists[StateMoving][d].push_back(static_cast<uint16_t>(8 * phase + d));
    for (Direction d = 0; d < DirectionCount; ++d)
        tables.velocities[StateMoving][d] = Velocity{speed * directionCellOffsets[d].dx, speed * directionCellOffsets[d].dy};
    return tables;
}

void CActor::shareTables(const ActorTables& kindTables) {
    ownTables_.reset();
    tables_ = &kindTables;
}

ActorTables& CActor::ownTables() {
    if (!ownTables_) {
        ownTables_ = std::make_unique<ActorTables>(*tables_);
        tables_ = ownTables_.get();
    }
    return *ownTables_;
}

void CActor::setCollisionBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    boxLeft = left;
    boxTop = top;
    boxRight = right;
    boxBottom = bottom;
    collisionMode = SingleBit;
}

void CActor::setDualCollisionBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setCollisionBox(left, top, right, bottom);
    collisionMode = DualBit;
}

bool CActor::hitsFlag(uint8_t mask, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    if (!map) return true;
    // The low side is tested on the first corner and the high side on the last one only; an
    // empty rectangle inside the map holds nothing.
    if (x0 < 0 || x1 >= map->widthInCells() || y0 < 0 || y1 >= map->heightInCells()) return true;
    for (int32_t row = y0; row <= y1; ++row)
        for (int32_t column = x0; column <= x1; ++column)
            if (map->blockAt(column, row).flags & mask) return true;
    return false;
}

bool CActor::hitsFlag0(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return hitsFlag(BlockStopsWalkers, x0, y0, x1, y1);
}

bool CActor::hitsFlag1(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return hitsFlag(BlockStopsBullets, x0, y0, x1, y1);
}

bool CActor::canStandAt(int32_t cellX, int32_t cellY) const {
    const int32_t x0 = cellX + boxLeft;
    const int32_t y0 = cellY + boxTop;
    const int32_t x1 = cellX + boxRight;
    const int32_t y1 = cellY + boxBottom;
    if (collisionMode == SingleBit) return !hitsFlag0(x0, y0, x1, y1);
    // DualBit: blocked only by both bits together (or by leaving the map, which both tests see).
    if (!hitsFlag1(x0, y0, x1, y1)) return true;
    return !hitsFlag0(x0, y0, x1, y1);
}

bool CActor::isCellAligned() const { return onCellBoundary(x, y); }

bool CActor::isBlockedHere() const {
    int32_t cellX = 0;
    int32_t cellY = 0;
    pixelToCell(x, y, cellX, cellY);
    return !canStandAt(cellX, cellY);
}

bool CActor::canStep(Direction towards) const {
    int32_t cellX = 0;
    int32_t cellY = 0;
    pixelToCell(x, y, cellX, cellY);
    const CellOffset& offset = directionCellOffsets[towards];
    return canStandAt(cellX + offset.dx, cellY + offset.dy);
}
