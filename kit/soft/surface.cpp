// kit/soft/surface.cpp -- software surfaces: memory in the screen's format, fills, copies, locks,
// picture uploads and the lost-surface cycle of a display change.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kit/bitmap.h"
#include "kit/pixel_format.h"
#include "kit/soft/blit.h"
#include "kit/soft/screen_impl.h"
#include "kit/soft/surface_impl.h"

namespace soft {

// Surfaces here own a block of pixels in the screen's format and stay registered with that screen,
// which marks them lost on a display change; restore then brings the memory back, and reload also
// repeats the picture. Copies go through blitFast, with blitFrame, blitRow and
// SurfaceSet::blitGrid as shorter ways for sheet frames and cells. Writes call pixelsChanged, so
// that refreshPlans rebuilds the plans used by keyed copies, while surfacesChanged makes a
// SurfaceSet check its members anew.
void AlignedFree::operator()(uint8_t* memory) const { ::operator delete[](memory, std::align_val_t{64}); }

// Starts at 1 because a SurfaceSet's checkedAt starts at 0: a new set can't mistake itself for
// checked.
std::atomic<uint64_t> surfaceChanges{1};

}  // namespace soft

namespace {

// What restore() leaves in memory that came back: DirectDraw's contents are undefined, and a
// pattern makes a missing reload visible rather than a quiet black.
constexpr uint8_t RestoredFill = 0xA5;

// The screen keeps a bare pointer to the Impl, so the registration must end with the surface; the
// destructor erases it while `registered` is still set.
void registerWith(Screen& screen, Surface::Impl& impl) {
    impl.screen = &screen;
    screen.impl().surfaces.insert(&impl);
    impl.registered = true;
}

}  // namespace

// The old memory goes first, so a refused size or a failed allocation leaves the surface with no
// memory and a size of 0 x 0, but already in the new format. Fresh memory is zeroed.
bool Surface::Impl::allocate(const PixelFormat& newFormat, int newWidth, int newHeight) {
    releaseMemory();
    format = newFormat;
    const int bytesPerPixel = newFormat.bytesPerPixel();
    if (newWidth <= 0 || newHeight <= 0 || newWidth > soft::MaxSurfaceSide || newHeight > soft::MaxSurfaceSide ||
        bytesPerPixel < 1 || bytesPerPixel > 4)
        return false;
    // Rows padded to 4 bytes, as DIB rows are; 16- and 32-bit rows stay aligned.
    const size_t rowBytes = (static_cast<size_t>(newWidth) * static_cast<size_t>(bytesPerPixel) + 3u) & ~size_t{3};
    // For example, 5 pixels of 3 bytes make 15 bytes, padded to 16, so 10 rows take 160 bytes. The
    // sum is done in size_t and held to the limit before anything is allocated.
    const size_t total = rowBytes * static_cast<size_t>(newHeight);
    if (total > soft::MaxSurfaceBytes) return false;
    // The alignment must be the one AlignedFree passes to operator delete[]. With nothrow, running
    // out of memory comes back as null and becomes an ordinary false.
    uint8_t* raw = static_cast<uint8_t*>(::operator new[](total, std::align_val_t{64}, std::nothrow));
    if (raw == nullptr) return false;
    std::memset(raw, 0, total);
    memory.reset(raw);
    pixelsChanged();
    soft::surfacesChanged();
    width = newWidth;
    height = newHeight;
    pitch = static_cast<int32_t>(rowBytes);
    return true;
}

// Only the memory and the size go. The format, colour key, frame grid and picture name stay as
// they were.
void Surface::Impl::releaseMemory() {
    memory.reset();
    pixelsChanged();
    soft::surfacesChanged();
    width = 0;
    height = 0;
    pitch = 0;
}

namespace soft {

bool fillFromBitmapName(Surface::Impl& impl, const char* name) {
    kit::Bitmap bitmap;
    return name != nullptr && kit::loadBitmap(name, bitmap) && fillFromBitmap(impl, bitmap);
}

// The picture goes to the top left corner and may be smaller than the surface; pixels beyond it
// keep what they held. Nothing is scaled or cut, so a larger picture is refused before any pixel
// changes.
bool fillFromBitmap(Surface::Impl& impl, const kit::Bitmap& bitmap) {
    if (impl.width < bitmap.width || impl.height < bitmap.height || !impl.hasMemory() || impl.lost) return false;
    impl.pixelsChanged();
    const int bytesPerPixel = impl.format.bytesPerPixel();
    if (impl.format.isPalettised()) {
        const PaletteEntry* palette = impl.screen->paletteEntries();
        if (bitmap.isPalettised()) {
            // GDI keeps an index whose colour is the display palette's entry of that index.
            uint8_t map[256];
            for (int i = 0; i < 256; ++i) {
                // Indices past the end of a short colour table are drawn as index 0.
                if (i >= static_cast<int>(bitmap.colors.size())) {
                    map[i] = 0;
                    continue;
                }
                const PaletteEntry& c = bitmap.colors[static_cast<size_t>(i)];
                const PaletteEntry& p = palette[i];
                // Two palette entries may hold the same colour, and a nearest search could answer
                // either. Testing the same position first keeps index 7 as 7 even when entry 3 has
                // the same colour.
                map[i] = (c.red == p.red && c.green == p.green && c.blue == p.blue)
                             ? static_cast<uint8_t>(i)
                             : static_cast<uint8_t>(kit::nearestPaletteIndex(palette, 256, c.red, c.green, c.blue));
            }
            for (int y = 0; y < bitmap.height; ++y) {
                const uint8_t* src = &bitmap.indices[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width)];
                uint8_t* dst = impl.row(y);
                for (int x = 0; x < bitmap.width; ++x) dst[x] = map[src[x]];
            }
            return true;
        }
    }
    if (bitmap.isPalettised()) {
        // A palettised picture on a hi-colour surface: each table entry packed once.
        uint32_t packed[256] = {};
        // Indices without a table entry keep the packed value 0 from the initialiser.
        for (size_t i = 0; i < bitmap.colors.size() && i < 256; ++i)
            packed[i] = kit::packRgb(impl.format, bitmap.colors[i].red, bitmap.colors[i].green, bitmap.colors[i].blue);
        for (int y = 0; y < bitmap.height; ++y) {
            const uint8_t* src = &bitmap.indices[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width)];
            uint8_t* dst = impl.row(y);
            for (int x = 0; x < bitmap.width; ++x) soft::writePixel(dst + x * bytesPerPixel, bytesPerPixel, packed[src[x]]);
        }
        return true;
    }
    // An RGB picture: convert pixel by pixel.
    const PaletteEntry* palette = impl.screen->paletteEntries();
    uint8_t red = 0, green = 0, blue = 0;
    for (int y = 0; y < bitmap.height; ++y) {
        uint8_t* dst = impl.row(y);
        for (int x = 0; x < bitmap.width; ++x) {
            bitmap.colorAt(x, y, red, green, blue);
            if (impl.format.isPalettised())
                dst[x] = static_cast<uint8_t>(kit::nearestPaletteIndex(palette, 256, red, green, blue));
            else
                soft::writePixel(dst + x * bytesPerPixel, bytesPerPixel, kit::packRgb(impl.format, red, green, blue));
        }
    }
    return true;
}

}  // namespace soft

// A size that can't be allocated is not reported here: the surface exists without memory, and
// hasImage() tells. A size of 0 x 0 is a legitimate use, as the back buffer is made that way and
// allocated afterwards.
Surface::Surface(Screen& screen, int width, int height, int placement) : impl_(std::make_unique<Impl>()) {
    registerWith(screen, *impl_);
    impl_->placement = placement;
    impl_->allocate(screen.pixelFormat(), width, height);
}

Surface::Surface(Screen& screen, const char* bitmapName, int placement) : impl_(std::make_unique<Impl>()) {
    registerWith(screen, *impl_);
    impl_->placement = placement;
    // Set before the early returns, so that a surface whose picture fails to load still has the
    // screen's format.
    impl_->format = screen.pixelFormat();
    if (bitmapName == nullptr) return;
    // Kept for reload(), which reads the picture again by this name after a loss.
    impl_->bitmapName = bitmapName;
    kit::Bitmap bitmap;
    if (!kit::loadBitmap(bitmapName, bitmap)) return;
    if (!impl_->allocate(screen.pixelFormat(), bitmap.width, bitmap.height)) return;
    // A surface that could not take its picture gives up its memory, so hasImage() answers false
    // rather than showing blank pixels.
    if (!soft::fillFromBitmap(*impl_, bitmap)) impl_->releaseMemory();
}

// Takes over an Impl prepared elsewhere; the check on `registered` leaves one that already belongs
// to its screen alone.
Surface::Surface(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    if (impl_->screen != nullptr && !impl_->registered) registerWith(*impl_->screen, *impl_);
}

Surface::~Surface() {
    soft::surfacesChanged();
    // When the Screen was destroyed first it has cleared `registered`, and its pointer here must
    // not be followed.
    if (impl_->registered && impl_->screen != nullptr) impl_->screen->impl().surfaces.erase(impl_.get());
}

// Being lost does not count as having no image: a lost surface keeps its size and memory until
// restore() deals with them.
bool Surface::hasImage() const { return impl_->hasMemory(); }
int Surface::width() const { return impl_->width; }
int Surface::height() const { return impl_->height; }
Screen& Surface::screen() const { return *impl_->screen; }

bool Surface::pixelFormat(PixelFormat& format) const {
    if (!impl_->hasMemory()) return false;
    format = impl_->format;
    return true;
}

// The value is written raw, as a palette index or a packed colour, with no conversion.
KitResult Surface::clear(uint32_t value) {
    Impl& d = *impl_;
    if (!d.hasMemory()) return KitFailed;
    if (d.lost) return KitSurfaceLost;
    d.pixelsChanged();
    soft::fillPixels({d.memory.get(), d.pitch}, d.width, d.height, d.format.bytesPerPixel(), value);
    return KitOk;
}

KitResult Surface::drawOpaque(int x, int y, Surface& dest) {
    if (!impl_->hasMemory()) return KitFailed;
    const KitResult result = dest.blitFast(x, y, *this, Rect{0, 0, impl_->width, impl_->height}, false);
    // Only a lost source is reloaded, not a lost target. The caller still gets KitSurfaceLost,
    // since this copy did not happen; the next one can succeed.
    if (result == KitSurfaceLost && impl_->lost) reload();
    return result;
}

namespace {

// Copies are never clipped: a rectangle that reaches outside either surface is refused whole.
// Missing memory is reported before loss, and loss before a bad rectangle, so callers learn first
// whether restoring could help.
KitResult checkBlit(const Surface::Impl& d, int x, int y, const Surface::Impl& s, const Rect& r) {
    if (!d.hasMemory() || !s.hasMemory()) return KitFailed;
    if (d.lost || s.lost) return KitSurfaceLost;
    if (d.format.bytesPerPixel() != s.format.bytesPerPixel()) return KitFailed;
    if (r.isEmpty() || r.left < 0 || r.top < 0 || r.right > s.width || r.bottom > s.height) return KitInvalidRect;
    // Summed in 64 bits, because x near the top of int plus the width would overflow: 2147483647 +
    // 10 must compare as too large, not wrap to a negative number.
    const int64_t right = static_cast<int64_t>(x) + r.width();
    const int64_t bottom = static_cast<int64_t>(y) + r.height();
    if (x < 0 || y < 0 || right > d.width || bottom > d.height) return KitInvalidRect;
    return KitOk;
}

}  // namespace

// Checks come first, then the test countdown, then the log, and only then the pixels. A refused
// copy is therefore logged with its result but uses up none of the counted successes.
KitResult Surface::blitFast(int x, int y, Surface& source, const Rect& sourceRect, bool useSourceKey) {
    Impl& d = *impl_;
    const Impl& s = source.impl();
    KitResult result = checkBlit(d, x, y, s, sourceRect);
    // A negative count means the hook is off. Set to 2, it lets two valid copies through, reaches
    // 0 and stays there, failing each later one.
    if (result == KitOk && d.blitSuccessesLeft >= 0) {
        if (d.blitSuccessesLeft == 0)
            result = KitFailed;
        else
            --d.blitSuccessesLeft;
    }
    if (d.logging) d.log.push_back(softtest::BlitRecord{x, y, &source, sourceRect, useSourceKey, result});
    if (result != KitOk) return result;

    const int bytesPerPixel = d.format.bytesPerPixel();
    // Asking for the key on a source that has none gives a plain opaque copy.
    const bool keyed = useSourceKey && s.hasKey;
    // Writes to the source only mark its plans stale; they are rebuilt here, when a keyed copy
    // first needs them.
    if (keyed && s.planStale) source.impl().refreshPlans();
    const int w = sourceRect.width();
    const int h = sourceRect.height();
    const uint8_t* from = s.row(sourceRect.top) + static_cast<ptrdiff_t>(sourceRect.left) * bytesPerPixel;
    uint8_t* to = d.row(y) + static_cast<ptrdiff_t>(x) * bytesPerPixel;
    // Rectangles that merely touch do not overlap. A 10 x 10 copy from (0, 0) to (5, 5) does, as 5
    // < 10 on both axes; one to (10, 0) does not, as 10 < 10 fails, and it is copied directly.
    const bool overlaps = &d == &s && x < sourceRect.right && sourceRect.left < x + w && y < sourceRect.bottom &&
                          sourceRect.top < y + h;
    if (overlaps) {
        // A copy within one surface whose rectangles meet goes through a copy of the source.
        const int32_t rowBytes = w * bytesPerPixel;
        std::vector<uint8_t> copy(static_cast<size_t>(rowBytes) * static_cast<size_t>(h));
        soft::copyPixels({copy.data(), rowBytes}, {from, s.pitch}, w, h, bytesPerPixel, false, 0);
        // The key is applied only on this second step: the first copied key-coloured pixels too,
        // so they can be recognised and skipped here.
        soft::copyPixels({to, d.pitch}, {copy.data(), rowBytes}, w, h, bytesPerPixel, keyed, s.key);
    } else if (const int frame = keyed ? s.plans.frameOf(sourceRect, s.key) : -1; frame >= 0) {
        // A sheet's frame: only its opaque pixels are visited.
        s.plans.draw({to, d.pitch}, {s.memory.get(), s.pitch}, sourceRect, frame);
    } else {
        // Opaque copies come here, and so do keyed ones whose rectangle matches no planned frame.
        soft::copyPixels({to, d.pitch}, {from, s.pitch}, w, h, bytesPerPixel, keyed, s.key);
    }
    d.pixelsChanged();
    return KitOk;
}

// The short path below only ever answers KitOk. If one of its conditions fails, blitFast repeats
// the checks and supplies the error, or rebuilds stale plans so that the next call can take the
// short path.
KitResult Surface::blitFrame(int x, int y, Surface& source, int index) {
    Impl& d = *impl_;
    const Impl& s = source.impl();
    const int frameWidth = s.gridWidth, frameHeight = s.gridHeight;
    if (frameWidth <= 0 || frameHeight <= 0 || index < 0) return KitInvalidRect;
    // With no test hook on the target, both surfaces usable and the plans up to date, the frame goes
    // straight from its plan, without blitFast's search for it.
    const int bytesPerPixel = d.format.bytesPerPixel();
    // The bounds are tested by subtraction, which cannot overflow here: a 32-wide frame on a
    // 320-wide target may start at x 288 at the latest.
    if (s.hasKey && !s.planStale && !d.logging && d.blitSuccessesLeft < 0 && !d.lost && !s.lost && &d != &s &&
        d.hasMemory() && s.format.bytesPerPixel() == bytesPerPixel && x >= 0 && y >= 0 &&
        x <= d.width - frameWidth && y <= d.height - frameHeight &&
        s.plans.drawWhole({d.row(y) + static_cast<ptrdiff_t>(x) * bytesPerPixel, d.pitch}, {s.memory.get(), s.pitch},
                          index, s.key)) {
        d.pixelsChanged();
        return KitOk;
    }
    Rect rect;
    if (!frameRectOf(frameWidth, frameHeight, s.width, s.height, index, rect)) return KitInvalidRect;
    return blitFast(x, y, source, rect, true);
}

// Copies the same cell rectangle from each source side by side, opaquely: with 16-pixel cells and
// x at 100, source 3 lands at 148. KitFailed can simply mean that this way is not available, and
// nothing has been drawn then.
KitResult Surface::blitRow(int x, int y, Surface* const* sources, int count, const Rect& cellRect) {
    Impl& d = *impl_;
    // The test hooks count and log each blit: those go cell by cell.
    if (count <= 0 || count > soft::MaxRowCells || d.logging || d.blitSuccessesLeft >= 0) return KitFailed;
    const int w = cellRect.width();
    const int bytesPerPixel = d.format.bytesPerPixel();
    soft::ConstPixelRows rows[soft::MaxRowCells];
    // All checks first, so that a failure leaves the target as it was.
    for (int i = 0; i < count; ++i) {
        if (sources[i] == nullptr || sources[i] == this) return KitFailed;
        const Impl& s = sources[i]->impl();
        const KitResult result = checkBlit(d, x + i * w, y, s, cellRect);
        if (result != KitOk) return result;
        // Using the target's bytes per pixel on the source is right only because checkBlit has
        // just found the two equal.
        rows[i] = {s.row(cellRect.top) + static_cast<ptrdiff_t>(cellRect.left) * bytesPerPixel, s.pitch};
    }
    soft::copyCellRow({d.row(y) + static_cast<ptrdiff_t>(x) * bytesPerPixel, d.pitch}, rows, count, w, cellRect.height(),
                      bytesPerPixel);
    d.pixelsChanged();
    return KitOk;
}

void Surface::setSourceColorKey(uint32_t value) {
    // Every actor sets key 0 on its sheet when it is made; only a new key means new plans.
    if (!impl_->hasKey || impl_->key != value) impl_->pixelsChanged();
    impl_->hasKey = true;
    impl_->key = value;
    // Planning now spares the first keyed copy the work. Setting the same key again costs nothing,
    // as refreshPlans returns at once when the plans are current.
    impl_->refreshPlans();
}
bool Surface::hasSourceColorKey() const { return impl_->hasKey; }
uint32_t Surface::sourceColorKey() const { return impl_->key; }

bool Surface::lock(LockedPixels& locked) {
    if (!impl_->hasMemory() || impl_->lost) return false;
    locked.pixels = impl_->memory.get();
    locked.pitch = impl_->pitch;
    // Marked as changed on handing out the pointer, since writes through it can't be seen. Finish
    // them before unlock(), which rebuilds the plans from the pixels it finds.
    impl_->pixelsChanged();
    return true;
}

void Surface::unlock() { impl_->refreshPlans(); }

// A width or height of 0 or less switches the grid off: no plans are built and blitFrame answers
// KitInvalidRect.
void Surface::setFrameGrid(int frameWidth, int frameHeight) {
    impl_->gridWidth = frameWidth;
    impl_->gridHeight = frameHeight;
    impl_->pixelsChanged();
    impl_->refreshPlans();
}

// The plans behind the answer are cleared and rebuilt after a change, so ask again after one
// instead of keeping the pointer.
const uint64_t* Surface::frameOpaqueRows(int index) {
    Impl& s = *impl_;
    // Plans are built only with a key, and a lost surface keeps its old ones until it comes back.
    s.refreshPlans();
    if (s.lost) return nullptr;
    return s.plans.opaqueRows(index, s.key);
}

void Surface::Impl::refreshPlans() {
    if (!planStale) return;
    plans.clear();
    // Lost memory is planned once it is back; without a grid, a key or memory there is nothing to
    // plan until one of them comes, which marks the plans stale again.
    if (lost) return;
    // Cleared even when there is nothing to plan, so that later calls return at once. The lost
    // case above leaves it set, which is what gets the plans built after restore().
    planStale = false;
    if (gridWidth > 0 && gridHeight > 0 && hasKey && hasMemory())
        plans.build({memory.get(), pitch}, width, height, format.bytesPerPixel(), gridWidth, gridHeight, key);
}

// Rows run from the top down and fill the top left part of the surface. A stride below width * 3,
// and so a negative one, is refused; 5 pixels need at least 15 bytes, and DIB rows have 16.
bool Surface::uploadBgr24(const uint8_t* rows, int width, int height, int stride) {
    Impl& d = *impl_;
    if (!d.hasMemory() || d.lost || rows == nullptr || width < 0 || height < 0 || width > d.width ||
        height > d.height || stride < width * 3)
        return false;
    d.pixelsChanged();
    const int bytesPerPixel = d.format.bytesPerPixel();
    if (d.format.isPalettised()) {
        const PaletteEntry* palette = d.screen->paletteEntries();
        // Neighbouring pixels often share a colour; remember the last answer.
        uint32_t lastColor = 0xFFFFFFFFu;
        uint8_t lastIndex = 0;
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = rows + static_cast<ptrdiff_t>(y) * stride;
            uint8_t* dst = d.row(y);
            for (int x = 0; x < width; ++x, src += 3) {
                const uint32_t color = static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8) |
                                       (static_cast<uint32_t>(src[2]) << 16);
                // A colour fills only the low 24 bits, so the starting value 0xFFFFFFFF matches
                // none and the first pixel is always looked up.
                if (color != lastColor) {
                    lastColor = color;
                    lastIndex = static_cast<uint8_t>(kit::nearestPaletteIndex(palette, 256, src[2], src[1], src[0]));
                }
                dst[x] = lastIndex;
            }
        }
        return true;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rows + static_cast<ptrdiff_t>(y) * stride;
        uint8_t* dst = d.row(y);
        for (int x = 0; x < width; ++x, src += 3)
            soft::writePixel(dst + x * bytesPerPixel, bytesPerPixel, kit::packRgb(d.format, src[2], src[1], src[0]));
    }
    return true;
}

bool Surface::isLost() const { return impl_->lost; }

// The failure countdown is used up first, even by a call on a surface that was not lost. Success
// gives back usable memory but not the contents; reload() adds those where a picture name is
// known.
KitResult Surface::restore() {
    Impl& d = *impl_;
    if (d.restoreFailuresLeft > 0) {
        --d.restoreFailuresLeft;
        return KitFailed;
    }
    if (!d.hasMemory()) return KitFailed;
    if (!d.lost) return KitOk;
    // After a display change the memory comes back in the display's new format.
    const PixelFormat now = d.screen->pixelFormat();
    // Only an open screen has a new format to follow; otherwise the surface keeps its own.
    if (d.screen->isOpen() && (now.bitsPerPixel != d.format.bitsPerPixel || now.redMask != d.format.redMask ||
                               now.greenMask != d.format.greenMask || now.blueMask != d.format.blueMask)) {
        const int w = d.width, h = d.height;
        // On failure the old memory is gone as well, so later restore() calls fail for lack of
        // memory.
        if (!d.allocate(now, w, h)) return KitFailed;
    }
    // Pitch times height takes in the row padding: 5 pixels of 2 bytes are 10, padded to 12, so 4
    // rows fill 48 bytes.
    std::memset(d.memory.get(), RestoredFill, static_cast<size_t>(d.pitch) * static_cast<size_t>(d.height));
    d.pixelsChanged();
    // The surface counts as usable only from here, after the memory is ready. fillFromBitmap
    // refuses a lost surface, so reload() depends on this.
    d.setLost(false);
    return KitOk;
}

bool Surface::reload() {
    if (restore() != KitOk) return false;
    // A surface with no picture name counts as loaded although it holds only the fill pattern; its
    // owner has to draw it again.
    const bool loaded = impl_->bitmapName.empty() || soft::fillFromBitmapName(*impl_, impl_->bitmapName.c_str());
    impl_->refreshPlans();
    return loaded;
}

// ---- SurfaceSet ----

struct SurfaceSet::Impl {
    // Not owned. Members must live until the set is cleared, reassigned or destroyed, because
    // release() still writes to each one.
    std::vector<Surface*> members;
    // Each member's first pixel, read while `checkedAt` is the count of surface changes; usable is
    // false when some member was lost, has no memory or differs from the first in format or pitch.
    std::vector<const uint8_t*> pixels;
    uint64_t checkedAt = 0;
    bool usable = false;
    int bytesPerPixel = 0;
    int32_t pitch = 0;
    int width = 0;  // the smallest member's
    int height = 0;

    void release() {
        // Undoes the count from assign(). A surface listed twice was counted twice and is
        // uncounted twice here.
        for (Surface* member : members) --member->impl().sets;
        members.clear();
        pixels.clear();
        checkedAt = 0;
        usable = false;
    }

    // While no surface has changed, this is a single comparison. The answer is cached either way:
    // `usable` is set to false before the tests, so an early return stays a refusal until the next
    // change.
    bool check() {
        const uint64_t now = soft::surfaceChanges.load(std::memory_order_relaxed);
        if (checkedAt == now) return usable;
        checkedAt = now;
        usable = false;
        if (members.empty()) return false;
        const Surface::Impl& first = members.front()->impl();
        bytesPerPixel = first.format.bytesPerPixel();
        pitch = first.pitch;
        width = first.width;
        height = first.height;
        for (size_t i = 0; i < members.size(); ++i) {
            const Surface::Impl& m = members[i]->impl();
            // One pitch has to serve every member in copyCellGrid. Widths may still differ: at 2
            // bytes a pixel, 31 and 32 pixels both give 64 bytes, and the set's width becomes 31.
            if (!m.hasMemory() || m.lost || m.format.bytesPerPixel() != bytesPerPixel || m.pitch != pitch) return false;
            width = std::min(width, m.width);
            height = std::min(height, m.height);
            pixels[i] = m.memory.get();
        }
        usable = true;
        return true;
    }
};

SurfaceSet::SurfaceSet() : impl_(std::make_unique<Impl>()) {}
SurfaceSet::~SurfaceSet() { impl_->release(); }

void SurfaceSet::assign(Surface* const* members, int count) {
    impl_->release();
    for (int i = 0; i < count; ++i) {
        // Null entries are dropped and later ones move up, so of {a, null, b} the surface b is
        // drawn by index 1.
        if (members[i] == nullptr) continue;
        impl_->members.push_back(members[i]);
        ++members[i]->impl().sets;
    }
    // Has to match the members in length, as check() fills it by position.
    impl_->pixels.assign(impl_->members.size(), nullptr);
}

void SurfaceSet::clear() { impl_->release(); }

// Draws a grid of cells opaquely, each index choosing the member its cell comes from, and only
// inside `clip`. All checks precede the copy, so any other answer than KitOk leaves the target
// untouched.
KitResult SurfaceSet::blitGrid(Surface& target, int x, int y, const uint16_t* indices, int columns, int rows,
                               const Rect& cellRect, const Rect& clip) {
    Impl& set = *impl_;
    Surface::Impl& d = target.impl();
    if (indices == nullptr || columns <= 0 || rows <= 0) return KitFailed;
    // The test hooks count and log each blit, and a member drawn into itself is not a copy: cell by cell.
    if (d.logging || d.blitSuccessesLeft >= 0 || d.sets > 0 || !d.hasMemory()) return KitFailed;
    if (d.lost) return KitSurfaceLost;
    if (!set.check()) return KitFailed;
    if (set.bytesPerPixel != d.format.bytesPerPixel()) return KitFailed;
    if (cellRect.isEmpty() || cellRect.left < 0 || cellRect.top < 0 || cellRect.right > set.width ||
        cellRect.bottom > set.height)
        return KitInvalidRect;
    const int64_t right = static_cast<int64_t>(x) + static_cast<int64_t>(columns) * cellRect.width();
    const int64_t bottom = static_cast<int64_t>(y) + static_cast<int64_t>(rows) * cellRect.height();
    // The clip has to lie within both the target and the grid, but the grid may stick out of the
    // target: x can be -8 as long as clip.left is 0 or more.
    if (clip.isEmpty() || clip.left < 0 || clip.top < 0 || clip.right > d.width || clip.bottom > d.height ||
        clip.left < x || clip.top < y || clip.right > right || clip.bottom > bottom)
        return KitInvalidRect;
    const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    const size_t count = set.pixels.size();
    uint16_t largest = 0;
    // One pass finds the largest index, so the copy need not test each cell. Cells outside the
    // clip count too, so their indices must also be valid.
    for (size_t i = 0; i < cells; ++i) largest = std::max(largest, indices[i]);
    if (largest >= count) return KitInvalidRect;
    // One offset to the cell's first pixel fits every member because they share a pitch.
    const ptrdiff_t offset = static_cast<ptrdiff_t>(cellRect.top) * set.pitch +
                             static_cast<ptrdiff_t>(cellRect.left) * set.bytesPerPixel;
    // The clip relative to the grid's corner: with x at -8 and clip.left at 0 it starts at 8, so
    // the first 8 pixel columns of the grid are skipped.
    const Rect visible{clip.left - x, clip.top - y, clip.right - x, clip.bottom - y};
    soft::copyCellGrid({d.row(clip.top) + static_cast<ptrdiff_t>(clip.left) * set.bytesPerPixel, d.pitch},
                       set.pixels.data(), set.pitch, offset, indices, columns, cellRect.width(), cellRect.height(),
                       set.bytesPerPixel, visible);
    d.pixelsChanged();
    return KitOk;
}
