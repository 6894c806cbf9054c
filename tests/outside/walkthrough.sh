#!/usr/bin/env bash
# Plays the shipped game as a player would: started the way the README's run command starts it
# (the executable, from the repository root), in an X server of its own, driven only by real X
# input through xdotool, and watched only from outside: the window's title, geometry and pixels
# from the X server (xwin), the exit status and the log on standard output. Then the game
# started from another folder, as a player (nobody) in a folder they cannot write to, and killed
# right after F12.
#
#   walkthrough.sh [SCREENSHOT_DIR]
#
# Saves splash.png, menu.png, play.png, pause.png, scoreboard.png, keyboard-menu.png and
# keyboard-pause.png into SCREENSHOT_DIR.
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
walk_from_elsewhere
start_game
walk_quick_presses
start_game
walk_keyboard

# --- A read-only folder, as a player ---------------------------------------------------------
# A player (nobody, here) starts the game in a folder they cannot write to: F12's and Ctrl+F12's
# files go to their pictures folder, and the log names them there in full.
readonly_folder=$work/read-only home=$work/home
chmod 755 "$work"
mkdir -p "$readonly_folder" "$home"
player_game=$game
if player_reaches "$game" && player_reaches "$assets"; then
    ln -s "$assets" "$readonly_folder/Assets"
else
    mkdir -p "$work/for-the-player"
    cp "$game" "$work/for-the-player/"
    player_game=$work/for-the-player/${game##*/}
    cp -r "$assets" "$readonly_folder/Assets"
fi
chmod 555 "$readonly_folder"
chown nobody "$home"
start_game_as_player()
{
    (cd "$readonly_folder" && exec env HOME="$home" XDG_CONFIG_HOME= \
        setpriv --reuid=nobody --regid=nogroup --clear-groups "$player_game") >"$work/log" 2>&1 &
    game_pid=$!
}
start_game_as_player
if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
    focus_game
    pictures=$home/Pictures/Zephlit
    capture_from_the_menu "$pictures/screenshot000.png" "$pictures/screenrec000.gif"
    check "read-only folder: F12 saves into the player's pictures folder" "PNG 800x450" \
        "$(identify -format '%m %wx%h' "$pictures/screenshot000.png" 2>&1)"
    check "read-only folder: Ctrl+F12 saves there too" "GIF 800x450" \
        "$(identify -format '%m %Wx%H\n' "$pictures/screenrec000.gif" 2>&1 | sort -u | tr '\n' ' ' | sed 's/ $//')"
    check "read-only folder: the log says where the captures go instead" "2" \
        "$(grep -c "Capture folder cannot be written (Permission denied): saving in $pictures instead" "$work/log")"
    check "read-only folder: nothing is written there" "Assets" "$(ls "$readonly_folder")"
    click_at 690 390
    wait_exit "$EXIT_SECONDS"
    check "read-only folder: Exit Game ends with status 0" "0" "$status"
else
    fail "no menu for the player in a read-only folder"
fi

# --- Killed while a screenshot is encoded ---------------------------------------------------
# SIGKILL as soon as F12 has claimed its number: whatever is left, no file under a screenshot's
# name is anything but a whole picture (what is left is the part file, screenshot000.png.part).
killed=$work/killed
mkdir -p "$killed"
ln -s "$assets" "$killed/Assets"
start_game "$killed"
if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
    focus_game
    menu_drawn
    # Killed while the key is still down: the picture takes a few milliseconds to encode.
    xdotool keydown F12
    for _ in $(seq 500); do compgen -G "$killed/screenshot000.png*" >/dev/null && break; sleep 0.002; done
    kill -KILL "$game_pid"
    xdotool keyup F12
    wait_exit "$EXIT_SECONDS" 2>/dev/null
    left=$(cd "$killed" && echo screenshot*)
    broken=""
    for png in "$killed"/screenshot*.png; do
        [ -e "$png" ] || continue
        identify -regard-warnings "$png" >/dev/null 2>&1 || broken="$broken ${png##*/}"
    done
    check "killed right after F12: no broken picture under a screenshot's name (left: $left)" "" "$broken"
else
    fail "no menu for the game killed after F12"
fi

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
