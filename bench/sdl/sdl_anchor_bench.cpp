// bench/sdl/sdl_anchor_bench.cpp -- SDL2's software blitter on the same pixels, in the same run: the
// hero sheet's frames as colour-keyed SDL surfaces (a sheet or one surface per frame, with and without
// SDL_RLEACCEL) at the crowd's placements, and the crowd frame rebuilt copy by copy with SDL_BlitSurface.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "bench/allocations.h"
#include "bench/crowd.h"
#include "bench/crowd_game.h"
#include "bench/ratios.h"
#include "kit/tile_sheet.h"

namespace {

using bench::Crowd;
using bench::CrowdGame;

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, FreeSurface>;

Uint32 sdlFormat(int depth) { return depth == 32 ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_RGB565; }

// A copy of the rectangle of a kit surface's pixels as an SDL surface of the same format; with keyed,
// the surface's colour key, and run lengths if asked.
SdlSurface copyOf(Surface& from, const SDL_Rect& area, int depth, bool keyed, bool rle) {
    SdlSurface to(SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, depth, sdlFormat(depth)));
    if (!to) return to;
    LockedPixels locked;
    if (!from.lock(locked)) return nullptr;
    const int bytesPerPixel = depth / 8;
    for (int y = 0; y < area.h; ++y)
        std::memcpy(static_cast<uint8_t*>(to->pixels) + static_cast<ptrdiff_t>(y) * to->pitch,
                    locked.pixels + static_cast<ptrdiff_t>(area.y + y) * locked.pitch + area.x * bytesPerPixel,
                    static_cast<size_t>(area.w) * bytesPerPixel);
    from.unlock();
    if (keyed && from.hasSourceColorKey()) SDL_SetColorKey(to.get(), SDL_TRUE, from.sourceColorKey());
    if (rle) SDL_SetSurfaceRLE(to.get(), 1);
    return to;
}

// SDL's target on a 64-byte boundary: its opaque 32-bit copies are several times faster there than
// 32 bytes off it, and where its own allocation lands depends on the heap and the processor.
struct SdlTarget {
    explicit SdlTarget(int depth)
        : memory(static_cast<uint8_t*>(std::aligned_alloc(64, static_cast<size_t>(640) * 480 * (depth / 8)))),
          surface(memory ? SDL_CreateRGBSurfaceWithFormatFrom(memory.get(), 640, 480, depth, 640 * (depth / 8),
                                                              sdlFormat(depth))
                         : nullptr) {}
    SDL_Surface* get() const { return surface.get(); }

    struct Free {
        void operator()(uint8_t* pixels) const { std::free(pixels); }
    };
    std::unique_ptr<uint8_t, Free> memory;
    SdlSurface surface;  // freed before its memory
};

// How SDL holds a sheet: one surface with source rectangles, or one surface per frame.
enum Variant { Sheet, SheetRle, Frames, FramesRle };
const char* const variantNames[] = {"sheet", "sheet RLE", "frames", "frames RLE"};

// A sheet as SDL surfaces, and the copy of one frame of it.
struct SdlSheet {
    SdlSheet(TileSheet& sheet, int depth, Variant variant) : perFrame(variant == Frames || variant == FramesRle) {
        const bool rle = variant == SheetRle || variant == FramesRle;
        frameWidth = sheet.frameWidth();
        frameHeight = sheet.frameHeight();
        perRow = frameWidth > 0 ? sheet.width() / frameWidth : 0;
        if (!perFrame) {
            surfaces.push_back(copyOf(sheet, {0, 0, sheet.width(), sheet.height()}, depth, true, rle));
            return;
        }
        for (int top = 0; top + frameHeight <= sheet.height(); top += frameHeight)
            for (int left = 0; left + frameWidth <= sheet.width(); left += frameWidth)
                surfaces.push_back(copyOf(sheet, {left, top, frameWidth, frameHeight}, depth, true, rle));
    }

    // The source surface and rectangle of the rectangle `source` of the kit's sheet.
    SDL_Surface* locate(const Rect& source, SDL_Rect& rect) const {
        rect = {source.left, source.top, source.width(), source.height()};
        if (!perFrame) return surfaces[0].get();
        const int column = source.left / frameWidth, row = source.top / frameHeight;
        rect.x -= column * frameWidth;
        rect.y -= row * frameHeight;
        return surfaces[static_cast<size_t>(row * perRow + column)].get();
    }

    bool perFrame;
    int frameWidth = 0, frameHeight = 0, perRow = 0;
    std::vector<SdlSurface> surfaces;
};

// One SDL_BlitSurface of a prepared list.
struct SdlCopy {
    SDL_Surface* source;
    SDL_Rect from;
    SDL_Rect to;
};

void blitAll(const std::vector<SdlCopy>& copies, SDL_Surface* target) {
    for (const SdlCopy& copy : copies) {
        SDL_Rect to = copy.to;  // SDL writes the clipped rectangle back
        SDL_BlitSurface(copy.source, &copy.from, target, &to);
    }
}

// The crowd's sprites with SDL: each actor's frame at its place relative to the camera, last first.
// Arguments: depth, placement (0 over the map, 1 all on screen, 2 all off screen), variant.
void BM_SdlSprites(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    Crowd& c = bench::crowd(depth);
    if (!c.ready) return state.SkipWithError("the crowd's map or sheet could not be made");
    const int placement = static_cast<int>(state.range(1));
    const SdlSheet sheet(*c.sheet, depth, static_cast<Variant>(state.range(2)));
    const SdlTarget target(depth);
    CActorList& list = placement == 1 ? c.onScreenList : c.spreadList;
    const int32_t cameraX = placement == 0 ? bench::CrowdCameraX : placement == 1 ? 0 : bench::FarCamera;
    const int32_t cameraY = placement == 0 ? bench::CrowdCameraY : placement == 1 ? 0 : bench::FarCamera;
    std::vector<SdlCopy> copies;
    for (int i = list.count() - 1; i >= 0; --i) {
        const CActor* actor = list.get(i);
        const int column = static_cast<int>(actor->frame % sheet.perRow), row = static_cast<int>(actor->frame / sheet.perRow);
        SDL_Rect from;
        SDL_Surface* source = sheet.locate(
            {column * sheet.frameWidth, row * sheet.frameHeight, (column + 1) * sheet.frameWidth, (row + 1) * sheet.frameHeight},
            from);
        copies.push_back({source, from, {actor->x - cameraX, actor->y - cameraY, sheet.frameWidth, sheet.frameHeight}});
    }
    blitAll(copies, target.get());  // SDL encodes its run lengths on the first copy
    const bench::AllocationCounter allocations;
    for (auto _ : state) {
        blitAll(copies, target.get());
        benchmark::ClobberMemory();
    }
    allocations.report(state);
}
BENCHMARK(BM_SdlSprites)->ArgsProduct({{16, 32}, {0, 1, 2}, {Sheet, SheetRle, Frames, FramesRle}});

// The crowd frame's copies, recorded from the kit, rebuilt with SDL: sheets as the variant says, the
// map's keyed blocks with run lengths where the variant has them. layersOnly keeps the map's copies.
struct SdlFrame {
    SdlFrame(CrowdGame& crowd, int depth, Variant variant, bool layersOnly) : target(depth) {
        const bool rle = variant == SheetRle || variant == FramesRle;
        std::map<const Surface*, std::unique_ptr<SdlSheet>> sheets;
        std::map<std::pair<const Surface*, bool>, SdlSurface> plain;
        for (const softtest::BlitRecord& record : crowd.recordFrame()) {
            Surface& source = const_cast<Surface&>(*record.source);
            SDL_Rect from{record.rect.left, record.rect.top, record.rect.width(), record.rect.height()};
            SDL_Surface* surface = nullptr;
            if (crowd.isSheet(record.source)) {
                if (layersOnly) continue;
                auto& sdlSheet = sheets[record.source];
                if (!sdlSheet) sdlSheet = std::make_unique<SdlSheet>(static_cast<TileSheet&>(source), depth, variant);
                surface = sdlSheet->locate(record.rect, from);
            } else {
                if (record.source == crowd.background.get()) {
                    // The kit's frame copies its background picture only over a clear: SDL does the same.
                    clears = !layersOnly;
                    if (layersOnly) continue;
                }
                auto& copy = plain[{record.source, record.keyed}];
                if (!copy) copy = copyOf(source, {0, 0, source.width(), source.height()}, depth, record.keyed, rle && record.keyed);
                surface = copy.get();
            }
            copies.push_back({surface, from, {record.x, record.y, from.w, from.h}});
        }
        for (auto& entry : sheets) ownedSheets.push_back(std::move(entry.second));
        for (auto& entry : plain) owned.push_back(std::move(entry.second));
        draw();
    }

    void draw() {
        if (clears) SDL_FillRect(target.get(), nullptr, 0);
        blitAll(copies, target.get());
    }

    SdlTarget target;
    std::vector<std::unique_ptr<SdlSheet>> ownedSheets;
    std::vector<SdlSurface> owned;
    std::vector<SdlCopy> copies;
    bool clears = false;
};

void sdlFrame(benchmark::State& state, bool layersOnly) {
    const int depth = static_cast<int>(state.range(0));
    CrowdGame& crowd = bench::crowdPicture(depth);
    if (const char* problem = bench::crowdGameProblem(crowd)) return state.SkipWithError(problem);
    SdlFrame frame(crowd, depth, static_cast<Variant>(state.range(1)), layersOnly);
    const bench::AllocationCounter allocations;
    for (auto _ : state) {
        frame.draw();
        benchmark::ClobberMemory();
    }
    allocations.report(state);
    state.counters["copies"] = static_cast<double>(frame.copies.size());
}

// The crowd frame as the kit draws it: both map layers and every sprite, over the clear and the
// background picture where the kit's frame has them.
void BM_SdlCrowdFrame(benchmark::State& state) { sdlFrame(state, false); }
BENCHMARK(BM_SdlCrowdFrame)->ArgsProduct({{16, 32}, {Sheet, SheetRle, FramesRle}})->Unit(benchmark::kMicrosecond);

// Both map layers of the crowd frame.
void BM_SdlCrowdLayers(benchmark::State& state) { sdlFrame(state, true); }
BENCHMARK(BM_SdlCrowdLayers)->ArgsProduct({{16, 32}, {Sheet, SheetRle}})->Unit(benchmark::kMicrosecond);

std::vector<std::string> sdlSprites(int depth, int placement) {
    std::vector<std::string> names;
    for (int variant = Sheet; variant <= FramesRle; ++variant)
        names.push_back("BM_SdlSprites/" + std::to_string(depth) + "/" + std::to_string(placement) + "/" +
                        std::to_string(variant));
    return names;
}

bool registerGoals() {
    for (int depth : {16, 32}) {
        const std::string d = std::to_string(depth);
        const std::string bits = ", " + d + "-bit";
        std::vector<std::string> onScreen = sdlSprites(depth, 1), overMap = sdlSprites(depth, 0),
                                 offScreen = sdlSprites(depth, 2);
        bench::addGoal({"sdl: 1000 wanderers all on screen, draws" + bits, {"BM_WandererDrawsAllOnScreen/" + d},
                        onScreen[0], 0.6, onScreen});
        bench::addGoal({"sdl: 1000 wanderers over the map, updates + draws" + bits,
                        {"BM_WandererUpdates", "BM_WandererDrawsOverMap/" + d}, overMap[0], 0.8, overMap});
        bench::addGoal({"sdl: 1000 wanderers over the map, draws (report only)" + bits,
                        {"BM_WandererDrawsOverMap/" + d}, overMap[0], 0, overMap});
        bench::addGoal({"sdl: 1000 wanderers all off screen, draws (report only)" + bits,
                        {"BM_WandererDrawsOffScreen/" + d}, offScreen[0], 0, offScreen});
        const std::vector<std::string> frames{"BM_SdlCrowdFrame/" + d + "/0", "BM_SdlCrowdFrame/" + d + "/1",
                                              "BM_SdlCrowdFrame/" + d + "/3"};
        bench::addGoal({"sdl: crowd frame's draws" + bits, {"BM_CrowdFrameDraws/" + d}, frames[0], 0.5, frames});
        bench::addGoal({"sdl: crowd frame with its step (report only)" + bits, {"BM_CrowdFrame/" + d}, frames[0], 0,
                        frames});
        const std::vector<std::string> layers{"BM_SdlCrowdLayers/" + d + "/0", "BM_SdlCrowdLayers/" + d + "/1"};
        bench::addGoal({"sdl: the crowd frame's map layers" + bits, {"BM_CrowdLayers/" + d}, layers[0], 0.5, layers});
    }
    return true;
}
const bool goals = registerGoals();

}  // namespace
