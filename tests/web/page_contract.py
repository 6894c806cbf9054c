"""The page–game contract (platform/web/page_contract.json): the names the page, the game's
JavaScript, these tests and the benchmark share, as the tests' scripts write them in the page;
and the game's sizes and splash length from their home, config.h, as the page and the benchmark
take them."""

import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PATH = os.path.join(ROOT, "platform", "web", "page_contract.json")
# The contract as the web build writes it for the game's libraries, in the build folder.
LIBRARY = "page_contract_library.js"
CONFIG = os.path.join(ROOT, "config.h")


def read(path=PATH):
    """The contract as a dict."""
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def read_config(path=CONFIG):
    """config.h's whole-number constants (screenWidth, splashFrames, ...) by name, as the web
    build reads them."""
    with open(path, encoding="utf-8") as f:
        return {name: int(value) for name, value in
                re.findall(r"^static const int ([A-Za-z]+) = ([0-9]+);$", f.read(), re.MULTILINE)}


PAGE = read()
GAME = read_config()

# The events the game sends on the canvas.
FRAME_PRESENTED = PAGE["events"]["framePresented"]
GAME_ENDED = PAGE["events"]["gameEnded"]
# The game's counters, as a script in the page reads them.
FRAMES_PRESENTED = "Module.%s" % PAGE["counters"]["framesPresented"]
FRAMES_SHOWN = "Module.%s" % PAGE["counters"]["framesShown"]
SCHEDULE_RESTARTS = "Module.%s" % PAGE["counters"]["scheduleRestarts"]
