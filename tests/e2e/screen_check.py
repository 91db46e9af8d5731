#!/usr/bin/env python3
"""Checks a screenshot of the running program against the images it is made of.

  screen_check.py highlight SHOT.rgb WIDTH ROW IMAGE5.rgb
      prints how many of the 215 pixels of row ROW (columns 100 to 314 of a 400-pixel-wide
      shot) equal the menu highlight line, which lies there when that row frames the
      selected menu line.
  screen_check.py scaled SHOT.rgb WIDTH HEIGHT BANNER.rgb
      prints the share of the top banner's pixels that a full-screen shot shows scaled by
      nearest pixel: screen pixel (X, Y) showing the frame pixel under its centre.

Inputs are raw 8-bit RGB files (ImageMagick: `convert x.png rgb:x.rgb`).
"""
import sys


def pixel(data, width, x, y):
    i = 3 * (y * width + x)
    return data[i:i + 3]


def main():
    mode = sys.argv[1]
    shot = open(sys.argv[2], "rb").read()
    if mode == "highlight":
        width, row = int(sys.argv[3]), int(sys.argv[4])
        line = open(sys.argv[5], "rb").read()
        print(sum(pixel(shot, width, 100 + x, row) == pixel(line, 215, x, 0) for x in range(215)))
    elif mode == "scaled":
        width, height = int(sys.argv[3]), int(sys.argv[4])
        banner = open(sys.argv[5], "rb").read()
        total = same = 0
        for y in range(0, height * 57 // 300):
            for x in range(width):
                fx, fy = (2 * x + 1) * 400 // (2 * width), (2 * y + 1) * 300 // (2 * height)
                total += 1
                same += pixel(shot, width, x, y) == pixel(banner, 400, fx, fy)
        print(f"{same / total:.4f}")
    else:
        sys.exit("unknown mode")


if __name__ == "__main__":
    main()
