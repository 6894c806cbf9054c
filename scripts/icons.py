#!/usr/bin/python3
"""Draws every icon file of the game from its one drawing, packaging/icons/zephlit.txt.

    /usr/bin/python3 scripts/icons.py           write the icon files
    /usr/bin/python3 scripts/icons.py --check   exit 1, naming each, if a file differs from the drawing

The drawing is 64x64 pixel art. Sizes that are a whole multiple of it are drawn pixel for pixel
(each drawn pixel a square block); smaller and in-between sizes average the pixels each icon
pixel covers, so that a 16 px icon keeps the bird's colours rather than dropping rows of it.
The files are committed, so that building and playing need no Pillow; the check keeps them the
drawing's. Needs Debian's python3-pil.
"""

import argparse
import os
import sys

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DRAWING = os.path.join(ROOT, "packaging", "icons", "zephlit.txt")

# The desktop's sizes: the icon theme's hicolor sizes and the Windows icon's images.
DESKTOP_SIZES = (16, 24, 32, 48, 64, 128, 256)
# The browser's: its favicon, the home screen icons a web app manifest offers, and the touch icon.
WEB_FOLDER = os.path.join("platform", "web", "icons")
# A maskable icon may be cut to any shape inside the middle 80 % circle: the bird keeps to that
# circle on a square of sky, which the cut never shows the edge of.
MASKABLE_SAFE_SHARE = 0.8
# The sky's character in the drawing, whose colour fills the square icons behind the bird.
SKY = "s"


def read_drawing(path=DRAWING):
    palette, rows = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("= "):
                char, *rgba = line[2:].split()[:5]
                palette[char] = tuple(int(v) for v in rgba)
                continue
            unknown = set(line) - set(palette)
            if unknown:
                sys.exit(f"icons: {path}:{number}: no colour for {''.join(sorted(unknown))!r}")
            rows.append(line)
    size = len(rows)
    if size == 0 or any(len(row) != size for row in rows):
        sys.exit(f"icons: {path}: the drawing must be a square of characters")
    return palette, rows


def drawn_image(palette, rows):
    size = len(rows)
    image = Image.new("RGBA", (size, size))
    image.putdata([palette[char] for row in rows for char in row])
    return image


def scaled(image, size):
    if size % image.width == 0:
        return image.resize((size, size), Image.NEAREST)
    # Averaged with premultiplied alpha, so that the clear pixels round the sky add no dark rim.
    return image.convert("RGBa").resize((size, size), Image.BOX).convert("RGBA")


def on_sky(image, palette, size, share):
    """The drawing, `share` of the icon wide, centred on a square of the sky's colour."""
    square = Image.new("RGBA", (size, size), palette[SKY])
    inner = round(size * share)
    bird = scaled(image, inner)
    offset = (size - inner) // 2
    square.alpha_composite(bird, (offset, offset))
    return square


def svg_of(palette, rows):
    size = len(rows)
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {size} {size}" '
        f'width="{size}" height="{size}" shape-rendering="crispEdges">',
    ]
    # One rectangle a run of a colour along a row: a few hundred of them, not 4,096 pixels.
    for y, row in enumerate(rows):
        x = 0
        while x < size:
            char = row[x]
            end = x
            while end < size and row[end] == char:
                end += 1
            r, g, b, a = palette[char]
            if a:
                opacity = "" if a == 255 else f' fill-opacity="{a / 255:.3f}"'
                lines.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" '
                             f'fill="#{r:02x}{g:02x}{b:02x}"{opacity}/>')
            x = end
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode()


def icon_files():
    """Each icon file, by its path from the repository's root, with its picture or its bytes."""
    palette, rows = read_drawing()
    image = drawn_image(palette, rows)
    files = {}
    for size in DESKTOP_SIZES:
        files[os.path.join("packaging", "icons", f"zephlit-{size}.png")] = scaled(image, size)
    svg = svg_of(palette, rows)
    files[os.path.join("packaging", "icons", "zephlit.svg")] = svg
    files[os.path.join(WEB_FOLDER, "favicon.svg")] = svg
    files[os.path.join(WEB_FOLDER, "favicon-32.png")] = scaled(image, 32)
    files[os.path.join(WEB_FOLDER, "icon-192.png")] = scaled(image, 192)
    files[os.path.join(WEB_FOLDER, "icon-512.png")] = scaled(image, 512)
    files[os.path.join(WEB_FOLDER, "icon-maskable-512.png")] = on_sky(image, palette, 512,
                                                                      MASKABLE_SAFE_SHARE)
    # iOS fills a touch icon's clear pixels with black and rounds its corners itself.
    files[os.path.join(WEB_FOLDER, "apple-touch-icon.png")] = on_sky(image, palette, 180,
                                                                     MASKABLE_SAFE_SHARE)
    return files


def same_as_file(path, want):
    if not os.path.exists(path):
        return False
    if isinstance(want, bytes):
        with open(path, "rb") as f:
            return f.read() == want
    with Image.open(path) as have:
        return have.size == want.size and have.convert("RGBA").tobytes() == want.tobytes()


def main():
    parser = argparse.ArgumentParser(description="Draw the game's icon files from its drawing.")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 if a file differs from the drawing")
    args = parser.parse_args()

    stale = []
    for relative, want in icon_files().items():
        path = os.path.join(ROOT, relative)
        if same_as_file(path, want):
            continue
        if args.check:
            stale.append(relative)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(want, bytes):
            with open(path, "wb") as f:
                f.write(want)
        else:
            want.save(path, optimize=True)
        print(f"icons: wrote {relative}")
    if stale:
        for relative in stale:
            print(f"icons: {relative} is not the drawing's (run /usr/bin/python3 scripts/icons.py)",
                  file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
