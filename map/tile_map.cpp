// map/tile_map.cpp -- the map object: lifetime, the view after a load, queries, scrolling and animation.
#include "map/tile_map.h"

#include <algorithm>

#include "kit/screen.h"
#include "kit/surface.h"
#include "map/map_format.h"

CTileMap::CTileMap() = default;

CTileMap::~CTileMap() { freeMapData(); }

void CTileMap::setColorKey(uint32_t color) {
    keyIndex_ = static_cast<int32_t>(color & 0xFF);
    keyRed_ = static_cast<int32_t>((color >> 16) & 0xFF);
    keyGreen_ = static_cast<int32_t>((color >> 8) & 0xFF);
    keyBlue_ = static_cast<int32_t>(color & 0xFF);
}

int CTileMap::finishLoad(Screen& screen) {
    int32_t mapPixelsWide = int32_t(mapWidth_) * blockWidth_;
    int32_t mapPixelsHigh = int32_t(mapHeight_) * blockHeight_;
    if (mapPixelsWide < viewWidth_) viewWidth_ = mapPixelsWide;
    if (mapPixelsHigh < viewHeight_) viewHeight_ = mapPixelsHigh;
    // The draws need at least three cells across and down.
    if (viewWidth_ < 3 * blockWidth_) viewWidth_ = 3 * blockWidth_;
    if (viewHeight_ < 3 * blockHeight_) viewHeight_ = 3 * blockHeight_;
    // Hi-colour maps carry no colour table; the screen keeps the palette it has.
    if (hasPalette_) screen.setPaletteEntries(0, 0, 256, palette_);
    blockWidth32_ = blockWidth_;
    blockHeight32_ = blockHeight_;
    // The most cells a background draw hands over as one grid: the view's and a part cell each side.
    gridCells_.assign(size_t(viewWidth_ / blockWidth_ + 3) * size_t(viewHeight_ / blockHeight_ + 3), 0);
    // Room for every cell of a view, so that no draw allocates.
    viewCells_ = ViewCells{};
    viewCells_.animatedInGrid.reserve(gridCells_.size());
    for (std::vector<CellAt>& cells : viewCells_.foregroundCells) cells.reserve(gridCells_.size());
    for (std::vector<CellAt>& cells : viewCells_.foregroundBorder) cells.reserve(gridCells_.size());
    return 0;
}

void CTileMap::freeMapData() {
    for (int layer = 0; layer < 8; ++layer) {
        layers_[layer].reset();
        layerSizes_[layer] = 0;
    }
    cells_ = nullptr;
    colorTable_.reset();
    colorTableSize_ = 0;
    graphics_.reset();
    graphicsSize_ = 0;
    blockData_.reset();
    blockDataSize_ = 0;
    animData_.reset();
    animDataSize_ = 0;
    blocks_.clear();
    blocks_.shrink_to_fit();
    viewCells_ = ViewCells{};
    animations_.clear();
    frameList_.clear();
    blockSet_.clear();
    for (std::unique_ptr<Surface>& surface : blockSurfaces_) surface.reset();
    blockSurfaces_.clear();
}

int32_t CTileMap::status() const { return status_; }

uint16_t CTileMap::widthInPixels() const { return static_cast<uint16_t>(int32_t(mapWidth_) * blockWidth_); }
uint16_t CTileMap::heightInPixels() const { return static_cast<uint16_t>(int32_t(mapHeight_) * blockHeight_); }
uint16_t CTileMap::widthInCells() const { return static_cast<uint16_t>(mapWidth_); }
uint16_t CTileMap::heightInCells() const { return static_cast<uint16_t>(mapHeight_); }

void CTileMap::setScroll(int32_t x, int32_t y) {
    // The largest scroll shows the map's last pixel column and row, where the camera stops too.
    scrollX_ = x;
    scrollY_ = y;
    int32_t maxX = int32_t(widthInPixels()) - viewWidth_;
    int32_t maxY = int32_t(heightInPixels()) - viewHeight_;
    if (scrollX_ > maxX) scrollX_ = maxX;
    if (scrollX_ < 0) scrollX_ = 0;
    if (scrollY_ > maxY) scrollY_ = maxY;
    if (scrollY_ < 0) scrollY_ = 0;
}

int32_t CTileMap::scrollX() const { return scrollX_; }
int32_t CTileMap::scrollY() const { return scrollY_; }

const BlockRecord& CTileMap::blockAt(int32_t x, int32_t y) const {
    return blocks_[blockShownBy(cells_[static_cast<size_t>(y) * mapWidth_ + x])];
}

void CTileMap::resetAnimations() {
    for (AnimRecord& a : animations_) {
        if (a.type == AnimPingPongBackward) a.type = AnimPingPongForward;
        else if (a.type == AnimReversePingPongForward) a.type = AnimReversePingPongBackward;
        else if (a.type == AnimOnceFinished) a.type = AnimOnce;
        bool startsAtEnd = a.type == AnimLoopBackward || a.type == AnimReversePingPongBackward;
        a.current = startsAtEnd && a.first != a.end ? a.end - 1 : a.first;
        a.countdown = static_cast<int8_t>(a.delay);
    }
}

namespace {

// One step forward or backward of a ping-pong; the type flips at the turn.
void stepForwardTurning(CTileMap::AnimRecord& a, AnimType turnedType) {
    ++a.current;
    if (a.current == a.end) {
        a.current = a.end - 2;
        a.type = turnedType;
        if (a.current < a.first) a.current = a.end - 1;
    }
}

void stepBackwardTurning(CTileMap::AnimRecord& a, AnimType turnedType) {
    if (a.current == a.first) {
        a.current = a.first + 1;
        a.type = turnedType;
        if (a.current >= a.end) a.current = a.first;
    } else {
        --a.current;
    }
}

}  // namespace

void CTileMap::updateAnimations() {
    for (AnimRecord& a : animations_) {
        if (a.type == AnimNone) continue;
        // The countdown is a signed byte: a delay of 128 or more reloads it negative.
        a.countdown = static_cast<int8_t>(a.countdown - 1);
        if (a.countdown >= 0) continue;
        a.countdown = static_cast<int8_t>(a.delay);
        if (a.first == a.end) continue;
        switch (a.type) {
        case AnimLoopForward:
            if (++a.current == a.end) a.current = a.first;
            break;
        case AnimLoopBackward:
            if (a.current == a.first) a.current = a.end - 1;
            else --a.current;
            break;
        case AnimOnce:
            if (++a.current == a.end) {
                a.current = a.first;
                a.type = AnimOnceFinished;
            }
            break;
        case AnimOnceHold:
            if (a.current != a.end - 1) ++a.current;
            break;
        case AnimPingPongForward: stepForwardTurning(a, AnimPingPongBackward); break;
        case AnimPingPongBackward: stepBackwardTurning(a, AnimPingPongForward); break;
        case AnimReversePingPongForward: stepForwardTurning(a, AnimReversePingPongBackward); break;
        case AnimReversePingPongBackward: stepBackwardTurning(a, AnimReversePingPongForward); break;
        default: break;
        }
    }
}

namespace {

// Ticks from a countdown to the next step. The countdown is a signed byte taken down by one a tick,
// and a step comes when it goes below 0; from -128 it wraps to 127 first.
int64_t ticksToStep(int8_t countdown) {
    if (countdown >= 0) return countdown + 1;
    return countdown == -128 ? 129 : 1;
}

// The countdown after ticks that bring no step (fewer than ticksToStep, so at most 128).
int8_t countedDown(int8_t countdown, int64_t ticks) {
    for (int64_t i = 0; i < ticks; ++i) countdown = static_cast<int8_t>(countdown - 1);
    return countdown;
}

int64_t positiveModulo(int64_t value, int64_t divisor) { return ((value % divisor) + divisor) % divisor; }

// A ping-pong of two or more frames runs round a cycle of 2 (frames - 1) positions: forward over
// 0 .. frames - 1, then backward down to 1, and the backward phase's position 0 is the cycle's 0 again.
void stepPingPong(CTileMap::AnimRecord& a, int64_t steps, AnimType forwardType, AnimType backwardType) {
    const int64_t frames = a.end - a.first;
    if (frames == 1) {
        // One frame: the frame stays and the phase turns at every step.
        if (steps % 2 == 1) a.type = a.type == forwardType ? backwardType : forwardType;
        return;
    }
    const int64_t cycle = 2 * (frames - 1);
    const int64_t at = a.current - a.first;
    const int64_t from = a.type == forwardType ? at : (at == 0 ? 0 : cycle - at);
    const int64_t to = (from + steps) % cycle;
    if (to == 0) {
        a.type = backwardType;
        a.current = a.first;
    } else if (to < frames) {
        a.type = forwardType;
        a.current = a.first + static_cast<int32_t>(to);
    } else {
        a.type = backwardType;
        a.current = a.first + static_cast<int32_t>(cycle - to);
    }
}

// `steps` frame steps of updateAnimations at once.
void stepFrames(CTileMap::AnimRecord& a, int64_t steps) {
    const int64_t frames = a.end - a.first;
    if (steps == 0 || frames == 0) return;
    const int64_t at = a.current - a.first;
    switch (a.type) {
    case AnimLoopForward: a.current = a.first + static_cast<int32_t>((at + steps) % frames); break;
    case AnimLoopBackward: a.current = a.first + static_cast<int32_t>(positiveModulo(at - steps % frames, frames)); break;
    case AnimOnce:
        if (steps >= frames - at) {
            a.current = a.first;
            a.type = AnimOnceFinished;
        } else {
            a.current += static_cast<int32_t>(steps);
        }
        break;
    case AnimOnceHold: a.current = a.first + static_cast<int32_t>(std::min(frames - 1, at + steps)); break;
    case AnimPingPongForward:
    case AnimPingPongBackward: stepPingPong(a, steps, AnimPingPongForward, AnimPingPongBackward); break;
    case AnimReversePingPongForward:
    case AnimReversePingPongBackward:
        stepPingPong(a, steps, AnimReversePingPongForward, AnimReversePingPongBackward);
        break;
    default: break;
    }
}

}  // namespace

void CTileMap::advanceAnimations(int64_t ticks) {
    if (ticks <= 0) return;
    for (AnimRecord& a : animations_) {
        if (a.type == AnimNone) continue;
        // The countdown runs the same for every type: a first step after ticksToStep(countdown),
        // then one every ticksToStep(delay).
        const int64_t first = ticksToStep(a.countdown);
        if (ticks < first) {
            a.countdown = countedDown(a.countdown, ticks);
            continue;
        }
        const int8_t reload = static_cast<int8_t>(a.delay);
        const int64_t period = ticksToStep(reload);
        const int64_t steps = 1 + (ticks - first) / period;
        a.countdown = countedDown(reload, (ticks - first) % period);
        stepFrames(a, steps);
    }
}
