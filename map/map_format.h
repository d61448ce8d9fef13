// map/map_format.h -- the numbers of the map file's own format, named once for the reader, the
// writer, the tools and the actors' collision.
#pragma once

#include <cstddef>
#include <cstdint>

// The file: "FORM", its big-endian length, "FMAP", then chunks of a 4-byte id and a big-endian length.
constexpr size_t FormHeaderSize = 12;
constexpr size_t ChunkHeaderSize = 8;

// "MPHD": 16-bit little-endian fields at these offsets; bytes past MapHeaderSize are not read.
constexpr size_t MapHeaderSize = 24;
constexpr size_t HeaderMapWidthAt = 4;
constexpr size_t HeaderMapHeightAt = 6;
constexpr size_t HeaderBlockWidthAt = 12;
constexpr size_t HeaderBlockHeightAt = 14;
constexpr size_t HeaderBlockDepthAt = 16;
constexpr size_t HeaderBlockRecordSizeAt = 18;
constexpr size_t HeaderBlockRecordCountAt = 20;
constexpr size_t HeaderGraphicCountAt = 22;

// "CMAP": 256 colours of red, green, blue.
constexpr size_t ColorTableSize = 768;

// The limits the reader holds a map to: the block surfaces' table ends with an empty entry, the draws
// need three cells across and down, and pixel sizes are answered as unsigned 16-bit values.
constexpr int32_t MaxGraphicCount = 1023;
constexpr int32_t MinMapCells = 3;
constexpr int32_t MapPixelLimit = 65536;

// Graphics: 8, 15, 16, 24 or 32 bits per pixel, 15 and 16 bits high byte first.
constexpr bool isBlockDepth(int depth) { return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32; }
constexpr int bytesPerPixelOf(int depth) { return (depth + 1) / 8; }

// "BKDT": block records of 32 bytes, whatever the header's record size says. The four graphic
// references are signed 32-bit byte offsets into "BGFX"; a foreground of 0 means no graphic.
constexpr int32_t BlockRecordSize = 32;
constexpr size_t BlockBackgroundAt = 0;
constexpr size_t BlockForegroundAt[3] = {4, 8, 12};
constexpr size_t BlockFlagsAt = 31;
// A static cell is a non-negative 16-bit block reference, so blocks past 1023 cannot be shown.
constexpr int32_t MaxBlockCount = 32768 / BlockRecordSize;

// Flag bits: bit 0 stops the walkers (the hero, the wanderers); bullets and explosions are stopped
// only where bit 1 and bit 0 are both set.
constexpr uint8_t BlockStopsWalkers = 0x01;
constexpr uint8_t BlockStopsBullets = 0x02;

// A block reference (a static cell, a frame list entry) is the byte offset of the block's record.
constexpr int32_t blockReference(int32_t block) { return block * BlockRecordSize; }
constexpr int32_t blockOfReference(int32_t reference) { return reference / BlockRecordSize; }
constexpr bool isBlockReference(int32_t reference) { return reference >= 0 && reference % BlockRecordSize == 0; }

// "ANDT": the frame list of 4-byte block references from the start, then animation records of 16
// bytes running backwards from the end, record 0 in the last 16 bytes, up to the end marker.
constexpr int32_t AnimRecordSize = 16;
constexpr int32_t FrameEntrySize = 4;
constexpr size_t AnimTypeAt = 0;
constexpr size_t AnimDelayAt = 1;
constexpr size_t AnimCountdownAt = 2;
constexpr size_t AnimCurrentAt = 4;  // the three frame references count back from the body's end
constexpr size_t AnimFirstAt = 8;
constexpr size_t AnimEndAt = 12;
constexpr size_t animRecordAt(size_t bodyLength, size_t record) { return bodyLength - AnimRecordSize * (record + 1); }

// The type byte of an animation record; the ping-pongs and the one-shot change type as they run.
using AnimType = uint8_t;
constexpr AnimType AnimNone = 0;
constexpr AnimType AnimLoopForward = 1;
constexpr AnimType AnimLoopBackward = 2;
constexpr AnimType AnimOnce = 3;
constexpr AnimType AnimOnceHold = 4;
constexpr AnimType AnimPingPongForward = 5;
constexpr AnimType AnimReversePingPongBackward = 6;
constexpr AnimType AnimReversePingPongForward = 7;
constexpr AnimType AnimPingPongBackward = 8;
constexpr AnimType AnimOnceFinished = 9;
constexpr AnimType AnimEndMarker = 0xFF;

// A cell: v >= 0 is the block reference v; v < 0 is the animation record that starts -v bytes
// before the end of "ANDT" (-16 record 0, -32 record 1).
constexpr bool isAnimatedCell(int32_t v) { return v < 0; }
constexpr int32_t animationOfCell(int32_t v) { return -v / AnimRecordSize - 1; }
constexpr int32_t cellOfAnimation(int32_t record) { return -AnimRecordSize * (record + 1); }
