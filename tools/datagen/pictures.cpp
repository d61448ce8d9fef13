// tools/datagen/pictures.cpp -- the title picture (SPLASH) and the icon (APPICON).
#include "tools/datagen/pictures.h"

#include <algorithm>
#include <string>

#include "tools/datagen/fixed_math.h"
#include "tools/datagen/font.h"

namespace datagen {

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

Image enlarge(const Image& mask, int doublings) {
    Image m = mask;
    for (int i = 0; i < doublings; ++i) m = smoothDouble(m);
    return m;
}

// Lettering in blue: a top-to-bottom gradient, a light rim on upper edges, a dark rim below, and a
// deep-blue drop shadow, so the words look cut and lit rather than typed.
void letter(Image& out, const Image& mask, int left, int top, int lightTop, int lightBottom, int shadow) {
    if (shadow) {
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (mask.at(x, y))
                    for (int s = 1; s <= shadow; ++s) out.set(left + x + s, top + y + s, shade(Blue, 1));
    }
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            if (!mask.at(x, y)) continue;
            int level = lightTop + (lightBottom - lightTop) * y / (mask.height > 1 ? mask.height - 1 : 1);
            if (!mask.at(x, y - 1) || !mask.at(x - 1, y)) level += 2;
            else if (!mask.at(x, y + 1) || !mask.at(x + 1, y)) level -= 2;
            out.set(left + x, top + y, shade(Blue, level));
        }
}

void centred(Image& out, const std::string& text, int top, int doublings, int lightTop, int lightBottom,
             int shadow) {
    const Image mask = enlarge(textMask(text), doublings);
    letter(out, mask, (Width - mask.width) / 2, top, lightTop, lightBottom, shadow);
}

void hline(Image& out, int x0, int x1, int y, int level) {
    // Fades out toward both ends.
    const int mid = (x0 + x1) / 2, half = (x1 - x0) / 2;
    for (int x = x0; x <= x1; ++x) {
        const int dist = x < mid ? mid - x : x - mid;
        const int l = level - dist * level / (half + 1);
        if (l > 0) out.set(x, y, shade(Blue, l));
    }
}

// One key of the keypad drawing: a rounded cap with its label.
void keyCap(Image& out, int x, int y, int w, int h, const std::string& label, int labelLevel) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const bool corner = (i == 0 || i == w - 1) && (j == 0 || j == h - 1);
            if (corner) continue;
            const bool edge = i == 0 || j == 0 || i == w - 1 || j == h - 1;
            out.set(x + i, y + j, shade(Blue, edge ? (j == 0 || i == 0 ? 9 : 4) : 2));
        }
    const Image mask = enlarge(textMask(label), 1);
    letter(out, mask, x + (w - mask.width) / 2, y + (h - 14) / 2, labelLevel + 2, labelLevel - 2, 0);
}

}  // namespace

Image makeSplash() {
    Image out(Width, Height, Transparent);
    // The border.
    for (int x = 0; x < Width; ++x) out.set(x, 0, shade(Blue, 9)), out.set(x, Height - 1, shade(Blue, 9));
    for (int y = 0; y < Height; ++y) out.set(0, y, shade(Blue, 9)), out.set(Width - 1, y, shade(Blue, 9));
    // A quiet inner frame.
    for (int x = 12; x < Width - 12; ++x) out.set(x, 12, shade(Blue, 3)), out.set(x, Height - 13, shade(Blue, 3));
    for (int y = 12; y < Height - 12; ++y) out.set(12, y, shade(Blue, 3)), out.set(Width - 13, y, shade(Blue, 3));

    centred(out, "Quazo", 40, 3, 14, 6, 4);
    hline(out, 120, 520, 128, 9);
    centred(out, "Demo by Tobrik (Lodvik Teram Duvale)", 142, 1, 12, 8, 1);
    hline(out, 120, 520, 170, 9);

    // Controls, left: the keypad, right: the other keys.
    const Image walkTitle = enlarge(textMask("Walk"), 1);
    letter(out, walkTitle, 98 + (162 - walkTitle.width) / 2, 196, 13, 9, 1);
    const char* pad[3][3] = {{"7", "8", "9"}, {"4", "", "6"}, {"1", "2", "3"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (*pad[r][c]) keyCap(out, 98 + c * 56, 226 + r * 52, 50, 46, pad[r][c], 11);
    // The hero in the middle of the pad, as a blue dot with arrows outward.
    for (int j = -6; j <= 6; ++j)
        for (int i = -6; i <= 6; ++i)
            if (i * i + j * j <= 36) out.set(179 + i, 301 + j, shade(Blue, i * i + j * j <= 9 ? 14 : 8));
    // Eight short arrows from the dot toward the keys round it.
    static const int Dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, Dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int d = 0; d < 8; ++d) {
        const int len = (d & 1) ? 14 : 19;
        for (int i = 10; i <= len; ++i) out.set(179 + Dx[d] * i, 301 + Dy[d] * i, shade(Blue, 12));
        // The head: two barbs turned back from the tip.
        const int tx = 179 + Dx[d] * len, ty = 301 + Dy[d] * len;
        const int bx[2] = {Dx[(d + 3) & 7], Dx[(d + 5) & 7]}, by[2] = {Dy[(d + 3) & 7], Dy[(d + 5) & 7]};
        for (int b = 0; b < 2; ++b)
            for (int i = 1; i <= 3; ++i) out.set(tx + bx[b] * i, ty + by[b] * i, shade(Blue, 10));
    }
    const Image caption = enlarge(textMask("on the keypad"), 1);
    letter(out, caption, 98 + (162 - caption.width) / 2, 390, 10, 7, 1);

    struct Line {
        const char* key;
        const char* action;
    };
    const Line lines[] = {{"Left Shift", "fire"}, {"Alt+Enter", "full screen"}, {"Esc", "quit"}};
    for (int i = 0; i < 3; ++i) {
        const int y = 226 + i * 56;
        const Image keyMask = enlarge(textMask(lines[i].key), 1);
        keyCap(out, 300, y - 6, keyMask.width + 24, 40, lines[i].key, 13);
        const Image action = enlarge(textMask(lines[i].action), 1);
        letter(out, action, 300 + keyMask.width + 40, y + 6, 12, 8, 1);
    }
    hline(out, 120, 520, 430, 6);
    centred(out, "Good hunting!", 442, 0, 10, 7, 0);
    return out;
}

const std::array<Rgb, 16>& iconPalette() {
    static const std::array<Rgb, 16> palette = {{
        {0, 0, 0},       {10, 16, 60},    {20, 40, 120},  {30, 70, 190},  {60, 110, 235}, {120, 170, 255},
        {200, 225, 255}, {255, 255, 255}, {120, 70, 10},  {230, 150, 20}, {255, 220, 70}, {255, 250, 190},
        {24, 22, 30},    {70, 70, 80},    {150, 150, 160}, {40, 200, 236},
    }};
    return palette;
}

namespace {

// The bolt at a size larger than 32, drawn from the shape of the 32-pixel one (in its pixel units, u
// across and v down): two strokes down to the left joined by a bar, lit on the left of the strokes'
// cores and on the top of the bar.
int boltColour(double u, double v) {
    if (v >= 13 && v < 14) {
        if (u >= 12 && u < 18) return v < 13.5 ? 11 : 10;
        return 0;
    }
    double centre = 0;
    if (v >= 6 && v < 13) centre = 25 - v;
    else if (v >= 14 && v < 20) centre = 30 - v;
    else return 0;
    const double d = u - centre;
    if (d < -1.5 || d >= 1.5) return 0;
    return d < -0.5 ? 9 : d < 0.5 ? 11 : 10;
}

}  // namespace

Image makeIcon(int size) {
    // Drawn at each size from the same shapes; 32 is the pixel art of the Windows icon.
    const int sub = size / 32;
    const int S = size;
    Image icon(S, S);
    // The Q: a lit ring and its tail, in 1/16 pixel.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const int px = x * 16 + 8 - 15 * 16 * sub, py = y * 16 + 8 - 14 * 16 * sub;
            const int dist = static_cast<int>(isqrt(int64_t(px) * px + int64_t(py) * py));
            const bool ring = dist >= 8 * 16 * sub && dist <= 13 * 16 * sub;
            // Tail: a thick stroke down-right from the ring.
            const int along = (px + py) * 181 / 256, across = (px - py) * 181 / 256;
            const bool tail = along > 10 * 16 * sub && along < 21 * 16 * sub && across > -40 * sub && across < 40 * sub;
            if (!ring && !tail) continue;
            // Light from the upper left: the dot product with (-1, -1).
            const int lit = -(px + py) * 181 / 256 * 16 / (dist + 1);
            int c = 3;
            if (lit > 10) c = 5;
            else if (lit > 4) c = 4;
            else if (lit < -8) c = 2;
            if (tail) c = 4;
            if (ring && (dist < 8 * 16 * sub + 12 * sub || dist > 13 * 16 * sub - 12 * sub)) c = c > 2 ? c - 1 : 1;
            icon.set(x, y, static_cast<uint8_t>(c));
        }
    if (sub == 1) {
        // A bolt across the ring.
        const int bolt[][2] = {{18, 6}, {17, 7}, {16, 8}, {15, 9}, {14, 10}, {13, 11}, {12, 12}, {13, 13}, {14, 13},
                               {15, 13}, {16, 13}, {15, 14}, {14, 15}, {13, 16}, {12, 17}, {11, 18}, {10, 19}};
        for (const auto& p : bolt) {
            icon.set(p[0], p[1], 11);
            icon.set(p[0] + 1, p[1], 10);
            icon.set(p[0] - 1, p[1], 9);
        }
    } else {
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                const int c = boltColour((x + 0.5) / sub, (y + 0.5) / sub);
                if (c != 0) icon.set(x, y, static_cast<uint8_t>(c));
            }
    }
    // The dark edge keeps its share of the icon: one pixel at 32 and 64, more above.
    for (int pass = 0; pass < std::max(1, size / 64); ++pass) icon.outline(12);
    return icon;
}

}  // namespace datagen
