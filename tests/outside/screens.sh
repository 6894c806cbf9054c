#!/usr/bin/env bash
# The shipped game on the screens players have, watched from outside as the walk-through does
# (tests/outside/walkthrough.sh, whose helpers in scenes.sh it shares):
# - a 1366x768 laptop with a window manager (Debian's openbox) and a 32-pixel panel along the
#   bottom: the play window shrinks to the work area, the bird on the floor and the whole pause box
#   in the X server's own screenshot, a button's edge pixel acting and the pixel past it not;
# - a 3840x2160 monitor at 200 % (Xft.dpi 192, no window manager): each game pixel a 2x2 block,
#   the windows twice the game's size, the edge pixels acting as at 1:1, and F12 saving the
#   game's own frame, which the window shows doubled pixel for pixel; and there a gamepad's d-pad
#   outlining Game Start and its A starting play.
#
#   screens.sh [SCREENSHOT_DIR]
#
# Saves laptop-play.png (the whole laptop screen in play) and hidpi-menu.png (the menu window at
# 200 %) into SCREENSHOT_DIR. XWIN and ZEPHLIT name the two executables, as for the walk-through.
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

helpers=()
end_screens()
{
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
    end_walkthrough
}
trap end_screens EXIT

stop_screen()
{
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    game_pid= xvfb= helpers=()
}

start_game()
{
    (cd "${1:-$root}" && exec "$game") >"$work/log" 2>&1 &
    game_pid=$!
}

root_window() { xwininfo -root | sed -n 's/.*Window id: \([0-9a-fx]*\).*/\1/p'; }
# The first four numbers of the root's _NET_WORKAREA: the work area of the current desktop.
work_area() { xprop -root _NET_WORKAREA | sed 's/.*= //' | tr -d ',' | cut -d' ' -f1-4; }
# _NET_FRAME_EXTENTS of the window: left right top bottom.
frame_extents() { xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //' | tr -d ','; }
# A pixel of a PNG as "R G B".
png_pixel() { convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)] %[fx:int(255*p{'"$2,$3"'}.g)] %[fx:int(255*p{'"$2,$3"'}.b)]' info: 2>&1; }
# The window's drawable size, "W H".
window_size() { "$xwin" geometry "$window" | cut -d' ' -f3,4; }
# The whole window, frame included, lies inside the work area.
check_inside_work_area()
{
    local what=$1 x y width height left right top bottom ax ay aw ah
    read -r x y width height < <("$xwin" geometry "$window")
    read -r left right top bottom < <(frame_extents)
    read -r ax ay aw ah < <(work_area)
    if [ $((x - left)) -ge "$ax" ] && [ $((y - top)) -ge "$ay" ] && [ $((x + width + right)) -le $((ax + aw)) ] &&
        [ $((y + height + bottom)) -le $((ay + ah)) ]; then
        pass "$what lies inside the work area ($width x $height at $x, $y; frame $left $right $top $bottom; work area $ax $ay $aw $ah)"
    else
        fail "$what: $width x $height at $x, $y with frame $left $right $top $bottom is not inside the work area $ax $ay $aw $ah"
    fi
}

# --- A 1366x768 laptop with a window manager and a panel ------------------------------------
laptop()
{
    start_xvfb 1366x768
    openbox >/dev/null 2>&1 &
    helpers+=($!)
    # openbox has started once it says what the work area is; a panel mapped before is not seen.
    work_area_known() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && echo yes; }
    settled yes work_area_known >/dev/null
    # Its output in a file, not the test's: a panel outliving a killed test holds nothing open.
    "$xwin" panel 32 >"$work/panel.log" 2>&1 &
    helpers+=($!)
    # openbox can leave the panel's map request unread until some other event wakes it (two
    # starts in five here, the work area never changing on its own): a property change on the
    # root window is such an event.
    nudged_work_area() { xprop -root -f _ZEPHLIT_NUDGE 32c -set _ZEPHLIT_NUDGE 1; work_area; }
    check "the panel leaves a work area of 1366x736" "0 0 1366 736" "$(settled "0 0 1366 736" nudged_work_area)"

    local captures=$work/laptop
    mkdir -p "$captures"
    ln -s "$root/Assets" "$captures/Assets"
    start_game "$captures"
    window=$(wait_title "Zephlit Main Menu" "$START_SECONDS") || { fail "laptop: no menu"; return; }
    check "laptop: the menu is 800x450 (it fits at 1:1)" "800 450" "$(settled "800 450" window_size)"
    check_inside_work_area "laptop: the menu window"
    focus_game
    click_at 781 290
    after_frames
    check "laptop: a click one pixel right of Game Start's edge does nothing" "Zephlit Main Menu" "$("$xwin" title "$window")"
    click_at 780 290
    check "laptop: a click on Game Start's bottom-right edge pixel starts the game" "Zephlit" \
        "$(settled Zephlit "$xwin" title "$window")"

    # The window settles at the work area's height less its frame, its aspect kept.
    local top bottom room
    read -r _ _ top bottom < <(frame_extents)
    room=$((736 - top - bottom))
    window_height() { "$xwin" geometry "$window" | cut -d' ' -f4; }
    check "laptop: the play window is as tall as the work area leaves it" "$room" "$(settled "$room" window_height)"
    local x y width height
    read -r x y width height < <("$xwin" geometry "$window")
    check "laptop: its width keeps the aspect" "$(( (room * 4 + 1) / 3 ))" "$width"
    check_inside_work_area "laptop: the play window"

    # The bird rests on the window's bottom row, above the panel, in the X server's own screenshot.
    local screen bird
    screen=$(root_window)
    bird_bottom() { "$xwin" box "$screen" 0 117 44 | cut -d' ' -f4; }
    check "laptop: the bird rests on the floor, in sight" "$((y + height - 1))" \
        "$(settled "$((y + height - 1))" bird_bottom)"
    bird=$("$xwin" box "$screen" 0 117 44)
    "$xwin" shot "$screen" "$shots/laptop-play.png"
    press_key F12
    wait_log 'screenshot000.png\] Screenshot taken'
    check "laptop: F12 saves the game's whole 1200x900 frame" "PNG 1200x900" \
        "$(identify -format '%m %wx%h' "$captures/screenshot000.png" 2>&1)"
    check "laptop: the frame has the bird on its floor" "0 117 44 0 117 44 0 0 0" \
        "$(png_pixel "$captures/screenshot000.png" 20 899) $(png_pixel "$captures/screenshot000.png" 59 860) $(png_pixel "$captures/screenshot000.png" 60 899)"

    press_key Escape
    local pause=none deadline=$((SECONDS + SETTLE_SECONDS))
    while [ "$pause" == none ] && [ "$SECONDS" -lt "$deadline" ]; do
        pause=$("$xwin" box "$screen" 76 63 47)
    done
    local l t r b
    read -r l t r b <<<"$pause"
    local expect_width=$(( (360 * width + 600) / 1200 )) expect_height=$(( (120 * height + 450) / 900 ))
    if [ -n "$b" ] && [ $((r - l + 1 - expect_width)) -ge -1 ] && [ $((r - l + 1 - expect_width)) -le 1 ] &&
        [ $((b - t + 1 - expect_height)) -ge -1 ] && [ $((b - t + 1 - expect_height)) -le 1 ] &&
        [ "$t" -ge "$y" ] && [ "$b" -lt $((y + height)) ]; then
        pass "laptop: the whole pause box shows ($pause, about ${expect_width}x$expect_height)"
    else
        fail "laptop: pause box '$pause', expected about ${expect_width}x$expect_height inside the window at $y..$((y + height - 1))"
    fi
    local lines
    lines=$("$xwin" box "$screen" 255 0 255)
    read -r ml mt mr mb <<<"$lines"
    if [ -n "${mb:-}" ] && [ "$ml" -gt "$l" ] && [ "$mr" -lt "$r" ] && [ "$mt" -gt "$t" ] && [ "$mb" -lt "$b" ]; then
        pass "laptop: both pause lines show inside the box ($lines)"
    else
        fail "laptop: pause lines at '$lines', box at '$pause'"
    fi
    check "laptop: the bird stays in sight" "$bird" "$("$xwin" box "$screen" 0 117 44)"
    press_key Escape
    wait_exit "$EXIT_SECONDS"
    check "laptop: ESC on the pause screen ends the game with status 0" "0" "$status"
    stop_screen
}

# --- A 3840x2160 monitor at 200 %, without a window manager ----------------------------------
hidpi()
{
    start_xvfb 3840x2160 -noreset
    echo "Xft.dpi: 192" | xrdb -nocpp -merge
    local captures=$work/hidpi
    mkdir -p "$captures"
    ln -s "$root/Assets" "$captures/Assets"
    start_game "$captures"
    window=$(wait_title "Zephlit Logo Screen" "$START_SECONDS") || { fail "hidpi: no splash"; return; }
    check "hidpi: the splash window is 1600x900, centred" "1120 630 1600 900" \
        "$(settled "1120 630 1600 900" "$xwin" geometry "$window")"
    walk_hidpi "$captures"
    check "hidpi: the menu window stays where the splash was" "1120 630" "$menu_place"
    check "hidpi: the play window keeps its left edge and moves up just enough to stay on the screen" "1120 360" \
        "$play_place"
    stop_screen
}

# --- A gamepad at 200 % ----------------------------------------------------------------------
# The pad moves the pointer onto the button it outlines: in window points, which the doubled
# picture maps back to that button's game pixels.
pad_at_200()
{
    start_xvfb 3840x2160 -noreset
    echo "Xft.dpi: 192" | xrdb -nocpp -merge
    start_game_with_pad "$work/pad-200"
    if window=$(wait_title "Zephlit Main Menu" "$((START_SECONDS + 5))"); then
        point_at 100 100
        press_down
        # Window pixel (1204, 504) is game pixel (602, 252), in Game Start's outline.
        check "hidpi: d-pad down outlines Game Start" "yes" "$(settled yes outline_at 1204 504)"
        press_button $BTN_A
        check "hidpi: A then starts play" "Zephlit" "$(settled Zephlit "$xwin" title "$window")"
    else
        fail "hidpi: no menu with a gamepad"
    fi
    exec 7>&-
    stop_screen
}

laptop
hidpi
pad_at_200

echo "screenshots in $shots"
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
