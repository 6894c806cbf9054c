#!/usr/bin/env bash
# The shipped game on GNOME's compositor, natively: a headless mutter, then gnome-shell (GNOME's
# desktop: mutter with its shell, its overview hidden), each run as a player, nobody, in a D-Bus
# session of its own, no XWayland, at monitor scales 1 and 2, played and watched only
# through mutter's own remote desktop and screen cast (mutter_remote.py), the capture files, the
# exit status and the log. mutter tells nobody where a window is: the window is found on the
# monitor's picture by its frame (locate.py). At each scale:
# - the log says Wayland and has no GLFW error from start to end;
# - the monitor shows the menu's F12 frame scaled by the monitor's scale, pixel for pixel (an
#   800x450-point window), and the play frame likewise (1200x900 points), inside the monitor;
# - the pointer over Game Start outlines it; a click a pixel past its bottom-right edge pixel
#   does nothing, and one on that pixel starts play;
# - the bird rests on the floor and Up lifts it, ESC pauses, Up resumes, ESC twice ends the game
#   with status 0.
#
#   gnome.sh [SCREENSHOT_DIR]
#
# Saves COMPOSITOR-play-SCALE.png (the monitor's picture in play) into SCREENSHOT_DIR. ZEPHLIT
# names the game.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shots=${1:-$root/build/screenshots}
game=${ZEPHLIT:-$root/build/zephlit}
mkdir -p "$shots"
work=$(mktemp -d)
# The player's session runs from here.
chmod 755 "$work"
HOLD=${HOLD:-0.1}

# shellcheck source=../outside/scenes.sh
source "$root/tests/outside/scenes.sh"
# shellcheck source=mutter.sh
source "$root/tests/wayland/mutter.sh"
# shellcheck source=pictures.sh
source "$root/tests/wayland/pictures.sh"

bash "$root/scripts/install-packages.sh" gnome mutter gnome-shell dbus pipewire pipewire-bin wireplumber \
    gstreamer1.0-pipewire gstreamer1.0-plugins-base gir1.2-gstreamer-1.0 gir1.2-gst-plugins-base-1.0 python3-gi \
    gir1.2-glib-2.0 libdecor-0-plugin-1-cairo \
    python3-numpy python3-pil imagemagick ||
    { echo "cannot install the test tools" >&2; exit 1; }

trap 'end_mutter; end_walkthrough' EXIT

# --- Watching and playing --------------------------------------------------------------------
# The monitor's picture, as the screen cast has it, in $work/grab.png (device pixels).
grab() { rm -f "$grabs/grab.png" && remote grab "$grabs/grab.png" && cp "$grabs/grab.png" "$work/grab.png"; }
# Where CAPTURE shows on the monitor now, scaled `scale` times: "X Y DIFFERING" (locate.py).
shown_at() { grab && /usr/bin/python3 "$root/tests/wayland/locate.py" "$work/grab.png" "$1" "$scale"; }

KEY_ESC=1 KEY_F12=88 KEY_UP=103
key() { remote key "$1" 1 && sleep "$HOLD" && remote key "$1" 0 && sleep "$HOLD"; }
# The window's point X Y (game pixels: one a point) on the monitor, from the window's picture's
# top-left device pixel `left` `top`.
device() { awk -v o="$1" -v p="$2" -v s="$scale" 'BEGIN { print o + p * s }'; }
# NOTE: GLFW 3.4 on Wayland takes no position from the pointer entering the window, only from its
# moves inside it: the pointer goes a point beside the place first, then onto it.
point() # X Y within the window, in points
{
    remote move "$(device "$left" "$(awk -v p="$1" 'BEGIN { print p - 1 }')")" "$(device "$top" "$2")" &&
        remote move "$(device "$left" "$1")" "$(device "$top" "$2")" && sleep "$HOLD"
}
click() { point "$1" "$2" && remote button 1 && sleep "$HOLD" && remote button 0 && sleep "$HOLD"; }

# F12: the game saves its own frame as the next screenshotNUMBER.png; prints its size. The
# latest is shot().
shot() { printf '%s/screenshot%03d.png' "$captures" $(($(grep -c 'Screenshot taken' "$work/log") - 1)); }
f12()
{
    local next
    next=$(printf 'screenshot%03d.png' "$(grep -c 'Screenshot taken' "$work/log")")
    key $KEY_F12
    wait_log "$next\\] Screenshot taken"
    identify -format '%wx%h' "$captures/$next" 2>&1
}
# The first F12, pressed again while nothing comes of it: a window just shown may get the
# keyboard a while after the pointer, later still on a busy machine.
first_f12()
{
    local deadline=$((SECONDS + SETTLE_SECONDS))
    until grep -q 'Screenshot taken' "$work/log" || [ "$SECONDS" -ge "$deadline" ]; do
        key $KEY_F12
        wait_log 'Screenshot taken' 3
    done
    identify -format '%wx%h' "$(shot)" 2>&1
}

start_game()
{
    # A GNOME session names its desktop so; no X server to fall back to.
    (cd "$captures" && exec env -u DISPLAY XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME "$game") \
        >"$work/log" 2>&1 &
    game_pid=$!
}

# --- One scale ---------------------------------------------------------------------------------
walk_gnome() # WIDTH HEIGHT SCALE [mutter|gnome-shell]
{
    local width=$1 height=$2 scale=$3 compositor=${4:-mutter}
    local at="$compositor, scale $scale" captures=$work/captures-$compositor-$scale left top differing
    start_mutter "$work" "$width" "$height" "$scale" "$compositor" || { fail "$at: $compositor did not start"; end_mutter; return; }
    mkdir -p "$captures"
    ln -s "$root/Assets" "$captures/Assets"
    start_game
    # The splash is over once the log has the menu's picture.
    wait_log 'birddrawing.png'
    grep -q 'PLATFORM: DESKTOP (GLFW - Wayland)' "$work/log" && pass "$at: the game runs on Wayland" ||
        fail "$at: the log does not say Wayland"

    check "$at: F12 saves the game's own 800x450 menu frame" "800x450" "$(first_f12)"
    read -r left top differing < <(settled_at "$(shot)")
    check "$at: the monitor shows the menu frame scaled $scale times, pixel for pixel" "0" "$differing"
    [ "$differing" == 0 ] || { give_up; return; }
    echo "note  $at: the 800x450-point menu window's picture at $left, $top device pixels"

    outlined() { point 602 270 && grab &&
        is_outline "$(png_pixel "$work/grab.png" "$(device "$left" 602)" "$(device "$top" 270)")"; }
    check "$at: the pointer over Game Start outlines it" "yes" "$(settled yes outlined)"
    # Game Start's bottom-right edge pixel is game pixel (780, 290). A frame saved after the
    # click shows what the click brought about.
    click 781.25 290.75
    check "$at: a click a pixel right of Game Start's edge does nothing" "800x450" "$(f12)"
    click 780.75 290.75
    check "$at: a click on Game Start's bottom-right edge pixel starts the game" "1200x900" "$(f12)"

    # The bird comes to rest on the floor (its square's bottom row, game pixel 899); the frame
    # saved then is what the monitor shows.
    local deadline=$((SECONDS + SETTLE_SECONDS))
    until [ "$(png_box "$(shot)" 0 117 44 0 0 1200 900 | cut -d' ' -f4)" == 899 ] || [ "$SECONDS" -ge "$deadline" ]; do
        f12 >/dev/null
    done
    check "$at: the bird comes to rest on the floor" "899" "$(png_box "$(shot)" 0 117 44 0 0 1200 900 | cut -d' ' -f4)"
    read -r left top differing < <(settled_at "$(shot)")
    check "$at: the monitor shows the play frame scaled $scale times, pixel for pixel" "0" "$differing"
    cp "$work/grab.png" "$shots/$compositor-play-$scale.png"
    [ "$differing" == 0 ] || { give_up; return; }
    echo "note  $at: the 1200x900-point play window's picture at $left, $top device pixels"
    inside() { [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + 1200 * scale)) -le "$width" ] &&
        [ $((top + 900 * scale)) -le "$height" ] && echo inside || echo "at $left, $top"; }
    check "$at: the play window lies inside the monitor" "inside" "$(inside)"

    bird_bottom() { grab && png_box "$work/grab.png" 0 117 44 "$left" "$top" $((left + 1200 * scale)) $((top + 900 * scale)) |
        cut -d' ' -f4; }
    key $KEY_UP
    rises() { local b; b=$(bird_bottom); [ "$b" -ge 0 ] 2>/dev/null && [ "$b" -lt $((900 * scale - 1)) ] && echo rises || echo "rests ($b)"; }
    check "$at: Up lifts the bird" "rises" "$(settled rises rises)"
    pause_box() { grab && png_box "$work/grab.png" 76 63 47 "$left" "$top" $((left + 1200 * scale)) $((top + 900 * scale)); }
    paused() { [ "$(pause_box)" != none ] && echo paused || echo playing; }
    key $KEY_ESC
    check "$at: ESC pauses" "paused" "$(settled paused paused)"
    key $KEY_UP
    check "$at: Up resumes" "playing" "$(settled playing paused)"
    key $KEY_ESC
    settled paused paused >/dev/null
    key $KEY_ESC
    wait_exit "$EXIT_SECONDS"
    check "$at: ESC on the pause screen ends the game with status 0" "0" "$status"
    check "$at: no GLFW error in the log" "" "$(grep 'GLFW: Error' "$work/log")"
    end_mutter
}

# The rest of a scale's checks need the window found on the monitor.
give_up()
{
    fail "$at: the checks after this need the window's picture on the monitor"
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
    end_mutter
}

# Where CAPTURE shows on the monitor once the monitor has it (a frame takes a moment to reach
# the screen cast): "X Y DIFFERING", the last seen when it never shows exactly.
settled_at()
{
    local found= deadline=$((SECONDS + SETTLE_SECONDS))
    while :; do
        found=$(shown_at "$1")
        [ "${found##* }" == 0 ] || [ "$SECONDS" -ge "$deadline" ] && break
    done
    [ "$found" == none ] && found="- - none"
    echo "$found"
}

walk_gnome 1920 1080 1
walk_gnome 3840 2160 2
walk_gnome 1920 1080 1 gnome-shell
walk_gnome 3840 2160 2 gnome-shell

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
