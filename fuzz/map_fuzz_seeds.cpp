// fuzz/map_fuzz_seeds.cpp -- writes the map reader's seed corpus into a folder: small maps of every depth;
// and, given a second folder, levels of the game's view in 16 x 16 blocks, for quazo-map export to
// make the Tiled importer's seeds of.
#include <cstdio>
#include <string>

#include "map/map_writer.h"

namespace {

CMapWriter seed(int depth, bool animated, int blockSize, int width = 4, int height = 3) {
    CMapWriter w;
    w.header.blockDepth = depth;
    w.header.blockWidth = w.header.blockHeight = blockSize;
    w.resize(width, height);
    for (int i = 0; i < 256; ++i) w.colors[i] = MapRgb{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)};
    w.hasColorTable = depth == 8;
    for (int k = 0; k < 3; ++k) w.addGraphic([k](int x, int y) { return MapRgb{uint8_t(x * 40), uint8_t(y * 40), uint8_t(k * 80)}; });
    w.addBlock({0, 0, 0, 0, 0});
    w.addBlock({1, 2, 1, 2, 1});
    w.addBlock({2, 1, 0, 0, 3});
    for (int x = 0; x < 4; ++x) w.setBlock(x, 1, x % 3);
    if (animated) {
        w.addAnimation(MapAnimation{AnimPingPongForward, 1, {0, 1, 2}, 0});
        w.addAnimation(MapAnimation{AnimOnce, 0, {2, 1}, 1});
        w.setAnimation(1, 2, 0);
        w.setAnimation(2, 2, 1);
        w.fillLayer(2, CMapWriter::blockCell(1));
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: map_fuzz_seeds FOLDER [LEVEL_FOLDER]\n");
        return 1;
    }
    std::string folder = argv[1];
    int n = 0;
    for (int depth : {8, 15, 16, 24, 32}) {
        for (bool animated : {false, true}) {
            int blockSize = animated ? 2 : 4;
            if (!seed(depth, animated, blockSize).writeFile(folder + "/seed" + std::to_string(n++) + ".fmp")) return 1;
        }
    }
    if (argc == 3) {
        n = 0;
        for (int depth : {8, 16, 24}) {
            for (bool animated : {false, true}) {
                if (!seed(depth, animated, 16, 40, 30).writeFile(std::string(argv[2]) + "/level" + std::to_string(n++) + ".fmp")) return 1;
            }
        }
    }
    return 0;
}
