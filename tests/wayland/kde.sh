#!/usr/bin/env bash
# The shipped game on KDE Plasma's compositor, natively: a headless KWin (run as a player,
# nobody, in a D-Bus session of its own) at output scales 1, 2 and 1.5, with Breeze drawing window
# frames as on a Plasma desktop, played through KWin's fake input (kwinput, a client of the
# tests' own) and watched only from outside: KWin's account of its windows (a KWin script's
# lines, kwin_remote.py), its screenshots (ScreenShot2), the capture files, the exit status and
# the log. At each scale:
# - the log says Wayland and has no GLFW error from start to end;
# - the menu window is KWin's, titled "Zephlit Main Menu", 800x450 points inside a frame KWin
#   draws; the screen shows the menu's F12 frame scaled by the output's scale, pixel for pixel,
#   where KWin says the window is, and the play frame likewise (1200x900 points, titled
#   "Zephlit", inside the output); at 1.5, where KWin offers fractional scales, a buffer of the
#   output's own pixels, each device pixel the game pixel under its centre (each game pixel a
#   block of 1 or 2), as the pointer is mapped;
# - the pointer over Game Start outlines it; a click a pixel past its bottom-right edge pixel
#   does nothing, and one on that pixel starts play;
# - the bird rests on the floor and Up lifts it, ESC pauses, Up resumes, ESC twice ends the game
#   with status 0.
#
#   kde.sh [SCREENSHOT_DIR]
#
# Saves kde-play-SCALE.png (the screen in play) into SCREENSHOT_DIR. ZEPHLIT names the game.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shots=${1:-$root/build/screenshots}
game=${ZEPHLIT:-$root/build/zephlit}
mkdir -p "$shots"
work=$(mktemp -d)
# The player's session runs from here.
chmod 755 "$work"
HOLD=${HOLD:-0.1}
# kwinput gone (no fake input offered) fails its checks, not the script.
trap '' PIPE

# shellcheck source=../outside/scenes.sh
source "$root/tests/outside/scenes.sh"
# shellcheck source=kwin.sh
source "$root/tests/wayland/kwin.sh"
# shellcheck source=pictures.sh
source "$root/tests/wayland/pictures.sh"

bash "$root/scripts/install-packages.sh" kde kwin-wayland kwin-style-breeze plasma-wayland-protocols dbus \
    python3-gi gir1.2-glib-2.0 python3-numpy python3-pil imagemagick libwayland-dev libwayland-bin gcc pkg-config ||
    { echo "cannot install the test tools" >&2; exit 1; }

# kwinput, built against the fake input protocol as the installed KWin describes it.
protocol=/usr/share/plasma-wayland-protocols/fake-input.xml
INPUT=$work/kwinput
wayland-scanner client-header "$protocol" "$work/fake-input-client-protocol.h" &&
    wayland-scanner private-code "$protocol" "$work/fake-input-protocol.c" &&
    cc -Wall -Wextra -Werror -I"$work" -o "$INPUT" "$root/tests/wayland/kwinput.c" "$work/fake-input-protocol.c" \
        $(pkg-config --cflags --libs wayland-client) || { echo "cannot build kwinput" >&2; exit 1; }
chmod 755 "$INPUT"

trap 'end_kwin; end_walkthrough' EXIT

# --- Watching and playing --------------------------------------------------------------------
grab() { rm -f "$grabs/grab.png" && remote grab "$grabs/grab.png" && cp "$grabs/grab.png" "$work/grab.png"; }
# The game's window as KWin has it: "TITLE|FRAME X Y W H|SURFACE X Y W H" (points), or nothing.
# (The helper's descriptors are not open in a pipeline's commands: its answer is taken first.)
view() { local all; all=$(remote_answer windows) && tr ';' '\n' <<<"$all" | grep '^Zephlit' | head -n1; }
view_title() { view | cut -d'|' -f1; }
wait_view_title() { [ "$(settled "$1" view_title)" == "$1" ]; }

KEY_ESC=1 KEY_F12=88 KEY_UP=103
wl() { echo "$*" >&5; }
key() { wl keydown "$1"; sleep "$HOLD"; wl keyup "$1"; sleep "$HOLD"; }
# NOTE: KWin takes the fake pointer's position in whole points, and GLFW 3.4 takes no position
# from the pointer entering a window, only from its moves inside it: a point beside, then on it.
point() # X Y within the window's surface, whole points
{
    wl move $((sx + $1 - 1)) $((sy + $2))
    wl move $((sx + $1)) $((sy + $2))
    sleep "$HOLD"
}
click() { point "$1" "$2"; wl buttondown; sleep "$HOLD"; wl buttonup; sleep "$HOLD"; }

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
    (cd "$captures" && exec env -u DISPLAY XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE "$game") \
        >"$work/log" 2>&1 &
    game_pid=$!
}

# How many pixels of the screen, where KWin has the window's surface, differ from CAPTURE
# scaled `scale` times; the window found on the screen by its picture as well (locate.py).
differs_where_shown()
{
    grab || { echo "no picture"; return; }
    local found
    found=$(/usr/bin/python3 "$root/tests/wayland/locate.py" "$work/grab.png" "$1" "$scale")
    local x y differing
    read -r x y differing <<<"$found"
    near "$x" "$(px "$sx")" && near "$y" "$(px "$sy")" && echo "$differing" || echo "found at $found"
}
# Whether device pixel positions A and B are the same; at a fractional scale KWin's whole points
# for the window's place can be a pixel out.
near()
{
    local off=$(($1 - $2)) slack=0
    [ "${scale%.*}" == "$scale" ] || slack=1
    [ "${off#-}" -le "$slack" ] 2>/dev/null
}

# Points to the output's device pixels, as KWin places a window at a fractional scale: rounded.
px() { awk -v points="$1" -v scale="$scale" 'BEGIN { printf "%d", points * scale + 0.5 }'; }

# --- One scale ---------------------------------------------------------------------------------
walk_kde()
{
    local width=$1 height=$2 scale=$3
    local at="kwin, scale $scale" captures=$work/captures-$scale title frame surface sx sy sw sh fw fh
    start_kwin "$work" "$width" "$height" "$scale" || { fail "$at: KWin did not start"; end_kwin; return; }
    mkdir -p "$captures"
    ln -s "$root/Assets" "$captures/Assets"
    # The seat's pointer, made when kwinput connected, spent once before the checks.
    wl move 0 0
    start_game
    if ! wait_view_title "Zephlit Main Menu"; then
        fail "$at: no menu window"; cat "$work/log"; end_kwin; return
    fi
    wait_log 'birddrawing.png'
    grep -q 'PLATFORM: DESKTOP (GLFW - Wayland)' "$work/log" && pass "$at: the game runs on Wayland" ||
        fail "$at: the log does not say Wayland"
    IFS='|' read -r title frame surface < <(view)
    read -r sx sy sw sh <<<"$surface"
    read -r _ _ fw fh <<<"$frame"
    check "$at: the menu window's surface is 800x450 points" "800 450" "$sw $sh"
    [ "$fh" -gt "$sh" ] && [ "$fw" -ge "$sw" ] && pass "$at: KWin draws the window's frame (${fw}x$fh points)" ||
        fail "$at: no frame drawn by KWin: frame $frame, surface $surface"
    echo "note  $at: the menu window's surface at $sx, $sy points, its frame $frame"

    check "$at: F12 saves the game's own 800x450 menu frame" "800x450" "$(first_f12)"
    local menu_shot
    menu_shot=$(shot)
    shown() { differs_where_shown "$menu_shot"; }
    check "$at: the screen shows the menu frame scaled $scale times, pixel for pixel, where KWin has it" "0" "$(settled 0 shown)"

    outlined() { point 602 270 && grab && is_outline "$(png_pixel "$work/grab.png" "$(px $((sx + 602)))" "$(px $((sy + 270)))")"; }
    check "$at: the pointer over Game Start outlines it" "yes" "$(settled yes outlined)"
    # Game Start's bottom-right edge pixel is game pixel (780, 290), the point (780, 290). A frame
    # saved after the click shows what the click brought about.
    click 781 290
    check "$at: a click a pixel right of Game Start's edge does nothing" "800x450" "$(f12)"
    click 780 290
    if ! wait_view_title "Zephlit"; then
        fail "$at: a click on Game Start's bottom-right edge pixel did not start the game"; end_kwin; return
    fi
    pass "$at: a click on Game Start's bottom-right edge pixel starts the game"
    grown() { view | cut -d'|' -f3 | cut -d' ' -f3,4; }
    check "$at: the play window's surface is 1200x900 points" "1200 900" "$(settled "1200 900" grown)"
    IFS='|' read -r title frame surface < <(view)
    read -r sx sy sw sh <<<"$surface"
    local fx fy
    read -r fx fy fw fh <<<"$frame"
    inside() { [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$width" ] && [ $((fy + fh)) -le "$height" ] &&
        echo inside || echo "frame $frame"; }
    check "$at: the play window and its frame lie inside the output" "inside" "$(inside)"
    echo "note  $at: the play window's surface at $sx, $sy points, its frame $frame"

    local deadline=$((SECONDS + SETTLE_SECONDS))
    f12 >/dev/null
    until [ "$(png_box "$(shot)" 0 117 44 0 0 1200 900 | cut -d' ' -f4)" == 899 ] || [ "$SECONDS" -ge "$deadline" ]; do
        f12 >/dev/null
    done
    check "$at: the bird comes to rest on the floor" "899" "$(png_box "$(shot)" 0 117 44 0 0 1200 900 | cut -d' ' -f4)"
    shown() { differs_where_shown "$(shot)"; }
    check "$at: the screen shows the play frame scaled $scale times, pixel for pixel, where KWin has it" "0" "$(settled 0 shown)"
    cp "$work/grab.png" "$shots/kde-play-$scale.png"

    local left top
    left=$(px "$sx") top=$(px "$sy")
    bird_bottom() { grab && png_box "$work/grab.png" 0 117 44 "$left" "$top" $((left + $(px 1200))) $((top + $(px 900))) |
        cut -d' ' -f4; }
    key $KEY_UP
    rises() { local b; b=$(bird_bottom); [ "$b" -ge 0 ] 2>/dev/null && [ "$b" -lt $(($(px 900) - 1)) ] && echo rises || echo "rests ($b)"; }
    check "$at: Up lifts the bird" "rises" "$(settled rises rises)"
    pause_box() { grab && png_box "$work/grab.png" 76 63 47 "$left" "$top" $((left + $(px 1200))) $((top + $(px 900))); }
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
    end_kwin
}

walk_kde 1920 1080 1
walk_kde 1920 1080 2
walk_kde 1920 1080 1.5

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
