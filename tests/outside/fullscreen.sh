#!/usr/bin/env bash
# The shipped game fullscreen (F11, Alt+Enter), watched from outside as the walk-through does
# (tests/outside/scenes.sh's walk_fullscreen): under openbox on a 1920x1080 screen, and on a
# 3840x2160 one at 200 % (Xft.dpi 192).
#
#   fullscreen.sh [SCREENSHOT_DIR]
#
# Saves fullscreen-menu-WxH.png and fullscreen-play-WxH.png into SCREENSHOT_DIR. XWIN and ZEPHLIT
# name the two executables, as for the walk-through.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shots=${1:-$root/build/screenshots}
xwin=${XWIN:-$root/build/tests/outside/xwin}
game=${ZEPHLIT:-$root/build/zephlit}
mkdir -p "$shots"
work=$(mktemp -d)

# shellcheck source=scenes.sh
source "$root/tests/outside/scenes.sh"

bash "$root/scripts/install-packages.sh" screens openbox x11-utils x11-xserver-utils imagemagick xdotool xvfb ||
    { echo "cannot install the test tools" >&2; exit 1; }

wm=
end_fullscreen()
{
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    end_walkthrough
}
trap end_fullscreen EXIT

start_game()
{
    (cd "${1:-$root}" && exec "$game") >"$work/log" 2>&1 &
    game_pid=$!
}

# A screen of WIDTHxHEIGHT at content scale SCALE, with openbox managing its windows.
screen() # WIDTH HEIGHT SCALE
{
    start_xvfb "$1x$2" -noreset
    echo "Xft.dpi: $((96 * $3))" | xrdb -nocpp -merge
    openbox >/dev/null 2>&1 &
    wm=$!
    work_area_known() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && echo yes; }
    settled yes work_area_known >/dev/null
    local captures=$work/captures-$1x$2
    mkdir -p "$captures"
    ln -s "$root/Assets" "$captures/Assets"
    start_game "$captures"
    walk_fullscreen "$1" "$2" "$3" "$captures"
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    kill "$wm" "$xvfb" 2>/dev/null
    wait 2>/dev/null
    game_pid= wm= xvfb=
}

screen 1920 1080 1
screen 3840 2160 2

echo "screenshots in $shots"
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
