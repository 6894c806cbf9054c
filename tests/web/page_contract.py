"""The page–game contract (platform/web/page_contract.js): the names the page, the game's
JavaScript, these tests and the benchmark share, as the tests' scripts write them in the page."""

import json
import os

PATH = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                    "platform", "web", "page_contract.js")


def read(path=PATH):
    """The contract as a dict: the file's names are JSON with whole-line comments, assigned to
    globalThis.zephlitPage."""
    with open(path, encoding="utf-8") as f:
        text = "".join(line for line in f if not line.lstrip().startswith("//"))
    start = text.index("{", text.index("globalThis.zephlitPage = "))
    return json.JSONDecoder().raw_decode(text, start)[0]


PAGE = read()

# The events the game sends on the canvas.
FRAME_PRESENTED = PAGE["events"]["framePresented"]
GAME_ENDED = PAGE["events"]["gameEnded"]
# The game's counters, as a script in the page reads them.
FRAMES_PRESENTED = "Module.%s" % PAGE["counters"]["framesPresented"]
FRAMES_SHOWN = "Module.%s" % PAGE["counters"]["framesShown"]
SCHEDULE_RESTARTS = "Module.%s" % PAGE["counters"]["scheduleRestarts"]
