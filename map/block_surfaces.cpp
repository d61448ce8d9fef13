// map/block_surfaces.cpp -- block graphics turned into surfaces of the display's format, and refilled after a loss.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "kit/bytes.h"
#include "kit/pixel_format.h"
#include "kit/screen.h"
#include "kit/surface.h"
#include "map/map_format.h"
#include "map/tile_map.h"

namespace {

// Where each colour sits in a pixel: for a 5-6-5 format red has width 5 and shift 11, green 6 and
// 5, blue 5 and 0.
struct Channels {
    ChannelLayout red, green, blue;
};

// A component n bits wide placed at a channel of width w: its top bit stays the channel's top bit.
inline uint32_t widen(uint32_t component, int n, int w) {
    // Narrowing drops low bits: 200 in 8 bits becomes 25 in 5. Widening fills with zeros, so 31 in
    // 5 bits becomes 248 in 8 and not 255.
    return w >= n ? component << (w - n) : component >> (n - w);
}

// All three components share the width n. In 5-6-5, red 255, green 128, blue 0 at n = 8 become 31,
// 32 and 0, which pack to 0xFC00. The masks keep a component from spilling into its neighbours.
inline uint32_t packPixel(const PixelFormat& f, const Channels& c, uint32_t r, uint32_t g, uint32_t b, int n) {
    return ((widen(r, n, c.red.width) << c.red.shift) & f.redMask) |
           ((widen(g, n, c.green.width) << c.green.shift) & f.greenMask) |
           ((widen(b, n, c.blue.width) << c.blue.shift) & f.blueMask);
}

// One source pixel of the file's encoding at Depth, as a pixel value of the surface's format.
template <int Depth>
inline uint32_t convertPixel(const uint8_t* p, const uint8_t* table, const PixelFormat& f, const Channels& c) {
    if constexpr (Depth == 8) {
        // The colour table holds 3 bytes an entry, red first, so index 10 starts at byte 30.
        const uint8_t* rgb = table + 3 * size_t(p[0]);
        return packPixel(f, c, rgb[0], rgb[1], rgb[2], 8);
    } else if constexpr (Depth == 15) {
        uint32_t v = kit::be16(p);
        return packPixel(f, c, (v >> 10) & 31, (v >> 5) & 31, v & 31, 5);
    } else if constexpr (Depth == 16) {
        uint32_t v = kit::be16(p);
        // Green has 6 bits here and the others 5, so packPixel with its single width cannot be
        // used.
        return ((widen((v >> 11) & 31, 5, c.red.width) << c.red.shift) & f.redMask) |
               ((widen((v >> 5) & 63, 6, c.green.width) << c.green.shift) & f.greenMask) |
               ((widen(v & 31, 5, c.blue.width) << c.blue.shift) & f.blueMask);
    } else if constexpr (Depth == 24) {
        return packPixel(f, c, p[0], p[1], p[2], 8);
    } else {
        // The first of the four bytes is skipped; red, green and blue follow it.
        return packPixel(f, c, p[1], p[2], p[3], 8);
    }
}

// One graphic into a locked surface of more than 8 bits; stored low byte first, nothing stored for
// a bit count other than 16, 24 or 32.
template <int Depth>
void convertGraphic(const uint8_t* source, const uint8_t* table, int w, int h, const PixelFormat& f, const Channels& c,
                    int storeBytes, const LockedPixels& locked) {
    constexpr int sourceBytes = bytesPerPixelOf(Depth);
    for (int y = 0; y < h; ++y) {
        // Rows of the surface are pitch bytes apart while the source rows are packed, so each
        // row's start is worked out separately on both sides.
        uint8_t* out = locked.pixels + size_t(y) * locked.pitch;
        const uint8_t* p = source + size_t(y) * w * sourceBytes;
        for (int x = 0; x < w; ++x, p += sourceBytes) {
            uint32_t value = convertPixel<Depth>(p, table, f, c);
            // With storeBytes 2 the value 0xFC00 is written as 00, then FC.
            for (int b = 0; b < storeBytes; ++b) *out++ = static_cast<uint8_t>(value >> (8 * b));
        }
    }
}

}  // namespace

// The key takes the same route through packPixel as 8, 24 and 32-bit graphics, so a pixel of the
// key colour there gets exactly this value. At 8 bits or fewer a key is a palette index, not a
// packed colour, and the answer is 0.
uint32_t CTileMap::colorKeyValue(const PixelFormat& format) const {
    if (format.bitsPerPixel <= 8) return 0;
    Channels c{kit::channelOf(format.redMask), kit::channelOf(format.greenMask), kit::channelOf(format.blueMask)};
    return packPixel(format, c, uint32_t(keyRed_), uint32_t(keyGreen_), uint32_t(keyBlue_), 8);
}

// Builds one surface per graphic, uploads the pixels, then turns the file's block records into
// surface pointers. Returns 0, or -1 with reason_ set and the map data freed. A map without
// graphics fails too, because uploadBlockGraphics refuses an empty list.
int CTileMap::createBlockSurfaces(Screen& screen) {
    auto failed = [this](const char* why) {
        reason_ = why;
        freeMapData();
        return -1;
    };
    try {
        blockSurfaces_.reserve(size_t(graphicCount_));
        uint32_t key = 0;
        for (int i = 0; i < graphicCount_; ++i) {
            blockSurfaces_.push_back(std::make_unique<Surface>(screen, blockWidth_, blockHeight_));
            Surface& surface = *blockSurfaces_.back();
            if (!surface.hasImage()) return failed("cannot create a block surface");
            // The format is read once, from the first surface, and its key serves them all, since
            // they are created alike.
            if (i == 0) {
                PixelFormat format;
                if (!surface.pixelFormat(format)) return failed("cannot read the block surfaces' pixel format");
                key = format.bitsPerPixel == 8 ? uint32_t(keyIndex_) : colorKeyValue(format);
            }
            surface.setSourceColorKey(key);
        }
        if (uploadBlockGraphics() != 0) return failed("cannot upload the block graphics");

        // A record names a graphic by its byte offset into the graphics data. With 32 by 32 blocks
        // of 2 bytes a pixel a graphic takes 2048 bytes, so offset 6144 means graphic 3. The index
        // is used as it comes, so offsets must lie within the loaded graphics.
        int32_t graphicSize = int32_t(blockWidth_) * blockHeight_ * bytesPerPixelOf(blockDepth_);
        auto surfaceOf = [&](const uint8_t* field) {
            return blockSurfaces_[size_t(kit::leInt32(field) / graphicSize)].get();
        };
        // Reference 0 in a foreground field means no graphic.
        auto foregroundOf = [&](const uint8_t* field) { return kit::leInt32(field) == 0 ? nullptr : surfaceOf(field); };
        blocks_.resize(size_t(blockRecordCount_));
        for (int n = 0; n < blockRecordCount_; ++n) {
            const uint8_t* r = blockData_.get() + BlockRecordSize * n;
            BlockRecord& b = blocks_[size_t(n)];
            // The background has no empty value: offset 0 is graphic 0 here, unlike in the
            // foreground fields. The pointers are borrowed from blockSurfaces_, so blocks_ is
            // valid only while those surfaces live.
            b.background = surfaceOf(r + BlockBackgroundAt);
            b.backgroundGraphic = static_cast<uint16_t>(kit::leInt32(r + BlockBackgroundAt) / graphicSize);
            b.foreground1 = foregroundOf(r + BlockForegroundAt[0]);
            b.foreground2 = foregroundOf(r + BlockForegroundAt[1]);
            b.foreground3 = foregroundOf(r + BlockForegroundAt[2]);
            b.flags = r[BlockFlagsAt];
        }
        std::vector<Surface*> members;
        members.reserve(blockSurfaces_.size());
        for (const std::unique_ptr<Surface>& surface : blockSurfaces_) members.push_back(surface.get());
        blockSet_.assign(members.data(), static_cast<int>(members.size()));
    } catch (const std::bad_alloc&) {
        return failed("out of memory while building the block surfaces");
    }
    return 0;
}

// Fills every block surface from graphics_, which must therefore stay loaded for as long as
// surfaces may be lost. Returns -1 at the first failure, with the surfaces before it already
// filled.
int CTileMap::uploadBlockGraphics() {
    if (blockSurfaces_.empty()) return -1;
    PixelFormat format;
    if (!blockSurfaces_[0]->pixelFormat(format)) return -1;
    Channels c{};
    // The channels stay zero on an 8-bit surface, where pixels are indices and no masks apply.
    if (format.bitsPerPixel > 8) {
        c = Channels{kit::channelOf(format.redMask), kit::channelOf(format.greenMask), kit::channelOf(format.blueMask)};
    }
    int depth = blockDepth_;
    if (!isBlockDepth(depth)) return -1;
    int w = blockWidth_, h = blockHeight_;
    int sourceBytes = bytesPerPixelOf(depth);
    size_t graphicSize = size_t(w) * h * sourceBytes;

    if (format.bitsPerPixel == 8) {
        // Graphics of 8 bits go to an 8-bit surface as plain indices, with no colour matching;
        // deeper ones have real colours that must be matched to a palette first.
        if (depth != 8) return uploadBlockGraphicsViaGdi();
        for (size_t i = 0; i < blockSurfaces_.size(); ++i) {
            LockedPixels locked;
            if (!blockSurfaces_[i]->lock(locked)) return -1;
            const uint8_t* source = graphics_.get() + i * graphicSize;
            // Copied row by row because the pitch may be larger than the block's width.
            for (int y = 0; y < h; ++y) std::copy(source + size_t(y) * w, source + size_t(y + 1) * w, locked.pixels + size_t(y) * locked.pitch);
            blockSurfaces_[i]->unlock();
        }
        return 0;
    }

    // Any other bit count gives 0, and convertGraphic then leaves the surface's pixels untouched.
    int storeBytes = format.bitsPerPixel == 16 ? 2 : format.bitsPerPixel == 24 ? 3 : format.bitsPerPixel == 32 ? 4 : 0;
    const uint8_t* table = colorTable_.get();
    for (size_t i = 0; i < blockSurfaces_.size(); ++i) {
        LockedPixels locked;
        if (!blockSurfaces_[i]->lock(locked)) return -1;
        const uint8_t* source = graphics_.get() + i * graphicSize;
        // The depth is chosen once per graphic, so the pixel loop is compiled for one encoding and
        // has no test inside.
        switch (depth) {
        case 8: convertGraphic<8>(source, table, w, h, format, c, storeBytes, locked); break;
        case 15: convertGraphic<15>(source, table, w, h, format, c, storeBytes, locked); break;
        case 16: convertGraphic<16>(source, table, w, h, format, c, storeBytes, locked); break;
        case 24: convertGraphic<24>(source, table, w, h, format, c, storeBytes, locked); break;
        default: convertGraphic<32>(source, table, w, h, format, c, storeBytes, locked); break;
        }
        blockSurfaces_[i]->unlock();
    }
    return 0;
}

// Hi-colour graphics on a palettised display: each graphic goes up as a 24-bit picture and the kit
// matches it to the palette in effect now, before the map's own palette is handed over.
int CTileMap::uploadBlockGraphicsViaGdi() {
    int w = blockWidth_, h = blockHeight_;
    int depth = blockDepth_;
    int sourceBytes = bytesPerPixelOf(depth);
    // The same rounding as in uploadBgr24, so the rows are passed on without another copy: a width
    // of 30 needs 90 bytes and gets 92.
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(stride * size_t(h));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The pointer is never set back: the graphics lie one after another without padding, so each
    // starts where the last one ended.
    const uint8_t* p = graphics_.get();
    for (size_t i = 0; i < blockSurfaces_.size(); ++i) {
        for (int y = 0; y < h; ++y) {
            uint8_t* out = buffer.data() + size_t(y) * stride;
            for (int x = 0; x < w; ++x, p += sourceBytes, out += 3) {
                // The high byte comes first in the file. The value is used only for depths 15 and
                // 16; the deeper ones read their bytes directly.
                uint32_t v = uint32_t(p[0]) << 8 | (sourceBytes > 1 ? p[1] : 0);
                // Output is blue, green, red, as a DIB wants it. Components are shifted up to 8
                // bits: at depth 16 the value 0xFFFF gives 248, 252, 248.
                switch (depth) {
                case 15:
                    out[0] = uint8_t((v & 31) << 3);
                    out[1] = uint8_t(((v >> 5) & 31) << 3);
                    out[2] = uint8_t(((v >> 10) & 31) << 3);
                    break;
                case 16:
                    out[0] = uint8_t((v & 31) << 3);
                    out[1] = uint8_t(((v >> 5) & 63) << 2);
                    out[2] = uint8_t(((v >> 11) & 31) << 3);
                    break;
                case 24:
                    out[0] = p[2];
                    out[1] = p[1];
                    out[2] = p[0];
                    break;
                default:
                    out[0] = p[3];
                    out[1] = p[2];
                    out[2] = p[1];
                    break;
                }
            }
        }
        if (!blockSurfaces_[i]->uploadBgr24(buffer.data(), w, h, static_cast<int>(stride))) return -1;
    }
    return 0;
}

// Restores the memory of every surface first and uploads after that, because locking a surface
// that is still lost fails. These surfaces carry no bitmap name, so their pixels can come only
// from graphics_. One failed restore ends the call with -1 before any upload.
int CTileMap::restoreSurfaces() {
    for (std::unique_ptr<Surface>& surface : blockSurfaces_) {
        if (surface->restore() != KitOk) return -1;
    }
    return uploadBlockGraphics();
}
