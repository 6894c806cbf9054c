#!/usr/bin/env python3
"""Draws the menu's bird picture, Assets/birddrawing.png: a round bird in flight on a transparent
background, in chunky pixels. Standard library only; run it again after changing the drawing.

    python3 scripts/draw_bird.py [output.png] [scale]
    python3 scripts/draw_bird.py --icons       the desktop icons in packaging/icons/
"""
import math
import struct
import sys
import zlib

# The drawing is made on a coarse grid; each cell becomes SCALE x SCALE pixels.
GRID_W, GRID_H = 46, 25
SCALE = 4

CLEAR = (0, 0, 0, 0)
OUTLINE = (40, 30, 20, 255)
BODY = (250, 196, 40, 255)
BELLY = (255, 236, 150, 255)
WING = (226, 120, 30, 255)
BEAK = (235, 80, 40, 255)
EYE_WHITE = (255, 255, 255, 255)
PUPIL = (20, 20, 20, 255)
TAIL = (200, 90, 30, 255)


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def colour_at(x, y):
    """Colour of grid cell (x, y), sampled at its centre; later shapes lie on top."""
    px, py = x + 0.5, y + 0.5
    colour = CLEAR
    if inside_triangle(px, py, (3, 8), (12, 12), (3, 17)):
        colour = TAIL
    if inside_ellipse(px, py, 21, 13.5, 12, 9):
        colour = BODY
    if inside_ellipse(px, py, 23, 17, 8, 4.5):
        colour = BELLY
    if inside_ellipse(px, py, 33, 9.5, 6.5, 6):
        colour = BODY
    if inside_triangle(px, py, (38, 8), (45, 11), (38, 13)):
        colour = BEAK
    if inside_ellipse(px, py, 18, 9, 8, 4.5) and py < 12:
        colour = WING
    if inside_triangle(px, py, (10, 1), (24, 8), (12, 9)):
        colour = WING
    if inside_ellipse(px, py, 35, 8, 1.8, 1.8):
        colour = EYE_WHITE
    if inside_ellipse(px, py, 35.6, 8, 0.9, 0.9):
        colour = PUPIL
    return colour


def drawing():
    cells = [[colour_at(x, y) for x in range(GRID_W)] for y in range(GRID_H)]
    # A dark outline around every filled cell that touches the background.
    outlined = [row[:] for row in cells]
    for y in range(GRID_H):
        for x in range(GRID_W):
            if cells[y][x] != CLEAR:
                continue
            neighbours = [(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            if any(0 <= nx < GRID_W and 0 <= ny < GRID_H and cells[ny][nx] != CLEAR for nx, ny in neighbours):
                outlined[y][x] = OUTLINE
    return outlined


def png_bytes(rows, scale):
    width, height = len(rows[0]) * scale, len(rows) * scale
    raw = bytearray()
    for row in rows:
        line = bytearray([0])  # filter type: none
        for pixel in row:
            line.extend(bytes(pixel) * scale)
        raw.extend(line * scale)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


SKY = (120, 190, 240, 255)
ICON_SIZES = {64: 1, 128: 2, 256: 4}  # icon size: scale of the drawing inside it


def icon_rows(size, scale):
    """The bird centred on a sky-blue disc, on a square transparent canvas, in grid cells."""
    cells = size // scale
    bird = drawing()
    left, top = (cells - GRID_W) // 2, (cells - GRID_H) // 2
    rows = []
    for y in range(cells):
        row = []
        for x in range(cells):
            colour = CLEAR
            if inside_ellipse(x + 0.5, y + 0.5, cells / 2, cells / 2, cells / 2 - 0.5, cells / 2 - 0.5):
                colour = SKY
            bx, by = x - left, y - top
            if 0 <= bx < GRID_W and 0 <= by < GRID_H and bird[by][bx] != CLEAR:
                colour = bird[by][bx]
            row.append(colour)
        rows.append(row)
    return rows


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--icons":
        for size, scale in ICON_SIZES.items():
            with open(f"packaging/icons/zephlit-{size}.png", "wb") as f:
                f.write(png_bytes(icon_rows(size, scale), scale))
        return
    output = sys.argv[1] if len(sys.argv) > 1 else "Assets/birddrawing.png"
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else SCALE
    with open(output, "wb") as f:
        f.write(png_bytes(drawing(), scale))


if __name__ == "__main__":
    main()
