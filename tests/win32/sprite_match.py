#!/usr/bin/env python3
# tests/win32/sprite_match.py -- how well a region of a screenshot shows one frame of a sprite sheet:
# the best fraction, over all frames, of the frame's non-transparent pixels found unchanged there.
#   sprite_match.py SCREENSHOT SHEET X Y FRAME_WIDTH FRAME_HEIGHT [TOLERANCE]
# TOLERANCE is the largest difference per channel that still counts as unchanged: 0 on a 24-bit
# display, 8 on a 16-bit one, whose 5- and 6-bit channels the screenshot widens again.
import subprocess
import sys


def rgb(path):
    size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], check=True, capture_output=True,
                          text=True).stdout.split()
    data = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    return int(size[0]), int(size[1]), data


def main():
    shot_path, sheet_path = sys.argv[1], sys.argv[2]
    x0, y0, fw, fh = (int(v) for v in sys.argv[3:7])
    tolerance = int(sys.argv[7]) if len(sys.argv) > 7 else 0
    sw, sh, shot = rgb(shot_path)
    kw, kh, sheet = rgb(sheet_path)
    best = 0.0
    for top in range(0, kh - fh + 1, fh):
        for left in range(0, kw - fw + 1, fw):
            solid = same = 0
            for y in range(fh):
                for x in range(fw):
                    k = ((top + y) * kw + left + x) * 3
                    pixel = sheet[k:k + 3]
                    if pixel == b"\0\0\0":
                        continue  # the colour key
                    solid += 1
                    s = ((y0 + y) * sw + x0 + x) * 3
                    if 0 <= x0 + x < sw and 0 <= y0 + y < sh and all(
                            abs(a - b) <= tolerance for a, b in zip(shot[s:s + 3], pixel)):
                        same += 1
            if solid >= fw * fh // 8:
                best = max(best, same / solid)
    print(f"{best:.3f}")


main()
