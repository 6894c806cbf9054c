"""Where a game frame shows on a screen picture, for compositors that say nowhere where a window is.

  locate.py SCREEN FRAME SCALE

FRAME (the game's own capture) is scaled SCALE times by nearest neighbour, each device pixel the
game pixel under its centre, as the game maps the pointer (at 1.5 device rows 0..5 show game rows
0, 1, 1, 2, 3, 3), and looked for in SCREEN. Prints "X Y DIFFERING": the top-left
device pixel where it matches best and how many of its pixels differ there, or "none" when no
place shows even the frame's rarest colour where the frame has it.
"""

import sys

import numpy
from PIL import Image

CANDIDATES = 2000  # places tried, at most; a frame found is found among the first few


def nearest(frame, scale):
    height, width = frame.shape[:2]
    rows = ((numpy.arange(round(height * scale)) + 0.5) / scale).astype(int)
    cols = ((numpy.arange(round(width * scale)) + 0.5) / scale).astype(int)
    return frame[rows][:, cols]


def packed(image):
    rgb = image.astype(numpy.uint32)
    return (rgb[..., 0] << 16) | (rgb[..., 1] << 8) | rgb[..., 2]


def main():
    screen = packed(numpy.asarray(Image.open(sys.argv[1]).convert("RGB")))
    frame = packed(nearest(numpy.asarray(Image.open(sys.argv[2]).convert("RGB")), float(sys.argv[3])))
    height, width = frame.shape
    colours, counts = numpy.unique(frame, return_counts=True)
    rare = colours[numpy.argmin(counts)]
    anchor_y, anchor_x = [int(v[0]) for v in numpy.nonzero(frame == rare)]
    ys, xs = numpy.nonzero(screen == rare)
    best = None
    for y, x in list(zip(ys - anchor_y, xs - anchor_x))[:CANDIDATES]:
        if y < 0 or x < 0 or y + height > screen.shape[0] or x + width > screen.shape[1]:
            continue
        differing = int(numpy.count_nonzero(screen[y:y + height, x:x + width] != frame))
        if best is None or differing < best[2]:
            best = (int(x), int(y), differing)
            if differing == 0:
                break
    print("none" if best is None else "%d %d %d" % best)


main()
