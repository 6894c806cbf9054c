#!/usr/bin/env bash
# Plays the shipped game by gamepad alone: started as the run command starts it, in an X server of
# its own, with a stand-in pad (the tests' evdev stand-in, tests/support/pads/evdev_pads.h, preloaded)
# fed through a FIFO, and watched only from outside: the window's title and pixels from the X
# server, the exit status.
#
# XWIN, ZEPHLIT and PADS name the X inspection tool, the game and the stand-in library
# (defaults under build/).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
xwin=${XWIN:-$root/build/tests/outside/xwin}
game=${ZEPHLIT:-$root/build/zephlit}
pads=${PADS:-$root/build/tests/pads/libzephlit_evdev_pads.so}
work=$(mktemp -d)

# shellcheck source=scenes.sh
source "$root/tests/outside/scenes.sh"

trap end_walkthrough EXIT
start_xvfb

start_game()
{
    (cd "$root" && exec "$game") >"$work/log" 2>&1 &
    game_pid=$!
}
PADS=$pads
walk_gamepad

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
