#!/usr/bin/env bash
# Plays the shipped game as a player would: started the way the README's run command starts it
# (the executable, from the repository root), in an X server of its own, driven only by real X
# input through xdotool, and watched only from outside: the window's title, geometry and pixels
# from the X server (xwin), the exit status and the log on standard output.
#
#   walkthrough.sh [SCREENSHOT_DIR]
#
# Saves splash.png, menu.png, play.png, pause.png and scoreboard.png into SCREENSHOT_DIR.
# XWIN and ZEPHLIT name the two executables (defaults: build/tests/outside/xwin, build/zephlit).
# The scenes' checks are in scenes.sh, which the Windows walk-through shares.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shots=${1:-$root/build/screenshots}
xwin=${XWIN:-$root/build/tests/outside/xwin}
game=${ZEPHLIT:-$root/build/zephlit}
mkdir -p "$shots"
work=$(mktemp -d)

# shellcheck source=scenes.sh
source "$root/tests/outside/scenes.sh"

trap end_walkthrough EXIT
start_xvfb

# Starts the game from FOLDER (default: the repository root, as the run command does).
start_game()
{
    (cd "${1:-$root}" && exec "$game") >"$work/log" 2>&1 &
    game_pid=$!
}
assets=$root/Assets

walk_splash
walk_menu
walk_scoreboard
walk_play
walk_captures_and_exit_game

# --- No display ----------------------------------------------------------------------------
(cd "$root" && env -u DISPLAY "$game") >"$work/log" 2>&1
status=$?
check "without a display the game exits with status 1" "1" "$status"
check "after a FATAL line" "FATAL: Failed to initialize Graphic Device" "$(tail -n1 "$work/log")"

echo "screenshots in $shots"
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
