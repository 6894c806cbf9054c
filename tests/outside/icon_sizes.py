#!/usr/bin/python3
"""Reads `xprop -notype 32c _NET_WM_ICON` on standard input and the game's icon PNGs named as
arguments: prints the sizes the property holds, in its order, then, for each PNG, "WxH same" when
the property holds that size with the PNG's pixels, or "WxH differs" / "WxH missing". Needs
Debian's python3-pil.
"""
import re
import sys

from PIL import Image

text = sys.stdin.read()
values = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []
icons, i = {}, 0
while i + 1 < len(values):
    width, height = values[i], values[i + 1]
    icons[(width, height)] = values[i + 2:i + 2 + width * height]
    i += 2 + width * height
print(" ".join(f"{w}x{h}" for w, h in icons))
for name in sys.argv[1:]:
    png = Image.open(name).convert("RGBA")
    # The property's pixels are ARGB, one a cardinal.
    argb = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in png.getdata()]
    held = icons.get(png.size)
    verdict = "missing" if held is None else "same" if held == argb else "differs"
    print(f"{png.width}x{png.height} {verdict}")
