// kit/soft/surface_impl.h -- the software surface's state, shared by the soft kit's back ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/soft/frame_plan.h"
#include "kit/soft/soft_testing.h"
#include "kit/surface.h"
#include "kit/types.h"

namespace soft {

// 64-byte aligned pixel memory, so rows of 16- and 32-bit pixels can be read as such.
struct AlignedFree {
    void operator()(uint8_t* memory) const;
};
using PixelMemory = std::unique_ptr<uint8_t[], AlignedFree>;

// Largest surface the kit makes: a damaged file never asks for more.
constexpr int MaxSurfaceSide = 16384;
constexpr size_t MaxSurfaceBytes = size_t{1} << 28;

// Counts every change of any surface's memory, format or loss: a SurfaceSet's look-ups hold while it
// stands still.
extern std::atomic<uint64_t> surfaceChanges;
inline void surfacesChanged() { surfaceChanges.fetch_add(1, std::memory_order_relaxed); }

}  // namespace soft

struct Surface::Impl {
    Screen* screen = nullptr;
    PixelFormat format;
    int width = 0;
    int height = 0;
    int32_t pitch = 0;
    soft::PixelMemory memory;
    int placement = PlacementAny;

    bool hasKey = false;
    uint32_t key = 0;
    bool lost = false;  // written through setLost
    int sets = 0;       // the SurfaceSets that hold it
    std::string bitmapName;   // empty for plain surfaces; the picture to reload otherwise
    bool registered = false;  // listed by its Screen, which marks it lost on a display change

    // The frames' drawing plans (setFrameGrid). Every change of the pixels or the key marks them
    // stale; a keyed copy from the surface makes them again first, so they are never used stale.
    int gridWidth = 0;
    int gridHeight = 0;
    soft::FramePlans plans;
    bool planStale = true;

    // Test hooks (soft_testing.h).
    int blitSuccessesLeft = -1;  // negative: never fail
    int restoreFailuresLeft = 0;
    bool logging = false;
    std::vector<softtest::BlitRecord> log;

    // Memory of width x height in the format; false (and no memory) for a bad size.
    bool allocate(const PixelFormat& newFormat, int newWidth, int newHeight);
    void releaseMemory();
    uint8_t* row(int y) const { return memory.get() + static_cast<size_t>(y) * static_cast<size_t>(pitch); }
    bool hasMemory() const { return memory != nullptr; }
    void setLost(bool value) {
        lost = value;
        soft::surfacesChanged();
    }
    void pixelsChanged() { planStale = true; }
    // Builds stale plans again where there is a grid, a key and memory to read.
    void refreshPlans();
};

namespace kit {
struct Bitmap;
}

namespace soft {

// Writes a decoded bitmap into the surface at (0, 0), converted to its format; on a palettised
// surface with the screen's palette. False when lost, without memory or too small.
bool fillFromBitmap(Surface::Impl& impl, const kit::Bitmap& bitmap);
// The same for the named bitmap (resource first, then file).
bool fillFromBitmapName(Surface::Impl& impl, const char* name);

}  // namespace soft
