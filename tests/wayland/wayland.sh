#!/usr/bin/env bash
# The shipped game on Wayland, natively: a headless sway (run as a player, nobody, with no
# XWayland) at output scales 1 and 2, played through wlinput (a virtual pointer and keyboard of
# the tests' own) and watched only from outside: sway's account of its windows (swaymsg), grim's
# picture of the output, the capture files, the exit status and the log. At each scale:
# - the window is sway's own (xdg_shell, app id zephlit) and 800x450 points, the log says
#   Wayland and has no GLFW error from start to end;
# - the output's picture of the window is the F12 frame scaled by the output's scale, pixel for
#   pixel, in the menu and in play; F12 and Ctrl+F12 save the game's own 800x450 frame;
# - a click on Game Start's bottom-right edge pixel starts the game and one a pixel past it not,
#   and a gamepad's d-pad (the tests' stand-in pad) outlines Game Start;
# - the play window lies inside the output, the bird rests on its floor and Up lifts it, ESC
#   pauses, Up resumes, ESC twice ends the game with status 0.
# Then fullscreen (F11, Alt+Enter) at either scale. Then, with Wayland named but not there and an X server beside it, the game opens on X11 and
# says so.
#
#   wayland.sh [SCREENSHOT_DIR]
#
# Saves wayland-menu-SCALE.png (the output's picture of the menu) into SCREENSHOT_DIR. WLINPUT,
# XWIN and ZEPHLIT name the executables, PADS the stand-in pad's library.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shots=${1:-$root/build/screenshots}
wlinput=${WLINPUT:-$root/build/tests/wayland/wlinput}
xwin=${XWIN:-$root/build/tests/outside/xwin}
game=${ZEPHLIT:-$root/build/zephlit}
PADS=${PADS:-$root/build/tests/pads/libzephlit_evdev_pads.so}
# EGL keeps the window's buffers in /dev/shm: where it cannot be written (a container's own /dev),
# the walk-through cannot run and says so (77: CTest's skip).
if shm=$(mktemp -p /dev/shm 2>/dev/null); then rm -f "$shm"; else echo "left out here: no writable /dev/shm"; exit 77; fi
mkdir -p "$shots"
work=$(mktemp -d)
# sway runs as nobody and reads its configuration from here.
chmod 755 "$work"

# shellcheck source=../outside/scenes.sh
source "$root/tests/outside/scenes.sh"
# shellcheck source=sway.sh
source "$root/tests/wayland/sway.sh"

bash "$root/scripts/install-packages.sh" wayland sway grim imagemagick python3-pil xvfb ||
    { echo "cannot install the test tools" >&2; exit 1; }

sway_pid= input_pid=
end_wayland()
{
    [ -n "$input_pid" ] && kill "$input_pid" 2>/dev/null
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null
    wait 2>/dev/null
    input_pid= game_pid= sway_pid=
}
trap 'end_wayland; end_walkthrough' EXIT

# --- sway ------------------------------------------------------------------------------------
# sway at WIDTHxHEIGHT and SCALE (sway.sh), and wlinput reading descriptor 5's commands for its
# output's size in points.
start_sway_and_input()
{
    local scale=$3
    start_sway "$work" "$@" || { fail "sway at scale $scale did not start"; return 1; }
    "$wlinput" "$output_width" "$output_height" <"$work/input" >"$work/wlinput-$scale.log" 2>&1 &
    input_pid=$!
}

# --- Watching and playing --------------------------------------------------------------------
# The game's window as sway has it: "TITLE|APP_ID|SHELL|X Y WIDTH HEIGHT" (points), or nothing.
view()
{
    swaymsg -r -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def views(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)
    if node.get("pid") is not None:
        yield node
for v in views(json.load(sys.stdin)):
    r = v["rect"]
    print("%s|%s|%s|%d %d %d %d" % (v.get("name"), v.get("app_id"), v.get("shell"), r["x"], r["y"], r["width"], r["height"]))
    break'
}
view_title() { view | cut -d'|' -f1; }
view_rect() { view | cut -d'|' -f4; }
wait_view_title() { [ "$(settled "$1" view_title)" == "$1" ]; }

# The output's picture of the window, as grim takes it (device pixels).
grab_window() { local x y w h; read -r x y w h < <(view_rect); grim -g "$x,$y ${w}x$h" "$1"; }
# The bounding box "LEFT TOP RIGHT BOTTOM" of the pixels of colour R G B in a PNG, or "none".
png_box() { /usr/bin/python3 -c '
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
colour = tuple(int(c) for c in sys.argv[2:5])
mask = Image.new("1", image.size)
mask.putdata([p == colour for p in image.getdata()])
box = mask.getbbox()
print("none" if box is None else "%d %d %d %d" % (box[0], box[1], box[2] - 1, box[3] - 1))' "$@"; }
# A pixel X Y of a PNG as "R G B".
png_pixel() { /usr/bin/python3 -c '
import sys
from PIL import Image
print("%d %d %d" % Image.open(sys.argv[1]).convert("RGB").getpixel((int(sys.argv[2]), int(sys.argv[3]))))' "$@"; }
# How many pixels of the window's picture differ from the capture CAPTURE scaled by SCALE.
scaled_differs()
{
    local capture=$1 scale=$2
    # The pointer off the window: the output's picture has the pointer in it.
    wl move $((output_width - 1)) $((output_height - 1))
    sleep "$HOLD"
    grab_window "$work/grab.png" || { echo "no picture"; return; }
    convert "$capture" -scale "$((scale * 100))%" "$work/scaled.png" &&
        compare -metric AE "$work/scaled.png" "$work/grab.png" null: 2>&1
}

# Input through wlinput: positions in game pixels of the window (whole points at either scale:
# the game shows one game pixel a point), keys by their Linux codes.
KEY_ESC=1 KEY_LEFTCTRL=29 KEY_F12=88 KEY_UP=103
wl() { echo "$*" >&5; }
wl_key() { wl keydown "$1"; sleep "$HOLD"; wl keyup "$1"; sleep "$HOLD"; }
wl_ctrl_key() { wl keydown $KEY_LEFTCTRL; wl_key "$1"; wl keyup $KEY_LEFTCTRL; }
# NOTE: GLFW 3.4 on Wayland takes no position from the pointer entering the window, only from its
# moves inside it: the pointer goes a point beside the place first, then onto it.
wl_point() # X Y within the window, in points
{
    local x y _w _h
    read -r x y _w _h < <(view_rect)
    wl move "$(awk -v a="$x" -v b="$1" 'BEGIN { print a + b - 1 }')" "$(awk -v a="$y" -v b="$2" 'BEGIN { print a + b }')"
    wl move "$(awk -v a="$x" -v b="$1" 'BEGIN { print a + b }')" "$(awk -v a="$y" -v b="$2" 'BEGIN { print a + b }')"
    sleep "$HOLD"
}
wl_click() { wl_point "$1" "$2"; wl buttondown; sleep "$HOLD"; wl buttonup; sleep "$HOLD"; }

# The game from FOLDER (default: the scale's captures folder), on Wayland with no X server to
# fall back to; scenes.sh's start_game_with_pad starts it too.
start_game()
{
    # Not GNOME, whatever desktop the test runs in: sway is asked to place the grown window anew.
    (cd "${1:-$captures}" && exec env -u DISPLAY -u XDG_CURRENT_DESKTOP XDG_SESSION_TYPE=wayland "$game") >"$work/log" 2>&1 &
    game_pid=$!
}

# --- One scale ---------------------------------------------------------------------------------
# F12 in walk_wayland's scene: screenshotNUMBER.png in its `captures`, the game's own frame of
# SIZE (WIDTHxHEIGHT), checked as SAVED; and the output showing that frame scaled `scale` times,
# pixel for pixel, checked as SHOWN.
f12_saves_what_is_shown() # NUMBER SIZE SAVED SHOWN
{
    local shot=$captures/screenshot$1.png
    wl_key $KEY_F12
    wait_log "screenshot$1.png\\] Screenshot taken"
    check "$3" "PNG $2" "$(identify -format '%m %wx%h' "$shot" 2>&1)"
    check "$4" "0" "$(scaled_differs "$shot" "$scale")"
}

walk_wayland()
{
    local width=$1 height=$2 scale=$3
    local at="scale $scale" captures=$work/captures-$scale
    start_sway_and_input "$width" "$height" "$scale" || return
    mkdir -p "$captures"
    ln -s "$root/Assets" "$captures/Assets"
    start_game_with_pad "$work/pad-$scale"
    if ! wait_view_title "Zephlit Main Menu"; then
        fail "$at: no menu window"; cat "$work/log"; end_wayland; return
    fi
    grep -q 'PLATFORM: DESKTOP (GLFW - Wayland)' "$work/log" && pass "$at: the game runs on Wayland" ||
        fail "$at: the log does not say Wayland"
    local title app shell rect
    IFS='|' read -r title app shell rect < <(view)
    check "$at: the window is sway's own, with the app id zephlit" "xdg_shell zephlit" "$shell $app"
    local x y w h
    read -r x y w h <<<"$rect"
    check "$at: the menu window is 800x450 points" "800 450" "$w $h"
    echo "note  $at: the menu window at $x, $y in points"

    f12_saves_what_is_shown 000 800x450 "$at: F12 saves the game's own 800x450 frame" \
        "$at: the output shows the menu frame scaled $scale times, pixel for pixel"
    cp "$work/grab.png" "$shots/wayland-menu-$scale.png"
    wl_ctrl_key $KEY_F12
    wait_log 'Start animated GIF recording'
    wl_ctrl_key $KEY_F12
    wait_log 'Finish animated GIF recording: \[screenrec000.gif\]'
    check "$at: Ctrl+F12 twice saves a GIF of the game's own 800x450 frames" "GIF 800x450" \
        "$(identify -format '%m %Wx%H\n' "$captures/screenrec000.gif" 2>&1 | sort -u | tr '\n' ' ' | sed 's/ $//')"

    # The pad moves the pointer onto the button it outlines, in the window's points, which the
    # game maps back to its pixels: game pixel (602, 270) is in Game Start's outline.
    press_down
    outlined() { grab_window "$work/grab.png" && is_outline "$(png_pixel "$work/grab.png" $((602 * scale)) $((270 * scale)))"; }
    check "$at: a gamepad's d-pad down outlines Game Start" "yes" "$(settled yes outlined)"

    # Game Start's bottom-right edge pixel is game pixel (780, 290): the point 780.75, 290.75.
    wl_click 781.25 290.75
    sleep 0.3
    check "$at: a click a pixel right of Game Start's edge does nothing" "Zephlit Main Menu" "$(view_title)"
    wl_click 780.75 290.75
    if ! wait_view_title "Zephlit"; then
        fail "$at: a click on Game Start's bottom-right edge pixel did not start the game"; end_wayland; return
    fi
    pass "$at: a click on Game Start's bottom-right edge pixel starts the game"

    # The play window: 1200x900 points fit the 1920x1080-point output at either scale.
    inside() { read -r x y w h < <(view_rect); [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$output_width" ] &&
        [ $((y + h)) -le "$output_height" ] && echo "inside" || echo "$w x $h at $x, $y"; }
    check "$at: the play window lies inside the output" "inside" "$(settled inside inside)"
    check "$at: the play window is 1200x900 points" "1200 900" "$(view_rect | cut -d' ' -f3,4)"
    echo "note  $at: the play window at $(view_rect | cut -d' ' -f1,2) in points"
    bird_bottom() { grab_window "$work/grab.png" && png_box "$work/grab.png" 0 117 44 | cut -d' ' -f4; }
    check "$at: the bird rests on the window's floor" "$((900 * scale - 1))" "$(settled "$((900 * scale - 1))" bird_bottom)"
    f12_saves_what_is_shown 001 1200x900 "$at: F12 in play saves the 1200x900 frame" \
        "$at: the output shows the play frame scaled $scale times, pixel for pixel"
    wl_key $KEY_UP
    rises() { local b; b=$(bird_bottom); [ "$b" -ge 0 ] 2>/dev/null && [ "$b" -lt $((900 * scale - 1)) ] && echo rises || echo "rests ($b)"; }
    check "$at: Up lifts the bird" "rises" "$(settled rises rises)"
    pause_box() { grab_window "$work/grab.png" && png_box "$work/grab.png" 76 63 47; }
    wl_key $KEY_ESC
    paused() { [ "$(pause_box)" != none ] && echo paused || echo playing; }
    check "$at: ESC pauses" "paused" "$(settled paused paused)"
    wl_key $KEY_UP
    check "$at: Up resumes" "playing" "$(settled playing paused)"
    wl_key $KEY_ESC
    settled paused paused >/dev/null
    wl_key $KEY_ESC
    wait_exit "$EXIT_SECONDS"
    check "$at: ESC on the pause screen ends the game with status 0" "0" "$status"
    check "$at: no GLFW error in the log" "" "$(grep 'GLFW: Error' "$work/log")"
    exec 7>&-
    end_wayland
}

# --- Fullscreen ------------------------------------------------------------------------------
# F11 and Alt+Enter on an output of WIDTHxHEIGHT device pixels at SCALE: the window becomes the
# output's size, the output's picture the frame scaled into it with its aspect kept and black
# bars beside it (scenes.sh's fullscreen_differs), the pointer acts on the game pixel under it,
# play stays fullscreen, F12 saves the game's own frames, and Alt+Enter gives back the play
# window's size. sway shows its pointer in the output's picture: hidden, once still.
KEY_ENTER=28 KEY_LEFTALT=56 KEY_F11=87
grab_output() { grim "$1"; }
walk_wayland_fullscreen()
{
    local width=$1 height=$2 scale=$3
    local at="fullscreen at scale $scale" captures=$work/fullscreen-$scale
    start_sway_and_input "$width" "$height" "$scale" || return
    swaymsg 'seat * hide_cursor 100' >/dev/null
    mkdir -p "$captures"
    ln -s "$root/Assets" "$captures/Assets"
    start_game "$captures"
    if ! wait_view_title "Zephlit Main Menu"; then
        fail "$at: no menu window"; cat "$work/log"; end_wayland; return
    fi
    wl_point 5 5
    wl_key $KEY_F11
    check "$at: F11 makes the window the output's size" "0 0 $output_width $output_height" \
        "$(settled "0 0 $output_width $output_height" view_rect)"
    screen_width=$width screen_height=$height
    local left top pw ph
    read -r left top pw ph < <(picture_on_screen 800 450)
    echo "note  $at: the menu's picture ${pw}x$ph at ($left, $top) of the output's ${width}x$height pixels"
    wl_key $KEY_F12
    wait_log 'screenshot000.png\] Screenshot taken'
    check "$at: F12 saves the menu's own 800x450 frame" "PNG 800x450" \
        "$(identify -format '%m %wx%h' "$captures/screenshot000.png" 2>&1)"
    menu_differs() { grab_output "$shots/wayland-fullscreen-menu-$scale.png" &&
        fullscreen_differs "$captures/screenshot000.png" 800 450 "$shots/wayland-fullscreen-menu-$scale.png"; }
    check "$at: the output shows that frame scaled, its aspect kept" "0" "$(settled 0 menu_differs)"

    # Game Start's bottom-right edge pixel is game pixel (780, 290): the point at the centre of
    # the last output pixel that shows it, and the one right of that.
    local edge_x edge_y
    edge_x=$(last_pixel_of 780 800 "$left" "$pw") edge_y=$(last_pixel_of 290 450 "$top" "$ph")
    point_of() { awk -v p="$1" -v s="$scale" 'BEGIN { print (p + 0.5) / s }'; }
    wl_click "$(point_of $((edge_x + 1)))" "$(point_of "$edge_y")"
    sleep 0.3
    check "$at: a click a pixel right of Game Start's edge does nothing" "Zephlit Main Menu" "$(view_title)"
    wl_click "$(point_of "$edge_x")" "$(point_of "$edge_y")"
    check "$at: a click on its edge pixel starts the game" "Zephlit" "$(settled Zephlit view_title)"
    check "$at: play stays fullscreen" "0 0 $output_width $output_height" \
        "$(settled "0 0 $output_width $output_height" view_rect)"
    read -r left top pw ph < <(picture_on_screen 1200 900)
    echo "note  $at: the play picture ${pw}x$ph at ($left, $top), bars $left pixels wide"
    bird_floor() { grab_output "$work/grab.png" && png_box "$work/grab.png" 0 117 44 | cut -d' ' -f4; }
    settled $((top + ph - 1)) bird_floor >/dev/null
    wl_key $KEY_F12
    wait_log 'screenshot001.png\] Screenshot taken'
    check "$at: F12 saves the play scene's own 1200x900 frame" "PNG 1200x900" \
        "$(identify -format '%m %wx%h' "$captures/screenshot001.png" 2>&1)"
    play_differs() { grab_output "$work/grab.png" &&
        fullscreen_differs "$captures/screenshot001.png" 1200 900 "$work/grab.png"; }
    check "$at: the output shows it scaled, black bars beside it" "0" "$(settled 0 play_differs)"
    wl keydown $KEY_LEFTALT
    wl_key $KEY_ENTER
    wl keyup $KEY_LEFTALT
    play_size() { view_rect | cut -d' ' -f3,4; }
    check "$at: Alt+Enter gives back the 1200x900-point play window" "1200 900" "$(settled "1200 900" play_size)"
    wl_key $KEY_ESC
    pause_box() { grab_window "$work/grab.png" && png_box "$work/grab.png" 76 63 47; }
    paused() { [ "$(pause_box)" != none ] && echo paused || echo playing; }
    settled paused paused >/dev/null
    wl_key $KEY_ESC
    wait_exit "$EXIT_SECONDS"
    check "$at: ESC on the pause screen ends the game with status 0" "0" "$status"
    end_wayland
}

# --- Wayland gone, X11 there -------------------------------------------------------------------
walk_fallback()
{
    start_xvfb
    local captures=$work/captures-fallback
    mkdir -p "$captures"
    ln -s "$root/Assets" "$captures/Assets"
    (cd "$captures" && exec env XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$work/no-such-display" "$game") \
        >"$work/log" 2>&1 &
    game_pid=$!
    if window=$(wait_title "Zephlit Logo Screen" "$START_SECONDS"); then
        pass "with no Wayland display to reach, the game opens its window on X11"
    else
        fail "with no Wayland display to reach, no window on X11"
        cat "$work/log"
    fi
    grep -q 'WARNING: DISPLAY: No window on Wayland (WAYLAND_DISPLAY=.*): the game opens it on X11' "$work/log" &&
        pass "the log says the game opens on X11" || { fail "no line saying the game opens on X11"; cat "$work/log"; }
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=
}

# wlinput reads what descriptor 5 writes, through a FIFO that outlives each sway.
mkfifo "$work/input"
exec 6<>"$work/input" 5>"$work/input"
walk_wayland 1920 1080 1
walk_wayland 3840 2160 2
walk_wayland_fullscreen 1920 1080 1
walk_wayland_fullscreen 3840 2160 2
walk_fallback

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
