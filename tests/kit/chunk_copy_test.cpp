// tests/kit/chunk_copy_test.cpp -- every chunk copy path against the plain reference: chunk lists at
// each pixel size and the map's 16-pixel keyed cells; the paths this processor lacks are skipped.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kit/soft/blit.h"
#include "kit/soft/chunk_copy.h"

namespace soft {
// Test names and failures show the path by its name.
static void PrintTo(ChunkPath path, std::ostream* out) { *out << chunkPathName(path); }
}  // namespace soft

namespace {

using soft::ChunkPath;

class ChunkPathTest : public ::testing::TestWithParam<ChunkPath> {
protected:
    void SetUp() override {
        if (!soft::useChunkPath(GetParam())) GTEST_SKIP() << "no " << soft::chunkPathName(GetParam()) << " path here";
    }
    void TearDown() override { soft::useChunkPath(soft::bestChunkPath()); }
};

// Pixels that are the key about half the time, and otherwise differ from it in one byte or all.
std::vector<uint8_t> pixels(size_t bytes, int bytesPerPixel, uint32_t key, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(bytes);
    for (size_t at = 0; at + bytesPerPixel <= bytes; at += static_cast<size_t>(bytesPerPixel)) {
        const uint32_t pick = random() % 4;
        const uint32_t value = pick < 2 ? key : pick == 2 ? key ^ (1u << (random() % (8 * bytesPerPixel))) : random();
        soft::writePixel(&out[at], bytesPerPixel, value);
    }
    return out;
}

TEST_P(ChunkPathTest, ChunkListsMatchTheReference) {
    constexpr int Width = 96, Height = 9;  // pixels of the widest size; chunks anywhere in it
    const soft::ChunkCopies& copies = soft::chunkCopies();
    // Each pixel size in chunks of 32 bytes, and of 64 where the path has wide ones.
    for (int chunkBytes : {soft::ChunkBytes, soft::WideChunkBytes}) {
        for (int bytesPerPixel : {1, 2, 4}) {
            const bool wide = chunkBytes == soft::WideChunkBytes;
            const soft::ChunkListCopy copy =
                bytesPerPixel == 1   ? (wide ? copies.wideChunks8 : copies.chunks8)
                : bytesPerPixel == 2 ? (wide ? copies.wideChunks16 : copies.chunks16)
                                     : (wide ? copies.wideChunks32 : copies.chunks32);
            if (copy == nullptr) continue;
            const uint32_t key = bytesPerPixel == 1 ? 0x5Au : bytesPerPixel == 2 ? 0xF81Fu : 0x00FF00FFu;
            const int32_t pitch = Width * 4 + 12;
            std::vector<uint8_t> source = pixels(static_cast<size_t>(pitch) * Height, bytesPerPixel, key, 3);
            std::vector<uint8_t> fast = pixels(source.size(), bytesPerPixel, key ^ 0x33u, 4);
            std::vector<uint8_t> slow = fast;
            const int chunkPixels = chunkBytes / bytesPerPixel;
            // Every row, at columns that overlap their neighbours, some marked wholly opaque.
            std::vector<uint16_t> chunks;
            for (int row = 0; row < Height; ++row) {
                for (int x = row % 3; x + chunkPixels <= Width; x += chunkPixels - 3) {
                    bool opaque = row % 4 == 1;
                    if (opaque)  // a chunk marked opaque holds no key pixel
                        for (int i = 0; i < chunkPixels; ++i) {
                            uint8_t* p = &source[static_cast<size_t>(row) * pitch +
                                                 static_cast<size_t>(x + i) * bytesPerPixel];
                            if (soft::readPixel(p, bytesPerPixel) == key) soft::writePixel(p, bytesPerPixel, key ^ 1u);
                        }
                    chunks.push_back(static_cast<uint16_t>(row));
                    chunks.push_back(static_cast<uint16_t>(x | (opaque ? soft::ChunkOpaque : 0)));
                }
            }
            for (size_t i = 0; i < chunks.size(); i += 2) {
                const size_t offset = chunks[i] * static_cast<size_t>(pitch) +
                                      static_cast<size_t>(chunks[i + 1] & soft::ChunkX) * bytesPerPixel;
                soft::referenceCopyPixels({&slow[offset], pitch}, {&source[offset], pitch}, chunkPixels, 1,
                                          bytesPerPixel, true, key);
            }
            copy({fast.data(), pitch}, source.data(), pitch, chunks.data(), chunks.size() / 2, key);
            EXPECT_EQ(fast, slow) << bytesPerPixel << " bytes a pixel, chunks of " << chunkBytes;
        }
    }
}

TEST_P(ChunkPathTest, MapCellsMatchTheReference) {
    // Keyed (the foreground) and opaque (the background), at each cell size and two keys.
    struct Case {
        int bytesPerPixel;
        bool keyed;
        uint32_t key;
    };
    const Case cases[] = {{2, true, 0}, {2, true, 0x07E0}, {2, false, 0}, {4, true, 0}, {4, true, 0x00102030}, {4, false, 0}};
    for (const Case& c : cases) {
        const int32_t pitch = 16 * c.bytesPerPixel;
        const int32_t destPitch = 40 * c.bytesPerPixel;
        std::vector<uint8_t> source = pixels(static_cast<size_t>(pitch) * 16, c.bytesPerPixel, c.key, c.key + 7);
        std::vector<uint8_t> fast = pixels(static_cast<size_t>(destPitch) * 16, c.bytesPerPixel, c.key ^ 0x1111u, 9);
        std::vector<uint8_t> slow = fast;
        // A whole block and one cut at the view's bottom, placed off the destination's alignment.
        for (int height : {16, 5}) {
            const size_t at = static_cast<size_t>(3 * c.bytesPerPixel);
            soft::copyPixels({&fast[at], destPitch}, {source.data(), pitch}, 16, height, c.bytesPerPixel, c.keyed, c.key);
            soft::referenceCopyPixels({&slow[at], destPitch}, {source.data(), pitch}, 16, height, c.bytesPerPixel, c.keyed,
                                      c.key);
            EXPECT_EQ(fast, slow) << c.bytesPerPixel << " bytes a pixel, " << (c.keyed ? "key " : "opaque, ") << c.key
                                  << ", " << height << " rows";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ChunkPathTest, ::testing::ValuesIn(soft::AllChunkPaths),
                         [](const ::testing::TestParamInfo<ChunkPath>& info) {
                             std::string name = soft::chunkPathName(info.param);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(ChunkPathChoice, TheBestPathRunsHereAndEveryNameReadsBack) {
    EXPECT_TRUE(soft::chunkPathAvailable(soft::bestChunkPath()));
    EXPECT_TRUE(soft::chunkPathAvailable(ChunkPath::Plain));
    for (ChunkPath path : soft::AllChunkPaths) {
        ChunkPath back = ChunkPath::Plain;
        ASSERT_TRUE(soft::chunkPathFromName(soft::chunkPathName(path), back));
        EXPECT_EQ(back, path);
    }
    ChunkPath unchanged = ChunkPath::Sse2;
    EXPECT_FALSE(soft::chunkPathFromName("avx1024", unchanged));
    EXPECT_EQ(unchanged, ChunkPath::Sse2);
}

}  // namespace
