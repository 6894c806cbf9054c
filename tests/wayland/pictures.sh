# Pictures of a Wayland compositor's screen, for the walk-throughs that find the game's window on
# them (gnome.sh, kde.sh). Sourced, not run.

# A pixel X Y of a PNG as "R G B".
#   png_pixel PNG X Y
# The bounding box "LEFT TOP RIGHT BOTTOM" of the pixels of colour R G B in the region LEFT TOP
# RIGHT BOTTOM (right and bottom past the region) of a PNG, relative to the region, or "none".
#   png_box PNG R G B LEFT TOP RIGHT BOTTOM
png_pixel() { /usr/bin/python3 -c '
import sys
from PIL import Image
print("%d %d %d" % Image.open(sys.argv[1]).convert("RGB").getpixel((int(sys.argv[2]), int(sys.argv[3]))))' "$@"; }
png_box() { /usr/bin/python3 -c '
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB").crop(tuple(int(v) for v in sys.argv[5:9]))
colour = tuple(int(c) for c in sys.argv[2:5])
mask = Image.new("1", image.size)
mask.putdata([p == colour for p in image.getdata()])
box = mask.getbbox()
print("none" if box is None else "%d %d %d %d" % (box[0], box[1], box[2] - 1, box[3] - 1))' "$@"; }
