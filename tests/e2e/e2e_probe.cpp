// tests/e2e/e2e_probe.cpp -- quazo-e2e-probe: measures what the end-to-end tests capture from the real
// programs: screenshots (raw RGB from ImageMagick) and the mixed sound (raw 16-bit from SDL's disk driver).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Compares two raw screenshots or finds the loudest sample in a raw sound file, and prints the
// figures on standard output for the calling test. The picture commands load both files at one
// stated size and rest on shiftedMatch(), called once for a plain match and over many offsets to
// find how far the view moved. The exit status is 0 when a figure was printed, 1 when an input
// could not be used and 2 for a wrong command line.
bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // Rows run from the top without padding, three bytes per pixel: (2, 1) at width 640 starts at
    // byte 1926. Callers must keep x and y inside the picture.
    const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

bool readPicture(const char* path, int width, int height, Picture& picture) {
    // Also refuses sizes that are not numbers, since atoi gives 0 for them.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
    if (!readFile(path, picture.rgb)) return false;
    // Raw RGB has no header, so the byte count is the only check on the stated size.
    if (picture.rgb.size() != static_cast<size_t>(width) * height * 3) {
        std::fprintf(stderr, "%s: %zu bytes, not %dx%d RGB\n", path, picture.rgb.size(), width, height);
        return false;
    }
    picture.width = width;
    picture.height = height;
    return true;
}

// Each channel is judged alone, and a difference equal to the tolerance still passes.
bool near(const uint8_t* a, const uint8_t* b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > tolerance) return false;
    return true;
}

// The share of pixels of b (inside `area`, every `step`-th row and column) equal to those of a moved by
// (dx, dy); -1 when the overlap is too small.
struct Area {
    int left = 0;
    int top = 0;
    // Right and bottom are exclusive, so a whole picture is {0, 0, width, height}.
    int right = 0;
    int bottom = 0;
};

// Walks the pixels of b and looks up (x + dx, y + dy) in a. Pixels that fall outside a are left
// out of the total, so they do not count as mismatches.
double shiftedMatch(const Picture& a, const Picture& b, int dx, int dy, int tolerance, Area area, int step = 1) {
    if (area.right <= area.left || area.bottom <= area.top) return -1;
    long same = 0;
    long total = 0;
    for (int y = std::max(0, area.top); y < std::min(b.height, area.bottom); y += step) {
        const int ay = y + dy;
        if (ay < 0 || ay >= a.height) continue;
        for (int x = std::max(0, area.left); x < std::min(b.width, area.right); x += step) {
            const int ax = x + dx;
            if (ax < 0 || ax >= a.width) continue;
            ++total;
            if (near(a.at(ax, ay), b.at(x, y), tolerance)) ++same;
        }
    }
    // The number of pixels a full overlap would sample: 640 x 480 at step 8 gives 4800, so fewer
    // than 1200 compared pixels yield -1. This stops a thin strip from winning by chance.
    const long areaSize = static_cast<long>(area.right - area.left) * (area.bottom - area.top) / (step * step);
    // The test for zero is needed for tiny areas, where a quarter rounds down to 0 and the
    // division below would have no pixels.
    if (total == 0 || total < areaSize / 4) return -1;
    return static_cast<double>(same) / static_cast<double>(total);
}

int usage() {
    std::fprintf(stderr,
                 "usage: quazo-e2e-probe match A.rgb B.rgb WIDTH HEIGHT TOLERANCE [LEFT TOP RIGHT BOTTOM]\n"
                 "       quazo-e2e-probe shift A.rgb B.rgb WIDTH HEIGHT x|y|xy MAX\n"
                 "       quazo-e2e-probe peak SOUND.raw FROM_BYTE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // argc counts the program name too: 7 without an area, 11 with its four edges.
    if (command == "match" && (argc == 7 || argc == 11)) {
        Picture a;
        Picture b;
        const int width = std::atoi(argv[4]);
        const int height = std::atoi(argv[5]);
        if (!readPicture(argv[2], width, height, a) || !readPicture(argv[3], width, height, b)) return 1;
        Area area{0, 0, width, height};
        if (argc == 11) area = Area{std::atoi(argv[7]), std::atoi(argv[8]), std::atoi(argv[9]), std::atoi(argv[10])};
        std::printf("%.4f\n", shiftedMatch(a, b, 0, 0, std::atoi(argv[6]), area));
        return 0;
    }
    if (command == "shift" && argc == 8) {
        // The view's move from picture a to picture b: b shows at x what a showed at x + d.
        Picture a;
        Picture b;
        const int width = std::atoi(argv[4]);
        const int height = std::atoi(argv[5]);
        if (!readPicture(argv[2], width, height, a) || !readPicture(argv[3], width, height, b)) return 1;
        const std::string axis = argv[6];
        // Anything other than x or xy is searched along y.
        const bool alongX = axis == "x";
        const int limit = std::atoi(argv[7]);
        if (axis == "xy") {
            // Every 8th pixel of the shifts in steps of 4 (the hero's steps), then each pixel of the
            // shifts around the best.
            const Area all{0, 0, width, height};
            int bestX = 0;
            int bestY = 0;
            double bestShare = -1;
            for (int pass = 0; pass < 2; ++pass) {
                const int step = pass == 0 ? 8 : 1;
                // The second pass reaches 3 pixels either way, which fills the gaps between
                // multiples of 4: a best of 8 is refined over 5 to 11. The bounds are fixed before
                // the loops, because bestX and bestY change inside them.
                const int fromX = pass == 0 ? -limit : bestX - 3;
                const int toX = pass == 0 ? limit : bestX + 3;
                const int fromY = pass == 0 ? -limit : bestY - 3;
                const int toY = pass == 0 ? limit : bestY + 3;
                // Shares from the coarse sampling do not compare with those from every pixel, so
                // the second pass starts afresh.
                bestShare = -1;
                for (int dy = fromY; dy <= toY; ++dy)
                    for (int dx = fromX; dx <= toX; ++dx) {
                        if (pass == 0 && (dx % 4 != 0 || dy % 4 != 0)) continue;
                        const double share = shiftedMatch(a, b, dx, dy, 8, all, step);
                        // Strictly greater: on a tie the first shift tried stays, and a -1 for too
                        // little overlap can never win.
                        if (share > bestShare) {
                            bestShare = share;
                            bestX = dx;
                            bestY = dy;
                        }
                    }
            }
            std::printf("%d %d %.4f\n", bestX, bestY, bestShare);
            return 0;
        }
        int best = 0;
        double bestShare = -1;
        for (int d = -limit; d <= limit; ++d) {
            const Area all{0, 0, width, height};
            const double share = alongX ? shiftedMatch(a, b, d, 0, 8, all) : shiftedMatch(a, b, 0, d, 8, all);
            if (share > bestShare) {
                bestShare = share;
                best = d;
            }
        }
        std::printf("%d %.4f\n", best, bestShare);
        return 0;
    }
    if (command == "peak" && argc == 4) {
        // 16-bit signed samples, any channel count: the loudest from a byte offset on.
        std::vector<uint8_t> bytes;
        if (!readFile(argv[2], bytes)) return 1;
        // Rounds down to a multiple of 4, so 1003 becomes 1000 and reading never starts in the
        // middle of a sample.
        size_t from = static_cast<size_t>(std::strtoull(argv[3], nullptr, 10)) & ~size_t(3);
        int peak = 0;
        // Drops an odd last byte; an offset past the end reads nothing and leaves the peak at 0.
        for (size_t i = from; i + 1 < bytes.size(); i += 2) {
            const int16_t sample = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
            peak = std::max(peak, std::abs(int(sample)));
        }
        std::printf("%d %zu\n", peak, bytes.size());
        return 0;
    }
    return usage();
}
