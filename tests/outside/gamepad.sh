#!/usr/bin/env bash
# Plays the shipped game by gamepad alone: started as the run command starts it, in an X server of
# its own, with a stand-in pad (the tests' evdev stand-in, tests/pads/evdev_pads.h, preloaded)
# fed through a FIFO, and watched only from outside: the window's title and pixels from the X
# server, the exit status.
#
# XWIN, ZEPHLIT and PADS name the X inspection tool, the game and the stand-in library
# (defaults under build/).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shots=$(mktemp -d)
xwin=${XWIN:-$root/build/tests/outside/xwin}
game=${ZEPHLIT:-$root/build/zephlit}
pads=${PADS:-$root/build/tests/pads/libzephlit_evdev_pads.so}
work=$(mktemp -d)

# shellcheck source=scenes.sh
source "$root/tests/outside/scenes.sh"

trap 'end_walkthrough; rm -rf "$shots"' EXIT
start_xvfb

# Codes from linux/input-event-codes.h.
BTN_A=304 BTN_B=305 BTN_START=315 ABS_HAT0Y=17
fifo=$work/pad
mkfifo "$fifo"
# Held open for reading and writing, so that neither end waits for the other.
exec 7<>"$fifo"
pad() { echo "$*" >&7; }
# Held across several frames, and let go for as long: a release and the next press within one
# frame would be one long press to the game.
press_button() { pad "key 0 $1 1"; sleep "$HOLD"; pad "key 0 $1 0"; sleep "$HOLD"; }
press_down() { pad "abs 0 $ABS_HAT0Y 1"; sleep "$HOLD"; pad "abs 0 $ABS_HAT0Y 0"; sleep "$HOLD"; }
paused() { [ "$(pixel 420 390)" == "76 63 47" ] && echo paused || echo playing; }

(cd "$root" && LD_PRELOAD=$pads ZEPHLIT_TEST_PADS=$fifo exec "$game") >"$work/log" 2>&1 &
game_pid=$!
window=$(wait_title "Zephlit Main Menu" 15) || { fail "no menu"; exit 1; }
pad "plug 0"
sleep 0.3
press_down
check "d-pad down outlines Game Start" "yes" "$(settled 2 yes outline_at 602 270)"
press_button $BTN_A
check "A starts play" "Zephlit" "$(settled 2 Zephlit "$xwin" title "$window")"
check "the bird comes to rest on the floor" "860" "$(settled 3 860 bird_top)"
press_button $BTN_A
rising() { [ "$(bird_top)" -lt 860 ] 2>/dev/null && echo rising || echo resting; }
check "A makes the bird jump" "rising" "$(settled 2 rising rising)"
press_button $BTN_START
check "Start pauses" "paused" "$(settled 2 paused paused)"
press_button $BTN_A
check "A resumes" "playing" "$(settled 2 playing paused)"
pad "unplug 0"
sleep 0.2
pad "plug 0"
sleep 0.3
press_button $BTN_B
check "pulled out and plugged in again, B pauses" "paused" "$(settled 2 paused paused)"
press_button $BTN_B
wait_exit 5
check "B on the pause screen ends the game with status 0" "0" "$status"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
