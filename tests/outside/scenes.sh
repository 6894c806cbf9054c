# The walk through every scene, watched from outside, shared by the Linux walk-through
# (tests/outside/walkthrough.sh) and the Windows one under wine (tests/windows/walkthrough.sh).
# Sourced, not run. The walk-through that sources it sets:
#   xwin, shots, work    the X inspection tool, the screenshot folder, a scratch folder
#   start_game [FOLDER]  a function that starts the game in the background from FOLDER (default:
#                        where a player starts it), its output in $work/log, and sets game_pid
#   assets               the game's Assets/ folder
#   START_SECONDS        how long a start may take until the first window (default 10)
#   EXIT_SECONDS         how long the game may take to end after its last input (default 10)
#   HOLD                 how long each key and button is held, in seconds (default 0.06)
#   SETTLE_SECONDS       how long a check waits for what an input brings about (default 20)
#   FRAME_SECONDS        how long a check waits for frames the game presents (default 120)
# and may set `only` with only_parse (tests/only.sh) for a runner's --only. Beside each walk
# NAME, NAME_checks prints the names its checks print: its table, for a runner's groups.

START_SECONDS=${START_SECONDS:-10}
EXIT_SECONDS=${EXIT_SECONDS:-10}
HOLD=${HOLD:-0.06}
SETTLE_SECONDS=${SETTLE_SECONDS:-20}
# A generous limit for what only a hung game would miss: a busy machine, or an emulated game,
# draws its frames slowly, and each wait ends as soon as its frames are there.
FRAME_SECONDS=${FRAME_SECONDS:-120}
failures=0
passes=0
game_pid=
window=
xvfb=

# Leaves nothing behind when a walk-through of the Linux game exits, however it ends: the game,
# its X server and the scratch folder `work` go. Set with `trap end_walkthrough EXIT`.
end_walkthrough()
{
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}

# A check the runner's --only does not want is left out when it passes, and one its group's table
# does not name fails (tests/only.sh).
# shellcheck source=../only.sh
source "$(dirname "${BASH_SOURCE[0]}")/../only.sh"
unnamed() { fail "$1: not in the table of $only_unnamed's checks (${only_unnamed}_checks)${2:+, and $2}"; }
pass()
{
    if ! only_named "$*"; then
        unnamed "$*"
    elif only_wants "$*"; then
        printf 'ok    %s\n' "$*"
        passes=$((passes + 1))
    else
        only_left_out=$((only_left_out + 1))
    fi
}
fail() { printf 'FAIL  %s\n' "$*"; failures=$((failures + 1)); }
check() # description, expected, actual
{
    if [ "$2" == "$3" ]; then
        pass "$1"
    elif only_named "$1"; then
        fail "$1: expected '$2', got '$3'"
    else
        unnamed "$1" "expected '$2', got '$3'"
    fi
}

# Starts an Xvfb of its own, GEOMETRY (WIDTHxHEIGHT) large, and exports its DISPLAY; the caller
# kills $xvfb when done. By default the play window, which grows right and down from the centred
# 800x450 window, fits at 1:1. Further arguments go to Xvfb (-noreset: the server keeps its
# resources, an Xft.dpi, when its last client leaves; without it a server with no client left
# starts afresh, the pointer back in the middle of the screen).
start_xvfb()
{
    local display_file=$work/display geometry=${1:-1920x1440}
    shift $(($# > 0 ? 1 : 0))
    rm -f "$display_file"
    Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp "$@" 3>"$display_file" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 400); do [ -s "$display_file" ] && break; sleep 0.05; done
    [ -s "$display_file" ] || { echo "Xvfb did not report its display" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$display_file")"
}

# Waits up to SECONDS for the game to end and sets `status` to its exit status, or to "running".
# Never inside $(...): only this shell can collect the exit status of its own child, and a
# subshell asking for it while the game is still ending gets -1.
wait_exit()
{
    local seconds=$1
    status=running
    for _ in $(seq $((seconds * 20))); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            wait "$game_pid"
            status=$?
            game_pid=
            return
        fi
        sleep 0.05
    done
}

# Waits up to SECONDS (default SETTLE_SECONDS) for a line matching PATTERN in the log. A capture
# is waited for by its own line ("Screenshot taken successfully"), never by its file: a picture
# may be still in its part file a while after the press on a busy machine.
wait_log()
{
    local pattern=$1 seconds=${2:-$SETTLE_SECONDS}
    for _ in $(seq $((seconds * 10))); do grep -q "$pattern" "$work/log" && return; sleep 0.1; done
}

# Runs COMMAND until it prints EXPECTED, for up to SETTLE_SECONDS; prints what it printed last.
# For what follows an input, which a busy machine can delay by seconds: the wait ends as soon as
# EXPECTED is there, so a generous limit costs a passing run nothing.
settled()
{
    local expected=$1 out deadline=$((SECONDS + SETTLE_SECONDS))
    shift
    while :; do
        out=$("$@")
        if [ "$out" == "$expected" ] || [ "$SECONDS" -ge "$deadline" ]; then break; fi
        sleep 0.05
    done
    echo "$out"
}

# Whether a player (nobody) can reach PATH: a clone in a folder no other user can read (a root's
# home, mode 700) holds what the player's checks start, which is then copied where they can.
player_reaches() { setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$1" -a -x "$1" 2>/dev/null; }

still_running() { kill -0 "$game_pid" 2>/dev/null && echo running || echo ended; }
# What an input does not change is looked at once the game has presented a few frames since,
# and so polled the input, however slowly a busy machine draws them.
after_frames() { "$xwin" after "$window" "${1:-10}" "$FRAME_SECONDS" || echo "the window presented no frames" >&2; }

# Each press is held across several frames, as a player's usually is; walk_quick_presses sends them back to back.
press_key() { xdotool keydown "$1"; sleep "$HOLD"; xdotool keyup "$1"; }
point_at() { xdotool mousemove --window "$window" "$1" "$2"; sleep "$HOLD"; }
click_at() { point_at "$1" "$2"; xdotool mousedown 1; sleep "$HOLD"; xdotool mouseup 1; }
pixel() { "$xwin" pixel "$window" "$1" "$2"; }
box() { "$xwin" box "$window" "$@"; }
shot() { "$xwin" shot "$window" "$shots/$1"; }
wait_title() { "$xwin" find "$1" "${2:-$SETTLE_SECONDS}"; }
# There is no window manager: keys go to the window that holds the X input focus.
focus_game() { xdotool windowfocus "$window" 2>/dev/null; }

# Pixels the outline blends: BLACK at alpha 76 over DARKGREEN (llvmpipe rounds either way).
is_outline() { case "$1" in "0 82 31"|"0 82 30"|"0 81 31"|"0 81 30"|"0 83 31") echo yes;; *) echo "no ($1)";; esac; }
outline_at() { is_outline "$(pixel "$1" "$2")"; }

# The bird's square: its top row in the play window, from its colour in the bird's column.
bird_top() { local b; b=$(box 0 117 44 15 0 64 899); echo "${b#* }" | cut -d' ' -f1; }

# Waits for the menu's own frame: the title changes as the scene starts, and a slow machine may
# show the splash's last frame, or the score board's, for a while after. The menu's black
# background and the inside of its Game Start button, which no outline reaches.
menu_frame() { echo "$(pixel 5 5) $(pixel 610 260)"; }
menu_drawn() { settled "0 0 0 0 117 44" menu_frame >/dev/null; }

check_menu_frame_checks()
{
    printf '%s\n' \
        "menu caption starts at (240, 185)" \
        "menu background is BLACK" \
        "Game Start button" \
        "Score Board button" \
        "Exit Game button" \
        "Game Start label starts at x 633" \
        "Score Board label starts at x 625" \
        "Exit Game label starts at x 642"
}

# Menu checks that hold with or without the picture.
check_menu_frame()
{
    menu_caption() { box 76 63 47 0 180 599 449 | cut -d' ' -f1,2; }
    check "menu caption starts at (240, 185)" "240 185" "$(settled "240 185" menu_caption)"
    check "menu background is BLACK" "0 0 0" "$(pixel 5 5)"
    check "Game Start button" "0 117 44" "$(pixel 605 255)"
    check "Score Board button" "0 117 44" "$(pixel 605 315)"
    check "Exit Game button" "0 117 44" "$(pixel 605 375)"
    check "Game Start label starts at x 633" "633" "$(box 76 63 47 600 250 779 289 | cut -d' ' -f1)"
    check "Score Board label starts at x 625" "625" "$(box 76 63 47 600 310 779 349 | cut -d' ' -f1)"
    check "Exit Game label starts at x 642" "642" "$(box 76 63 47 600 370 779 409 | cut -d' ' -f1)"
}

# --- Splash --------------------------------------------------------------------------------
# The splash is 120 frames: judged by the frames the window presented, which the X server counts
# from the window's making on, not by the wall time they took, which a busy machine stretches.
# The window is drawn once or twice before the splash's first frame (raylib clears it as it
# opens it; wine paints it as it maps it): 120 to 122 frames while it holds the splash's title.
SPLASH_FRAMES="120 121 122"
# Never faster than 60 a second, with room for the X server taking the first frame late.
SPLASH_FASTEST=66
walk_splash_checks()
{
    printf '%s\n' \
        "splash background is DARKBLUE" \
        "splash is 800x450" \
        "splash caption starts at (240, 185)" \
        "splash shows for its 120 frames, at no more than 60 a second (* frames in * s)"
}

walk_splash()
{
    local counted=$work/splash-frames counter
    rm -f "$counted"
    "$xwin" frames "Zephlit Logo Screen" "$((START_SECONDS + FRAME_SECONDS))" >"$counted" &
    counter=$!
    until grep -q watching "$counted" 2>/dev/null; do
        kill -0 "$counter" 2>/dev/null || { fail "the splash's frames cannot be counted"; break; }
        sleep 0.02
    done
    start_game
    window=$(wait_title "Zephlit Logo Screen" "$START_SECONDS") || { kill "$counter"; fail "no splash window"; exit 1; }
    local width height
    focus_game
    # The window is mapped before its first frame is drawn.
    check "splash background is DARKBLUE" "0 82 172" "$(settled "0 82 172" pixel 10 10)"
    read -r menu_x menu_y width height < <("$xwin" geometry "$window")
    check "splash is 800x450" "800 450" "$width $height"
    check "splash caption starts at (240, 185)" "240 185" "$(box 76 63 47 | cut -d' ' -f1,2)"
    shot splash.png

    # ESC and the close button do not end the splash.
    press_key Escape
    "$xwin" close "$window"

    window=$(wait_title "Zephlit Main Menu" "$FRAME_SECONDS") || { fail "no menu after the splash"; exit 1; }
    local frames seconds
    wait "$counter"
    read -r frames seconds < <(tail -n1 "$counted")
    if [[ " $SPLASH_FRAMES " == *" $frames "* ]] &&
        awk -v f="$frames" -v s="$seconds" -v most="$SPLASH_FASTEST" 'BEGIN { exit !(s > 0 && (f - 1) / s <= most) }'; then
        pass "splash shows for its 120 frames, at no more than 60 a second ($frames frames in $seconds s)"
    else
        fail "splash: $frames frames in $seconds s, not 120 at no more than 60 a second"
    fi
}

# --- Menu ----------------------------------------------------------------------------------
walk_menu_checks()
{
    check_menu_frame_checks
    printf '%s\n' \
        "picture is drawn at (400, 80)" \
        "pointer over Game Start shows its outline" \
        "Score Board has no outline meanwhile" \
        "press over no button, ESC and the close button leave the menu"
}

walk_menu()
{
    menu_drawn
    check_menu_frame
    check "picture is drawn at (400, 80)" "250 196 40" "$(pixel 484 130)"
    point_at 690 270
    sleep 0.1
    check "pointer over Game Start shows its outline" "yes" "$(settled yes outline_at 602 270)"
    check "Score Board has no outline meanwhile" "0 117 44" "$(pixel 602 330)"
    shot menu.png
    click_at 300 300
    press_key Escape
    "$xwin" close "$window"
    after_frames
    check "press over no button, ESC and the close button leave the menu" "Zephlit Main Menu running" \
        "$("$xwin" title "$window") $(still_running)"
}

# --- Score board and back ------------------------------------------------------------------
walk_scoreboard_checks()
{
    printf '%s\n' \
        "Score Board opens the score board" \
        "score board heading is DARKBROWN at x 240" \
        "score board note is DARKGRAY at x 240" \
        "ESC returns to the menu" \
        "Back returns to the menu"
}

walk_scoreboard()
{
    click_at 690 330
    local board
    if board=$(wait_title "Zephlit Score Board"); then
        pass "Score Board opens the score board"
        window=$board
        heading_x() { box 76 63 47 0 150 599 240 | cut -d' ' -f1; }
        check "score board heading is DARKBROWN at x 240" "240" "$(settled 240 heading_x)"
        check "score board note is DARKGRAY at x 240" "240" "$(box 80 80 80 0 240 599 300 | cut -d' ' -f1)"
        shot scoreboard.png
        press_key Escape
        window=$(wait_title "Zephlit Main Menu") && pass "ESC returns to the menu" || fail "ESC did not return"
        menu_drawn
        click_at 690 330
        window=$(wait_title "Zephlit Score Board") || fail "Score Board did not open again"
        settled 240 heading_x >/dev/null
        click_at 690 390
        window=$(wait_title "Zephlit Main Menu") && pass "Back returns to the menu" || fail "Back did not return"
    else
        fail "Score Board did not open"
    fi
}

# --- Play, pause, and ESC on the pause screen ----------------------------------------------
walk_play_checks()
{
    printf '%s\n' \
        "Game Start retitles the window" \
        "play window grows to 1200x900 from the same top-left corner" \
        "pause hint at the top right" \
        "bird falls to the bottom edge and rests there" \
        "Up lifts the bird (top at *)" \
        "F9 and the close button do not end the play scene" \
        "ESC shows the pause box" \
        "pause lines are MAGENTA at x 440" \
        "the bird is frozen while paused" \
        "F9 and the close button do not end the pause screen" \
        "Up resumes: the pause box is gone" \
        "ESC on the pause screen ends the game with status 0"
}

walk_play()
{
    menu_drawn
    click_at 690 270
    sleep 0.3
    check "Game Start retitles the window" "Zephlit" "$(settled Zephlit "$xwin" title "$window")"
    check "play window grows to 1200x900 from the same top-left corner" "$menu_x $menu_y 1200 900" \
        "$(settled "$menu_x $menu_y 1200 900" "$xwin" geometry "$window")"
    check "pause hint at the top right" "1000" "$(box 80 80 80 600 0 1199 100 | cut -d' ' -f1)"
    sleep 1.5
    check "bird falls to the bottom edge and rests there" "860" "$(settled 860 bird_top)"
    shot play.png
    press_key Up
    local top
    top=$(lifted_top)
    if [ -n "$top" ] && [ "$top" -lt 860 ] && [ "$top" -ge 760 ]; then pass "Up lifts the bird (top at $top)"; else fail "Up: bird top $top"; fi
    press_key F9
    "$xwin" close "$window"
    after_frames
    check "F9 and the close button do not end the play scene" "running" "$(still_running)"

    sleep 0.5
    press_key Escape
    sleep 0.15
    check "ESC shows the pause box" "76 63 47" "$(settled "76 63 47" pixel 425 395)"
    check "pause lines are MAGENTA at x 440" "440" "$(box 255 0 255 420 390 779 509 | cut -d' ' -f1)"
    local frozen
    frozen=$(bird_top)
    after_frames 20
    check "the bird is frozen while paused" "$frozen" "$(bird_top)"
    shot pause.png
    press_key F9
    "$xwin" close "$window"
    after_frames
    check "F9 and the close button do not end the pause screen" "running" "$(still_running)"
    press_key Up
    sleep 0.15
    check "Up resumes: the pause box is gone" "0 0 0" "$(settled "0 0 0" pixel 425 395)"
    # The second ESC only once the first has paused: two presses in one poll would be one.
    press_key Escape
    settled "76 63 47" pixel 425 395 >/dev/null
    press_key Escape
    wait_exit "$EXIT_SECONDS"
    check "ESC on the pause screen ends the game with status 0" "0" "$status"
}

# --- Capture keys and Exit Game -------------------------------------------------------------
walk_captures_and_exit_game_checks()
{
    printf '%s\n' \
        "F12 leaves the earlier screenshot as it was" \
        "F12 saves the window as the next free screenshot" \
        "Ctrl+F12 twice saves an animated GIF of the window's size" \
        "Ctrl+F12 takes no screenshot" \
        "the GIF plays for its * frames' time (* cs in * images; about * s between the presses)" \
        "at least 20 images a second" \
        "Exit Game ends the game with status 0" \
        "the picture is released at shutdown"
}

# From a folder of its own, which already holds a screenshot from an earlier run; the game's
# Assets/ ($assets) is linked in.
walk_captures_and_exit_game()
{
    local captures=$work/captures
    mkdir -p "$captures"
    ln -s "$assets" "$captures/Assets"
    echo "an earlier screenshot" >"$captures/screenshot000.png"
    start_game "$captures"
    window=$(wait_title "Zephlit Main Menu" "$START_SECONDS") || fail "no menu on the second start"
    focus_game
    menu_drawn
    press_key F12
    wait_log '\[screenshot001.png\] Screenshot taken successfully'
    check "F12 leaves the earlier screenshot as it was" "an earlier screenshot" "$(cat "$captures/screenshot000.png")"
    check "F12 saves the window as the next free screenshot" "PNG 800x450" \
        "$(identify -format '%m %wx%h' "$captures/screenshot001.png" 2>&1)"
    press_key ctrl+F12
    local recording_start recording_seconds
    recording_start=$(date +%s.%N)
    point_at 690 270
    sleep 1.5
    press_key ctrl+F12
    recording_seconds=$(awk -v a="$recording_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
    wait_log 'Finish animated GIF recording: \[screenrec000.gif\]'
    local gif=$captures/screenrec000.gif frames images delay
    check "Ctrl+F12 twice saves an animated GIF of the window's size" "GIF 800x450" \
        "$(identify -format '%m %Wx%H\n' "$gif" 2>&1 | sort -u | tr '\n' ' ' | sed 's/ $//')"
    check "Ctrl+F12 takes no screenshot" "screenshot000.png screenshot001.png" "$(cd "$captures" && echo screenshot*)"
    frames=$(sed -n 's/.*Finish animated GIF recording: \[screenrec000.gif\] \([0-9]*\) frames.*/\1/p' "$work/log")
    images=$(identify -format '%T\n' "$gif" 2>/dev/null | wc -l)
    delay=$(identify -format '%T\n' "$gif" 2>/dev/null | awk '{ s += $1 } END { print s }')
    if [ -n "$frames" ] && awk -v d="$delay" -v f="$frames" 'BEGIN { t = f / 60 * 100; exit !(d >= 0.98 * t && d <= 1.02 * t) }'; then
        pass "the GIF plays for its $frames frames' time ($delay cs in $images images; about $recording_seconds s between the presses)"
    else
        fail "GIF total delay $delay cs for '$frames' frames"
    fi
    if awk -v i="$images" -v d="$delay" 'BEGIN { exit !(d > 0 && i / (d / 100) >= 20) }'; then
        pass "at least 20 images a second"
    else
        fail "$images images in $delay cs"
    fi
    click_at 690 390
    wait_exit "$EXIT_SECONDS"
    check "Exit Game ends the game with status 0" "0" "$status"
    grep -q "Unloaded texture data" "$work/log" && pass "the picture is released at shutdown" || fail "no texture release in the log"
}

# In the menu: F12, then a recording started and stopped with Ctrl+F12; waits for the log's
# lines naming the picture SHOT and the recording GIF (patterns: where the captures go).
capture_from_the_menu() # SHOT GIF
{
    menu_drawn
    press_key F12
    press_key ctrl+F12
    # The second press once the first has started the recording: two in one poll would be one.
    wait_log 'Start animated GIF recording'
    press_key ctrl+F12
    wait_log "\[$1\] Screenshot taken successfully"
    wait_log "Finish animated GIF recording: \[$2\]"
}

# --- Started from another folder -----------------------------------------------------------
check_runs_from_its_folder_checks()
{
    printf '%s\n' \
        "started from another folder, the menu draws its picture" \
        "the log says where the game runs from"
}

# The menu of a game started from another folder: its picture drawn, and the log's line saying
# where it runs from, "No Assets/ in " and then WHERE (a pattern).
check_runs_from_its_folder() # WHERE
{
    focus_game
    point_at 300 300
    check "started from another folder, the menu draws its picture" "250 196 40" "$(settled "250 196 40" pixel 484 130)"
    grep -q "INFO: SYSTEM: No Assets/ in $1" "$work/log" &&
        pass "the log says where the game runs from" || fail "no line saying where the game runs from"
}

walk_from_elsewhere_checks()
{
    check_runs_from_its_folder_checks
    printf '%s\n' \
        "Exit Game from another folder ends with status 0"
}

# From an empty folder, as a launcher or a shortcut without "Start in" starts it (start_game's
# FOLDER, where it has one): the game finds its data from its program's folder, runs from there,
# says so, and draws the menu's picture.
walk_from_elsewhere()
{
    local elsewhere=$work/elsewhere
    mkdir -p "$elsewhere"
    start_game "$elsewhere"
    if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
        check_runs_from_its_folder ".*: the game runs from .*, where its data is"
        click_at 690 390
        wait_exit "$EXIT_SECONDS"
        check "Exit Game from another folder ends with status 0" "0" "$status"
    else
        fail "no menu when started from another folder"
    fi
}

# --- Gamepad -------------------------------------------------------------------------------
# A whole round by a stand-in pad alone (the tests' evdev stand-in, tests/support/pads/evdev_pads.h):
# preloaded into the game's processes from PADS and fed through a FIFO. Under wine the pad
# reaches the game through wine's own gamepad bus, whose SDL finds it under /dev/input (with
# SDL_JOYSTICK_DISABLE_UDEV, as where no udev runs), and XInput.
BTN_A=304 BTN_B=305 BTN_START=315 ABS_HAT0Y=17 # linux/input-event-codes.h
pad() { echo "$*" >&7; }
# Held across several frames, and let go for as long: a release and the next press within one
# frame would be one long press to the game.
press_button() { pad "key 0 $1 1"; sleep "$HOLD"; pad "key 0 $1 0"; sleep "$HOLD"; }
press_down() { pad "abs 0 $ABS_HAT0Y 1"; sleep "$HOLD"; pad "abs 0 $ABS_HAT0Y 0"; sleep "$HOLD"; }
paused() { [ "$(pixel 420 390)" == "76 63 47" ] && echo paused || echo playing; }
rising() { [ "$(bird_top)" -lt 860 ] 2>/dev/null && echo rising || echo resting; }

# Starts the game (start_game) with the stand-in preloaded and one pad plugged in, fed through
# the FIFO named, which descriptor 7 holds open until the caller closes it.
start_game_with_pad()
{
    local fifo=$1
    mkfifo "$fifo"
    # Held open for reading and writing, so that neither end waits for the other.
    exec 7<>"$fifo"
    pad "plug 0"
    # A game built with AddressSanitizer wants its runtime first; the stand-in comes first here.
    local asan=${ASAN_OPTIONS-}
    export LD_PRELOAD=$PADS ZEPHLIT_TEST_PADS=$fifo SDL_JOYSTICK_DISABLE_UDEV=1
    export ASAN_OPTIONS=${asan:+$asan:}verify_asan_link_order=0
    start_game
    unset LD_PRELOAD ZEPHLIT_TEST_PADS SDL_JOYSTICK_DISABLE_UDEV
    if [ -n "$asan" ]; then export ASAN_OPTIONS=$asan; else unset ASAN_OPTIONS; fi
}

walk_gamepad_checks()
{
    printf '%s\n' \
        "gamepad: d-pad down outlines Game Start" \
        "gamepad: A starts play" \
        "gamepad: the bird comes to rest on the floor" \
        "gamepad: A makes the bird jump" \
        "gamepad: Start pauses" \
        "gamepad: A resumes" \
        "gamepad: B pauses" \
        "gamepad: B on the pause screen ends the game with status 0"
}

walk_gamepad()
{
    start_game_with_pad "$work/pad"
    window=$(wait_title "Zephlit Main Menu" "$START_SECONDS") || { fail "gamepad: no menu"; return; }
    # The real pointer away from the buttons: the pad steps on from the button under it.
    point_at 300 300
    after_frames
    press_down
    check "gamepad: d-pad down outlines Game Start" "yes" "$(settled yes outline_at 602 270)"
    press_button $BTN_A
    check "gamepad: A starts play" "Zephlit" "$(settled Zephlit "$xwin" title "$window")"
    check "gamepad: the bird comes to rest on the floor" "860" "$(settled 860 bird_top)"
    press_button $BTN_A
    check "gamepad: A makes the bird jump" "rising" "$(settled rising rising)"
    press_button $BTN_START
    check "gamepad: Start pauses" "paused" "$(settled paused paused)"
    press_button $BTN_A
    check "gamepad: A resumes" "playing" "$(settled playing paused)"
    press_button $BTN_B
    check "gamepad: B pauses" "paused" "$(settled paused paused)"
    press_button $BTN_B
    wait_exit "$EXIT_SECONDS"
    check "gamepad: B on the pause screen ends the game with status 0" "0" "$status"
    exec 7>&-
}

# --- A monitor at 200 % ------------------------------------------------------------------------
# The game started (start_game FOLDER, FOLDER holding Assets/) on a 3840x2160 screen whose
# content scale is 2: each game pixel a 2x2 block, the game's own frames in the F12 captures,
# edge pixels acting as at 1:1. Saves hidpi-menu.png (the menu window) into $shots. Sets
# `menu_place` and `play_place` to the windows' "X Y".

# How many pixels differ between a capture doubled and a screenshot of the window.
doubled_differs()
{
    convert "$1" -scale 200% "$work/doubled.png" &&
        compare -metric AE "$work/doubled.png" "$2" null: 2>&1
}

# The window lies wholly on the 3840x2160 screen.
on_screen()
{
    local x y width height
    read -r x y width height < <("$xwin" geometry "$window")
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 3840 ] && [ $((y + height)) -le 2160 ] && echo yes ||
        echo "no ($x $y $width $height)"
}

walk_hidpi_checks()
{
    printf '%s\n' \
        "hidpi: the menu window is 1600x900" \
        "hidpi: the caption starts at (480, 370), twice (240, 185)" \
        "hidpi: F12 saves the menu's own 800x450 frame" \
        "hidpi: the window shows that frame with each game pixel a 2x2 block" \
        "hidpi: the recording mark shows in the window's bottom-left corner" \
        "hidpi: Ctrl+F12 records the menu's own 800x450 frames" \
        "hidpi: an image recorded while the mark shows is the frame without it" \
        "hidpi: the pointer one game pixel right of Game Start shows no outline" \
        "hidpi: a click there does nothing" \
        "hidpi: on its bottom-right edge pixel the outline shows" \
        "hidpi: a click there starts the game" \
        "hidpi: the play window is 2400x1800" \
        "hidpi: it lies wholly on the screen" \
        "hidpi: the bird rests on the floor, 80x80 pixels" \
        "hidpi: F12 saves the play scene's own 1200x900 frame" \
        "hidpi: the window shows that frame doubled, pixel for pixel" \
        "hidpi: ESC on the pause screen ends the game with status 0"
}

walk_hidpi()
{
    local captures=$1
    window=$(wait_title "Zephlit Main Menu" "$((START_SECONDS + 5))") || { fail "hidpi: no menu"; return; }
    focus_game
    point_at 100 100
    after_frames
    read -r menu_x menu_y width height < <("$xwin" geometry "$window")
    menu_place="$menu_x $menu_y"
    check "hidpi: the menu window is 1600x900" "1600 900" "$width $height"
    check "hidpi: the caption starts at (480, 370), twice (240, 185)" "480 370" \
        "$(box 76 63 47 0 360 1199 899 | cut -d' ' -f1,2)"
    press_key F12
    wait_log 'screenshot000.png\] Screenshot taken'
    check "hidpi: F12 saves the menu's own 800x450 frame" "PNG 800x450" \
        "$(identify -format '%m %wx%h' "$captures/screenshot000.png" 2>&1)"
    shot hidpi-menu.png
    check "hidpi: the window shows that frame with each game pixel a 2x2 block" "0" \
        "$(doubled_differs "$captures/screenshot000.png" "$shots/hidpi-menu.png")"
    # A recording of the still menu: every image the game's own frame, the blinking mark (on from
    # the 15th frame to the 30th, the 8th to the 15th image) on the screen only.
    press_key ctrl+F12
    sleep 1
    mark_shows() { [ "$(box 230 41 55 0 800 300 899)" != none ] && echo yes || echo no; }
    check "hidpi: the recording mark shows in the window's bottom-left corner" "yes" "$(settled yes mark_shows)"
    press_key ctrl+F12
    wait_log 'Finish animated GIF recording: \[screenrec000.gif\]'
    check "hidpi: Ctrl+F12 records the menu's own 800x450 frames" "800x450" \
        "$(identify -format '%Wx%H\n' "$captures/screenrec000.gif" 2>&1 | sort -u | tr '\n' ' ' | sed 's/ $//')"
    convert "$captures/screenrec000.gif" -coalesce "$work/recorded-%d.png"
    check "hidpi: an image recorded while the mark shows is the frame without it" "0" \
        "$(compare -metric AE "$work/recorded-10.png" "$captures/screenshot000.png" null: 2>&1)"

    # Game Start spans game pixels 600-780 by 250-290, edges included: window pixels 1200-1561
    # by 500-581. Its outline shows in a band along its edges: window pixel (1204, 504) is game
    # pixel (602, 252).
    point_at 1562 581
    after_frames
    check "hidpi: the pointer one game pixel right of Game Start shows no outline" "no (0 117 44)" "$(outline_at 1204 504)"
    click_at 1562 581
    after_frames
    check "hidpi: a click there does nothing" "Zephlit Main Menu" "$("$xwin" title "$window")"
    point_at 1561 581
    check "hidpi: on its bottom-right edge pixel the outline shows" "yes" "$(settled yes outline_at 1204 504)"
    click_at 1561 581
    check "hidpi: a click there starts the game" "Zephlit" "$(settled Zephlit "$xwin" title "$window")"

    play_size() { "$xwin" geometry "$window" | cut -d' ' -f3,4; }
    check "hidpi: the play window is 2400x1800" "2400 1800" "$(settled "2400 1800" play_size)"
    check "hidpi: it lies wholly on the screen" "yes" "$(settled yes on_screen)"
    play_place=$("$xwin" geometry "$window" | cut -d' ' -f1,2)
    bird_box() { box 0 117 44 0 0 200 1799; }
    check "hidpi: the bird rests on the floor, 80x80 pixels" "40 1720 119 1799" "$(settled "40 1720 119 1799" bird_box)"
    press_key F12
    wait_log 'screenshot001.png\] Screenshot taken'
    check "hidpi: F12 saves the play scene's own 1200x900 frame" "PNG 1200x900" \
        "$(identify -format '%m %wx%h' "$captures/screenshot001.png" 2>&1)"
    "$xwin" shot "$window" "$work/hidpi-play.png"
    check "hidpi: the window shows that frame doubled, pixel for pixel" "0" \
        "$(doubled_differs "$captures/screenshot001.png" "$work/hidpi-play.png")"
    press_key Escape
    settled "76 63 47" pixel 850 790 >/dev/null
    press_key Escape
    wait_exit "$EXIT_SECONDS"
    check "hidpi: ESC on the pause screen ends the game with status 0" "0" "$status"
}

# --- Presses shorter than a frame ------------------------------------------------------------
# Each press and its release sent back to back, with nothing between them, as touchpads' taps,
# remote desktops and automation tools send them: both reach the game in one poll, and each
# still acts once. Started afresh, at the menu. A platform's walk-through may send them its own way.
quick_click() { xdotool click 1; }
quick_tap() { xdotool key --delay 0 "$1"; }                            # Up, Escape
quick_retap() { xdotool keyup --delay 0 "$1" keydown --delay 0 "$1"; } # a held key, let go and pressed
walk_quick_presses_checks()
{
    printf '%s\n' \
        "quick presses: a back-to-back click on Game Start's edge pixel starts play" \
        "quick presses: a back-to-back Up is one jump (peak at *)" \
        "quick presses: Up released and pressed again while held jumps again" \
        "quick presses: a back-to-back ESC pauses" \
        "quick presses: a back-to-back ESC on the pause screen ends the game with status 0"
}

walk_quick_presses()
{
    window=$(wait_title "Zephlit Main Menu" "$START_SECONDS") || { fail "no menu for the quick presses"; return; }
    focus_game
    settled "250 196 40" pixel 484 130 >/dev/null # the menu's picture: the splash is over
    xdotool mousemove --window "$window" 600 250 # Game Start's top-left pixel
    settled yes outline_at 602 270 >/dev/null
    quick_click
    check "quick presses: a back-to-back click on Game Start's edge pixel starts play" "Zephlit" \
        "$(settled Zephlit "$xwin" title "$window")"
    settled 860 bird_top >/dev/null
    quick_tap Up
    # From the floor a jump peaks 87 pixels up, at 773, for two frames; two jumps would go higher
    # and none would leave the floor.
    local top peak=860 deadline=$((SECONDS + SETTLE_SECONDS))
    while [ "$SECONDS" -lt "$deadline" ]; do
        top=$(bird_top)
        [ -n "$top" ] && [ "$top" -lt "$peak" ] && peak=$top
        [ "$peak" -lt 860 ] && [ "$top" == 860 ] && break
        sleep 0.02
    done
    if [ "$peak" -ge 773 ] && [ "$peak" -le 776 ]; then
        pass "quick presses: a back-to-back Up is one jump (peak at $peak)"
    else
        fail "quick presses: a back-to-back Up: the bird's peak at $peak, not 773-776"
    fi
    # Up held down jumps once; released and pressed again in one command, it jumps again.
    xdotool keydown Up
    settled yes bird_left_floor >/dev/null
    settled 860 bird_top >/dev/null
    quick_retap Up
    check "quick presses: Up released and pressed again while held jumps again" "yes" \
        "$(settled yes bird_left_floor)"
    xdotool keyup Up
    quick_tap Escape
    check "quick presses: a back-to-back ESC pauses" "76 63 47" "$(settled "76 63 47" pixel 425 395)"
    quick_tap Escape
    wait_exit "$EXIT_SECONDS"
    check "quick presses: a back-to-back ESC on the pause screen ends the game with status 0" "0" "$status"
    # A game a lost press left running goes, so that it fails these checks alone.
    if [ "$status" == running ]; then
        kill "$game_pid" 2>/dev/null
        wait_exit "$EXIT_SECONDS"
    fi
}
bird_left_floor() { local top; top=$(bird_top); [ -n "$top" ] && [ "$top" -lt 860 ] && echo yes || echo no; }

# --- Fullscreen ------------------------------------------------------------------------------
# F11 and Alt+Enter on a WIDTHxHEIGHT screen whose content scale is SCALE (a window manager
# running): started afresh (start_game FOLDER, FOLDER holding Assets/, where F12 saves). The
# window covers the screen at its own mode, the frame shown in it as large as it goes with its
# aspect kept and black bars beside it; the pointer acts on the game pixel under it; F12 saves the
# game's own frame; the scene's change keeps fullscreen, ESC is the game's; leaving it gives back
# the window the scene has, where it was. Prints the sizes and the bars it saw.

# The picture's place for a frame of FW x FH game pixels on the screen: "LEFT TOP WIDTH HEIGHT".
picture_on_screen() # FW FH
{
    awk -v fw="$1" -v fh="$2" -v w="$screen_width" -v h="$screen_height" 'BEGIN {
        s = w / fw < h / fh ? w / fw : h / fh; pw = int(fw * s + 0.5); ph = int(fh * s + 0.5)
        printf "%d %d %d %d", int((w - pw) / 2), int((h - ph) / 2), pw, ph }'
}

# The last screen pixel, along one axis, that shows game pixel G of a frame FW wide in a picture
# at LEFT, PW wide: the copy samples the frame at each screen pixel's centre.
last_pixel_of() # G FW LEFT PW
{
    awk -v g="$1" -v fw="$2" -v left="$3" -v pw="$4" 'BEGIN {
        p = left + int((g + 1) * pw / fw) + 1
        while (int((p + 0.5 - left) * fw / pw) > g) p--
        print p }'
}

# How many pixels differ between the capture CAPTURE, scaled into the picture with black bars
# beside it, and the screenshot SHOT of the window.
fullscreen_differs() # CAPTURE FW FH SHOT
{
    local left top pw ph
    read -r left top pw ph < <(picture_on_screen "$2" "$3")
    convert "$1" -sample "${pw}x${ph}!" -background black -gravity northwest \
        -extent "${screen_width}x${screen_height}-${left}-${top}" "$work/expected-fullscreen.png" &&
        compare -metric AE "$work/expected-fullscreen.png" "$4" null: 2>&1
}

walk_fullscreen_checks() # WIDTH HEIGHT SCALE
{
    printf '%s\n' \
        "fullscreen at $1x$2, scale $3: F11 makes the window the screen's size" \
        "fullscreen at $1x$2, scale $3: F12 saves the menu's own 800x450 frame" \
        "fullscreen at $1x$2, scale $3: the screen shows that frame scaled, its aspect kept" \
        "fullscreen at $1x$2, scale $3: Alt+Enter gives the menu's window back, where it was" \
        "fullscreen at $1x$2, scale $3: a click a pixel right of Game Start's edge does nothing" \
        "fullscreen at $1x$2, scale $3: a click on its edge pixel (*, *) starts the game" \
        "fullscreen at $1x$2, scale $3: play stays fullscreen" \
        "fullscreen at $1x$2, scale $3: F12 saves the play scene's own 1200x900 frame" \
        "fullscreen at $1x$2, scale $3: the screen shows it scaled, black bars beside it" \
        "fullscreen at $1x$2, scale $3: ESC pauses" \
        "fullscreen at $1x$2, scale $3: and stays fullscreen" \
        "fullscreen at $1x$2, scale $3: Alt+Enter leaves it for the play window, from the menu's left edge" \
        "fullscreen at $1x$2, scale $3: ESC on the pause screen ends the game with status 0"
}

walk_fullscreen() # WIDTH HEIGHT SCALE CAPTURES
{
    screen_width=$1 screen_height=$2
    local scale=$3 captures=$4 what="at $1x$2, scale $3"
    window=$(wait_title "Zephlit Main Menu" "$((START_SECONDS + 5))") || { fail "fullscreen $what: no menu"; return; }
    focus_game
    point_at 10 10
    menu_drawn_scaled() { pixel $((610 * scale)) $((260 * scale)); }
    settled "0 117 44" menu_drawn_scaled >/dev/null
    local windowed
    windowed=$("$xwin" geometry "$window")
    whole_screen() { "$xwin" geometry "$window"; }
    press_key F11
    check "fullscreen $what: F11 makes the window the screen's size" "0 0 $1 $2" "$(settled "0 0 $1 $2" whole_screen)"
    local left top pw ph
    read -r left top pw ph < <(picture_on_screen 800 450)
    echo "      the menu's picture: ${pw}x$ph at ($left, $top)"
    xdotool mousemove --window "$window" $((left + 5)) $((top + 5))
    press_key F12
    wait_log 'screenshot000.png\] Screenshot taken'
    check "fullscreen $what: F12 saves the menu's own 800x450 frame" "PNG 800x450" \
        "$(identify -format '%m %wx%h' "$captures/screenshot000.png" 2>&1)"
    shot fullscreen-menu-$1x$2.png
    check "fullscreen $what: the screen shows that frame scaled, its aspect kept" "0" \
        "$(fullscreen_differs "$captures/screenshot000.png" 800 450 "$shots/fullscreen-menu-$1x$2.png")"
    press_key alt+Return
    check "fullscreen $what: Alt+Enter gives the menu's window back, where it was" "$windowed" \
        "$(settled "$windowed" "$xwin" geometry "$window")"

    press_key F11
    settled "0 0 $1 $2" whole_screen >/dev/null
    # Game Start's bottom-right edge pixel is game pixel (780, 290).
    local edge_x edge_y
    edge_x=$(last_pixel_of 780 800 "$left" "$pw") edge_y=$(last_pixel_of 290 450 "$top" "$ph")
    click_at $((edge_x + 1)) "$edge_y"
    after_frames
    check "fullscreen $what: a click a pixel right of Game Start's edge does nothing" "Zephlit Main Menu" \
        "$("$xwin" title "$window")"
    click_at "$edge_x" "$edge_y"
    check "fullscreen $what: a click on its edge pixel ($edge_x, $edge_y) starts the game" "Zephlit" \
        "$(settled Zephlit "$xwin" title "$window")"
    check "fullscreen $what: play stays fullscreen" "0 0 $1 $2" "$(settled "0 0 $1 $2" whole_screen)"
    read -r left top pw ph < <(picture_on_screen 1200 900)
    echo "      the play picture: ${pw}x$ph at ($left, $top), bars $left pixels wide"
    # The bird at rest: its bottom row on the picture's.
    bird_floor() { box 0 117 44 | cut -d' ' -f4; }
    settled $((top + ph - 1)) bird_floor >/dev/null
    press_key F12
    wait_log 'screenshot001.png\] Screenshot taken'
    check "fullscreen $what: F12 saves the play scene's own 1200x900 frame" "PNG 1200x900" \
        "$(identify -format '%m %wx%h' "$captures/screenshot001.png" 2>&1)"
    shot fullscreen-play-$1x$2.png
    check "fullscreen $what: the screen shows it scaled, black bars beside it" "0" \
        "$(fullscreen_differs "$captures/screenshot001.png" 1200 900 "$shots/fullscreen-play-$1x$2.png")"
    press_key Escape
    paused_scaled() { pixel $((left + (425 * pw + 600) / 1200)) $((top + (395 * ph + 450) / 900)); }
    check "fullscreen $what: ESC pauses" "76 63 47" "$(settled "76 63 47" paused_scaled)"
    check "fullscreen $what: and stays fullscreen" "0 0 $1 $2" "$("$xwin" geometry "$window")"
    press_key Up
    settled "0 0 0" paused_scaled >/dev/null
    press_key alt+Return
    play_window() { "$xwin" geometry "$window" | cut -d' ' -f1,3,4; }
    local windowed_x
    windowed_x=$(echo "$windowed" | cut -d' ' -f1)
    check "fullscreen $what: Alt+Enter leaves it for the play window, from the menu's left edge" \
        "$windowed_x $((1200 * scale)) $((900 * scale))" \
        "$(settled "$windowed_x $((1200 * scale)) $((900 * scale))" play_window)"
    echo "      left for the play window at $("$xwin" geometry "$window")"
    press_key Escape
    settled "76 63 47" pixel $((425 * scale)) $((395 * scale)) >/dev/null
    press_key Escape
    wait_exit "$EXIT_SECONDS"
    check "fullscreen $what: ESC on the pause screen ends the game with status 0" "0" "$status"
}

# --- By keyboard alone -------------------------------------------------------------------------
walk_keyboard_checks()
{
    printf '%s\n' \
        "keyboard: the menu shows no outline at first" \
        "keyboard: Down outlines Game Start" \
        "keyboard: Up goes round to Exit Game" \
        "keyboard: Down goes round to Game Start" \
        "keyboard: Tab outlines Score Board" \
        "keyboard: Shift+Tab outlines Game Start again" \
        "keyboard: Enter on Game Start starts play" \
        "keyboard: the bird comes to rest on the floor" \
        "keyboard: Up in play makes the bird jump" \
        "keyboard: ESC pauses" \
        "keyboard: Up resumes" \
        "keyboard: ESC pauses again" \
        "keyboard: ESC on the pause screen ends the game with status 0"
}

# A whole round with the keys alone, started afresh (start_game): the splash, Down to Game Start,
# Tab and Shift+Tab through the buttons (where the platform's keyboard has them: TAB=yes), Enter,
# a jump, pause, resume, pause, end. The pointer stays away from the buttons throughout. Saves
# keyboard-menu.png (Game Start outlined by the keys) and keyboard-pause.png into $shots.
walk_keyboard()
{
    window=$(wait_title "Zephlit Logo Screen" "$START_SECONDS") || { fail "keyboard: no splash"; return; }
    focus_game
    point_at 300 300
    window=$(wait_title "Zephlit Main Menu") || { fail "keyboard: no menu after the splash"; return; }
    menu_drawn
    check "keyboard: the menu shows no outline at first" "no (0 117 44)" "$(outline_at 602 270)"
    press_key Down
    check "keyboard: Down outlines Game Start" "yes" "$(settled yes outline_at 602 270)"
    press_key Up
    check "keyboard: Up goes round to Exit Game" "yes" "$(settled yes outline_at 602 390)"
    press_key Down
    check "keyboard: Down goes round to Game Start" "yes" "$(settled yes outline_at 602 270)"
    if [ "${TAB:-yes}" == yes ]; then
        press_key Tab
        check "keyboard: Tab outlines Score Board" "yes" "$(settled yes outline_at 602 330)"
        press_key shift+Tab
        check "keyboard: Shift+Tab outlines Game Start again" "yes" "$(settled yes outline_at 602 270)"
    fi
    shot keyboard-menu.png
    press_key Return
    check "keyboard: Enter on Game Start starts play" "Zephlit" "$(settled Zephlit "$xwin" title "$window")"
    check "keyboard: the bird comes to rest on the floor" "860" "$(settled 860 bird_top)"
    press_key Up
    check "keyboard: Up in play makes the bird jump" "yes" "$(settled yes bird_left_floor)"
    press_key Escape
    check "keyboard: ESC pauses" "paused" "$(settled paused paused)"
    shot keyboard-pause.png
    press_key Up
    check "keyboard: Up resumes" "playing" "$(settled playing paused)"
    press_key Escape
    check "keyboard: ESC pauses again" "paused" "$(settled paused paused)"
    press_key Escape
    wait_exit "$EXIT_SECONDS"
    check "keyboard: ESC on the pause screen ends the game with status 0" "0" "$status"
}

# The bird's top once it has left the floor, waited for up to SETTLE_SECONDS; empty if it did not.
lifted_top()
{
    local top deadline=$((SECONDS + SETTLE_SECONDS))
    while [ "$SECONDS" -lt "$deadline" ]; do
        top=$(bird_top)
        [ -n "$top" ] && [ "$top" -lt 860 ] && { echo "$top"; return; }
        sleep 0.02
    done
}
