// map/tile_map.cpp -- the map object: lifetime, the view after a load, queries, scrolling and animation.
#include "map/tile_map.h"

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
    animations_.clear();
    frameList_.clear();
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
    int32_t v = cells_[static_cast<size_t>(y) * mapWidth_ + x];
    if (!isAnimatedCell(v)) return blocks_[blockOfReference(v)];
    const AnimRecord& a = animations_[animationOfCell(v)];
    return blocks_[frameList_[a.current]];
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
