#!/usr/bin/env python3
"""Packs PNG icons into one Windows .ico, each image kept as PNG (Windows Vista and later read
PNG entries of any size and scale them for the smaller views). Standard library only.

    python3 scripts/make_ico.py OUTPUT.ico INPUT.png...
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ICONDIR = struct.Struct("<HHH")          # reserved, type (1: icon), image count
ICONDIRENTRY = struct.Struct("<BBBBHHII")  # width, height, colours, reserved, planes, bits, size, offset
MAX_SIZE = 256  # an entry stores 256 as 0


def png_size(data, name):
    """Width and height from the PNG's IHDR chunk, which always comes first."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"make_ico: {name} is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    if not (0 < width <= MAX_SIZE and 0 < height <= MAX_SIZE):
        sys.exit(f"make_ico: {name} is {width}x{height}; icons are at most {MAX_SIZE}x{MAX_SIZE}")
    return width, height


def ico_bytes(images):
    """images: list of (name, PNG bytes). Entries in the order given, smallest first by habit."""
    header = ICONDIR.pack(0, 1, len(images))
    offset = ICONDIR.size + ICONDIRENTRY.size * len(images)
    entries, bodies = b"", b""
    for name, data in images:
        width, height = png_size(data, name)
        entries += ICONDIRENTRY.pack(width % MAX_SIZE, height % MAX_SIZE, 0, 0, 1, 32, len(data), offset)
        bodies += data
        offset += len(data)
    return header + entries + bodies


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make_ico.py OUTPUT.ico INPUT.png...")
    images = []
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            images.append((name, f.read()))
    with open(sys.argv[1], "wb") as f:
        f.write(ico_bytes(images))


if __name__ == "__main__":
    main()
