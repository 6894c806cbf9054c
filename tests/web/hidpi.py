"""The game on screens of 1.5, 2 and 3 device pixels to the page's pixel (Chromium's device
metrics override, as a HiDPI monitor or a phone has them): each game pixel a square block of
whole device pixels, sharp (every pixel of a block the same), and a click on a button's edge
pixel acting while the pixel past it does not (where a page pixel is no larger than a game
pixel). Part of the browser walk-through, Chromium only."""

import io

from PIL import Image

from embedded import inside_pixel
from page_contract import FRAMES_PRESENTED
from picture import GAME_START

RATIOS = (1.5, 2, 3)
VIEW = (1600, 1000)  # the page's size in its own pixels

SHOWN = """(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { box: [r.left, r.top, r.width, r.height], size: [Module.canvas.width, Module.canvas.height],
             ratio: window.devicePixelRatio };
})()"""


def blocks_uneven(picture, block):
    """Pixels of the picture that differ from the top-left pixel of their block."""
    pixels = picture.load()
    uneven = 0
    for y in range(picture.height):
        for x in range(picture.width):
            if pixels[x, y] != pixels[x - x % block, y - y % block]:
                uneven += 1
    return uneven


def check_ratio(checks, page, url, ratio):
    name = "devicePixelRatio %g" % ratio
    page.send("Emulation.setDeviceMetricsOverride",
              {"width": VIEW[0], "height": VIEW[1], "deviceScaleFactor": ratio, "mobile": False})
    page.navigate(url)
    if not checks.check("%s: the menu comes" % name,
                        page.wait_for("document.title === 'Zephlit Main Menu'", timeout=30)):
        return
    page.wait_for("%s >= 10" % FRAMES_PRESENTED, timeout=10)
    shown = page.evaluate(SHOWN)
    left, top, width, height = shown["box"]
    block = width * ratio / shown["size"][0]
    checks.check("%s: each game pixel is a whole number of device pixels across (%g)" % (name, block),
                 shown["ratio"] == ratio and round(block) >= 1 and abs(block - round(block)) < 0.01
                 and abs(height * ratio / shown["size"][1] - block) < 0.01, repr(shown))
    block = round(block)
    # The caption and the buttons, in the device pixels of the page's own screenshot.
    caption = Image.open(io.BytesIO(page.screenshot([left, top + 180 * width / 800, width, 240 * width / 800])))
    caption = caption.convert("RGB")
    checks.equal("%s: the screenshot holds the canvas's strip in device pixels" % name,
                 list(caption.size), [round(width * ratio), round(240 * width / 800 * ratio)])
    checks.equal("%s: game pixels are sharp %dx%d blocks" % (name, block, block), blocks_uneven(caption, block), 0)

    scale = width / shown["size"][0]
    if scale < 1:
        # A page pixel then spans more than a game pixel, and the browser hands pages the pointer
        # in whole page pixels: not every game pixel can be pointed at, the edge ones included.
        checks.note("%s: the canvas shows %g page pixels a game pixel; edge clicks not checked" % (name, scale))
        return
    x, y, w, h = GAME_START
    page.click(inside_pixel(left, scale, x + w + 1), inside_pixel(top, scale, y + h))
    page.wait_for("%s >= %d" % (FRAMES_PRESENTED, page.evaluate(FRAMES_PRESENTED) + 6), timeout=10)
    checks.equal("%s: a click one game pixel right of Game Start does nothing" % name,
                 page.evaluate("document.title"), "Zephlit Main Menu")
    page.click(inside_pixel(left, scale, x + w), inside_pixel(top, scale, y + h))
    checks.check("%s: a click on Game Start's bottom-right edge pixel starts the game" % name,
                 page.wait_for("document.title === 'Zephlit'", timeout=10))


def check_device_ratios(checks, page, url):
    try:
        for ratio in RATIOS:
            check_ratio(checks, page, url, ratio)
    finally:
        page.send("Emulation.clearDeviceMetricsOverride")
