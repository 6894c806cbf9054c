#!/usr/bin/env bash
# The shipped game on the drivers of smaller GPUs, as Mesa's llvmpipe stands for them with its
# version capped (MESA_GL_VERSION_OVERRIDE): OpenGL 3.1 as a Raspberry Pi 4's or 5's, 2.1 as a
# Pi 3's, an older laptop's or a virtual machine's.
# - At 3.3, 3.1 and 2.1 the walk-through, the screens and Wayland's walk-through on a headless sway
#   (walkthrough.sh, screens.sh, tests/wayland/wayland.sh) pass, and every frame they save at 3.1
#   and 2.1 is the one saved at 3.3, pixel for pixel.
# - The log names the driver's OpenGL and the path drawn with.
# - Below 2.1 the log's last line tells the player what to do, and the status is 1.
# - A driver without framebuffer objects (and so without their copy into the window) at 200 %:
#   the game plays, its frames at their own size, and the log says so.
#
#   gl_caps.sh [--only PATTERN] [SCREENSHOT_DIR]
#
# --only PATTERN: only the checks whose name the extended regular expression matches
# (tests/only.sh); each section below is a group, skipped whole when none of the names its table
# (NAME_checks) gives can match.
# Saves each cap's screenshots under SCREENSHOT_DIR/gl-<cap>/. XWIN, ZEPHLIT and PADS name the
# executables and the pads' stand-in, WLINPUT Wayland's input tool, as for the walk-throughs.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=scenes.sh
source "$root/tests/outside/scenes.sh"
only_parse "$@"
set -- "${only_rest[@]}"
shots=${1:-$root/build/screenshots}
xwin=${XWIN:-$root/build/tests/outside/xwin}
game=${ZEPHLIT:-$root/build/zephlit}
work=$(mktemp -d)
trap end_walkthrough EXIT

# The shading language version Mesa offers along with each OpenGL version.
glsl_of() { case "$1" in 3.3) echo 330 ;; 3.1) echo 140 ;; 2.1) echo 120 ;; *) echo 110 ;; esac; }
capped() # VERSION COMMAND...
{
    local version=$1
    shift
    MESA_GL_VERSION_OVERRIDE=$version MESA_GLSL_VERSION_OVERRIDE=$(glsl_of "$version") "$@"
}

start_game()
{
    (cd "$root" && exec "$game") >"$work/log" 2>&1 &
    game_pid=$!
}

# --- The walk-throughs at each cap, their frames against 3.3's ------------------------------
reference=3.3
# Each group's table: the names its checks print (tests/only.sh).
walks_at_each_cap_checks()
{
    local cap walk
    for cap in "$reference" 3.1 2.1; do
        for walk in outside/walkthrough outside/screens wayland/wayland; do
            echo "OpenGL $cap: $walk.sh passes"
        done
    done
    for cap in 3.1 2.1; do
        echo "OpenGL $cap: * as at $reference, pixel for pixel (pixels that differ)"
    done
}

walks_at_each_cap()
{
    local cap walk walk_log frame name
    for cap in "$reference" 3.1 2.1; do
        # A frame left from an earlier run would stand in for one this run did not save.
        rm -rf "${shots:?}/gl-$cap"
        for walk in outside/walkthrough outside/screens wayland/wayland; do
            walk_log=$work/${walk#*/}-$cap.log
            if capped "$cap" bash "$root/tests/$walk.sh" "$shots/gl-$cap" >"$walk_log" 2>&1; then
                pass "OpenGL $cap: $walk.sh passes"
            else
                fail "OpenGL $cap: $walk.sh fails:"
                grep '^FAIL' "$walk_log" | sed 's/^/    /'
            fi
        done
    done
    for cap in 3.1 2.1; do
        for frame in "$shots/gl-$reference"/*.png; do
            name=${frame##*/}
            check "OpenGL $cap: $name as at $reference, pixel for pixel (pixels that differ)" "0" \
                "$(frame_differs "$frame" "$shots/gl-$cap/$name")"
        done
    done
}

# Pixels that differ between two saved frames. A pause screen shows the bird wherever the real
# ESC caught it in its flight, which no two runs share to the frame: there the bird's column
# (x 20..59 of the play frame) is left out of both, and everything else must match.
BIRD_COLUMN="20,0 59,899"
frame_differs() # REFERENCE FRAME
{
    case "${1##*/}" in
    *pause*)
        convert "$1" -fill black -draw "rectangle $BIRD_COLUMN" "$work/reference-masked.png" &&
            convert "$2" -fill black -draw "rectangle $BIRD_COLUMN" "$work/frame-masked.png" &&
            compare -metric AE "$work/reference-masked.png" "$work/frame-masked.png" null: 2>&1
        ;;
    *) compare -metric AE "$1" "$2" null: 2>&1 ;;
    esac
}

# --- The log's path line ---------------------------------------------------------------------
path_line() # CAP: the game started on the driver capped at CAP, its line naming the path
{
    capped "$1" start_game
    wait_log "drawing with OpenGL"
    grep "drawing with OpenGL" "$work/log" | sed 's/ Mesa [^ )]*/ Mesa/'
    kill "$game_pid" 2>/dev/null
    wait_exit "$EXIT_SECONDS"
}
path_lines_checks()
{
    local cap
    for cap in 3.3 3.1 2.1; do
        echo "OpenGL $cap: the log names the path"
    done
}

path_lines()
{
    local cap
    check "OpenGL 3.3: the log names the path" \
        "INFO: DISPLAY: OpenGL 3.3 (Compatibility Profile) Mesa offered by the driver: drawing with OpenGL 2.1" \
        "$(path_line 3.3)"
    for cap in 3.1 2.1; do
        check "OpenGL $cap: the log names the path" \
            "INFO: DISPLAY: OpenGL 3.3 not offered by the driver (OpenGL $cap Mesa): drawing with OpenGL 2.1" \
            "$(path_line "$cap")"
    done
}


# And on Wayland, where GLFW makes the context through EGL: a headless sway, as nobody.
# shellcheck source=../wayland/sway.sh
source "$root/tests/wayland/sway.sh"
path_line_on_wayland_checks()
{
    printf '%s\n' \
        "Wayland, OpenGL 2.1: the log names the path"
}

path_line_on_wayland()
{
    chmod 755 "$work"
    mkdir -p "$work/sway"
    chmod 755 "$work/sway"
    if start_sway "$work/sway" 1920 1080 1; then
        check "Wayland, OpenGL 2.1: the log names the path" \
            "INFO: DISPLAY: OpenGL 3.3 not offered by the driver (OpenGL 2.1 Mesa): drawing with OpenGL 2.1" \
            "$(DISPLAY= XDG_SESSION_TYPE=wayland path_line 2.1)"
        kill "$sway_pid" 2>/dev/null
        wait "$sway_pid" 2>/dev/null
        unset WAYLAND_DISPLAY SWAYSOCK XDG_RUNTIME_DIR
    else
        fail "Wayland: sway did not start"
    fi
}

# --- Below the floor -------------------------------------------------------------------------
below_the_floor_checks()
{
    printf '%s\n' \
        "OpenGL 2.0: the game ends with status 1" \
        "OpenGL 2.0: the log's last line tells the player what to do"
}

below_the_floor()
{
    (cd "$root" && capped 2.0 "$game") >"$work/log" 2>&1
    status=$?
    check "OpenGL 2.0: the game ends with status 1" "1" "$status"
    check "OpenGL 2.0: the log's last line tells the player what to do" \
        "FATAL: Zephlit needs OpenGL 2.1 or later: install your graphics card's driver" "$(tail -n1 "$work/log")"
}

# --- No framebuffer objects, at 200 % ----------------------------------------------------------
no_framebuffer_objects_checks()
{
    printf '%s\n' \
        "no framebuffer objects: the menu's window is at the frame's own size" \
        "no framebuffer objects: the log says so" \
        "no framebuffer objects: Game Start's fill is drawn" \
        "no framebuffer objects: Exit Game ends with status 0"
}

no_framebuffer_objects()
{
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    start_xvfb 3840x2160 -noreset
    echo "Xft.dpi: 192" | xrdb -merge
    MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object capped 2.1 start_game
    if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
        focus_game
        check "no framebuffer objects: the menu's window is at the frame's own size" "800 450" \
            "$("$xwin" geometry "$window" | cut -d' ' -f3,4)"
        check "no framebuffer objects: the log says so" "1" \
            "$(grep -c "WARNING: DISPLAY: No framebuffer objects in the driver: frames shown at their own size" "$work/log")"
        check "no framebuffer objects: Game Start's fill is drawn" "0 117 44" "$(settled "0 117 44" pixel 605 255)"
        click_at 690 390
        wait_exit "$EXIT_SECONDS"
        check "no framebuffer objects: Exit Game ends with status 0" "0" "$status"
    else
        fail "no framebuffer objects: no menu window"
        sed 's/^/    /' "$work/log"
    fi
}

only_group walks_at_each_cap
start_xvfb
only_group path_lines
only_group path_line_on_wayland
only_group below_the_floor
only_group no_framebuffer_objects

[ -z "$only" ] || echo "checks left out by --only: $only_left_out"

echo "screenshots in $shots/gl-*"
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
