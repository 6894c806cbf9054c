#!/usr/bin/env bash
# The game ended from outside while it records, watched from outside as a player's session
# would end it: SIGTERM (the session ending, `kill`), SIGINT (Ctrl+C in its terminal) and SIGHUP
# (its terminal closed) each end it the way ESC on the pause screen does, with the recording
# finished and status 0; SIGKILL, which no program can answer, still leaves a GIF that readers
# take, with every image but those of the last moments.
#
# XWIN and ZEPHLIT name the two executables (defaults: build/tests/outside/xwin, build/zephlit).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
xwin=${XWIN:-$root/build/tests/outside/xwin}
game=${ZEPHLIT:-$root/build/zephlit}
work=$(mktemp -d)
shots=$work

# shellcheck source=scenes.sh
source "$root/tests/outside/scenes.sh"

trap end_walkthrough EXIT
start_xvfb

# Starts the game from FOLDER. A shell without job control starts its background programs with
# SIGINT ignored, which the game leaves so; a game started from a terminal has it as usual.
start_game()
{
    (cd "$1" && exec env --default-signal=INT,HUP,TERM "$game") >"$work/log" 2>&1 &
    game_pid=$!
}

# Starts the game in a folder of its own, starts a recording in the menu, lets it run for
# SECONDS with the pointer crossing "Game Start", then sends SIGNAL. Sets `gif` and `recorded`
# (the seconds from the recording's start to the signal); `early` is a copy of the file as it
# was a second before the signal.
record_then_signal()
{
    local signal=$1 seconds=$2 folder=$work/$1 started
    mkdir -p "$folder"
    ln -s "$root/Assets" "$folder/Assets"
    gif=$folder/screenrec000.gif
    start_game "$folder"
    window=$(wait_title "Zephlit Main Menu" "$START_SECONDS") || { fail "$signal: no menu"; return 1; }
    focus_game
    menu_drawn
    press_key ctrl+F12
    wait_log 'Start animated GIF recording: screenrec000.gif'
    started=$(date +%s.%N)
    point_at 690 270
    sleep "$(awk -v s="$seconds" 'BEGIN { print s - 1 }')"
    early=$folder/early.gif
    cp "$gif" "$early"
    sleep 1
    point_at 100 100
    kill -"$signal" "$game_pid"
    recorded=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
    wait_exit "$EXIT_SECONDS"
}

# What identify and Pillow make of a GIF: its image count, or an error.
identify_images() { identify "$1" 2>&1 >/dev/null | head -n1 | grep . || identify -format '%m\n' "$1" | wc -l; }
pillow_images()
{
    /usr/bin/python3 - "$1" <<'PY' 2>&1 | tail -n1
import sys
from PIL import Image
with Image.open(sys.argv[1]) as gif:
    for n in range(gif.n_frames):
        gif.seek(n)
        gif.load()
    print(gif.n_frames)
PY
}

for signal in TERM INT HUP; do
    record_then_signal "$signal" 1 || continue
    check "SIG$signal ends the game with status 0" "0" "$status"
    grep -q "INFO: SYSTEM: SIG$signal received: the game ends" "$work/log" &&
        pass "SIG$signal: the log says why the game ends" || fail "SIG$signal: no line naming the signal"
    images=$(sed -n 's/.*Finish animated GIF recording: \[screenrec000.gif\] [0-9]* frames ([0-9.]* s) in \([0-9]*\) images.*/\1/p' "$work/log")
    if [ -n "$images" ]; then
        pass "SIG$signal: the recording is finished ($images images, $(stat -c %s "$gif") bytes, in about $recorded s)"
    else
        fail "SIG$signal: no finish line in the log"
    fi
    check "SIG$signal: identify reads the GIF and all its images" "${images:-?}" "$(identify_images "$gif")"
    grep -q "Unloaded texture data" "$work/log" && pass "SIG$signal: the window closes as usual" ||
        fail "SIG$signal: the game did not shut down its window"
done

record_then_signal KILL 2 && {
    check "SIGKILL ends the game at once (status 137)" "137" "$status"
    # Every image the file had a second before the kill is still there, however fast the
    # machine drew: the file was a whole GIF then too.
    least=$(identify_images "$early")
    if [[ "$least" =~ ^[0-9]+$ ]] && [ "$least" -gt 0 ]; then
        pass "SIGKILL: a second before, the file was a GIF already ($least images)"
    else
        fail "SIGKILL: a second before the kill, identify on the file: '$least'"
        least=1
    fi
    for reader in identify pillow; do
        seen=$("${reader}_images" "$gif")
        if [[ "$seen" =~ ^[0-9]+$ ]] && [ "$seen" -ge "$least" ]; then
            pass "SIGKILL: $reader reads the GIF left ($(stat -c %s "$gif") bytes): $seen images after $recorded s (at least $least)"
        else
            fail "SIGKILL: $reader on the GIF left ($(stat -c %s "$gif" 2>&1) bytes): '$seen', expected at least $least images"
        fi
    done
}

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
