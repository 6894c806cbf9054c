#!/usr/bin/env bash
# The browser walk-through: builds the web bundle (scripts/web.sh --build-only), serves it on a
# free loopback port and plays it in headless Chromium with real page input.
#   bash tests/web/run.sh [SCREENSHOT_DIR]    SCREENSHOT_DIR: also save browser.png there
# Installs Chromium and python3 with apt-get (test tools; the run command never needs them).
# The last line is "web: N passed, N failed"; the status is non-zero on any failure.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

fail()
{
    printf 'web: error: %s\n' "$*" >&2
    echo "web: 0 passed, 1 failed"
    exit 1
}

bash "$root/scripts/install-packages.sh" web chromium python3 || fail "cannot install the test tools"
bash "$root/scripts/web.sh" --build-only || fail "the web build failed"

args=("$root/build-web")
# The capture keys are checked once the capture module is part of the game.
[ -f "$root/capture.cpp" ] && args+=(--capture)
if [ $# -gt 0 ]; then
    mkdir -p "$1"
    args+=(--screenshot "$(cd "$1" && pwd)/browser.png")
fi
# No bytecode caches in the source tree.
export PYTHONDONTWRITEBYTECODE=1
exec /usr/bin/python3 "$here/walkthrough.py" "${args[@]}"
