#!/usr/bin/env bash
# Plays the Windows build as a player would: the zip unpacked into a scratch folder, zephlit.exe
# started from that folder under wine, in an X server of its own, driven only by real X input
# through xdotool and watched only from outside (the window through the X server, the exit
# status, raylib's log). First the zip's contents and the exe's imports and resources, then the
# Linux walk-through's checks of every scene and the capture keys (tests/outside/scenes.sh), the
# game started from another folder by a player (nobody, in a wine prefix of their own) from a
# folder they cannot write to, a recording through the session's end and through Ctrl+C and
# Ctrl+Break, an ignored Ctrl+C, capture names other files hold (an earlier recording, a name
# taken while a screenshot is encoded), then the menu without its picture, a whole round by a
# stand-in gamepad and by keyboard alone, fullscreen under a window manager, and the game on a
# 3840x2160 screen at 200 %, windowed and fullscreen.
#
#   walkthrough.sh [--only PATTERN] [SCREENSHOT_DIR]     (default build-windows/screenshots)
#
# --only PATTERN: only the checks whose name the extended regular expression matches
# (tests/only.sh); each section below is a group, skipped whole when none of the names its table
# (NAME_checks) gives can match, and the line before the verdict says how many checks were left out.
#
# ZEPHLIT_ZIP names the zip (default build-windows/zephlit-windows.zip), XWIN the X inspection
# tool (default build/tests/outside/xwin, from the Linux build with the tests). Installs wine, Xvfb,
# xdotool, xprop, ImageMagick, SDL 2, inotify-tools and the MinGW-w64 binutils when missing. The
# wine prefix lives in a scratch folder for this run only and goes with it.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../outside/scenes.sh
source "$root/tests/outside/scenes.sh"
# shellcheck source=../outside/arguments.sh
source "$root/tests/outside/arguments.sh"
only_parse "$@"
set -- "${only_rest[@]}"
shots=${1:-$root/build-windows/screenshots}
zip=${ZEPHLIT_ZIP:-$root/build-windows/zephlit-windows.zip}
xwin=${XWIN:-$root/build/tests/outside/xwin}
# The tests' stand-in gamepad (tests/support/pads/evdev_pads.h), from the Linux build with the tests.
PADS=${PADS:-$root/build/tests/pads/libzephlit_evdev_pads.so}
host=x86_64-w64-mingw32

# The system DLLs a bare Windows has; anything else would have to ship beside the exe.
SYSTEM_DLLS="advapi32 comdlg32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 opengl32 setupapi shell32 shlwapi user32 version winmm"
# libsdl2-2.0-0: wine's gamepad bus finds pads through SDL (only recommended by wine).
# inotify-tools: a file made the moment the game makes a screenshot's part file.
# openbox: a window manager for the fullscreen window.
# icoutils: the exe's icon group, read as Explorer reads it.
TEST_PACKAGES=(wine wine64 libsdl2-2.0-0 xvfb libgl1-mesa-dri xdotool x11-utils imagemagick unzip binutils-mingw-w64-x86-64
    inotify-tools openbox icoutils)

# wine is slower than the native game: a start takes a few seconds and CloseWindow about two.
START_SECONDS=30
EXIT_SECONDS=10
HOLD=0.08

die() { printf 'walkthrough: error: %s\n' "$*" >&2; exit 1; }


bash "$root/scripts/install-packages.sh" walkthrough "${TEST_PACKAGES[@]}" || die "cannot install the test tools"
[ -f "$zip" ] || die "no $zip: run bash scripts/windows.sh first"
[ -x "$xwin" ] || die "no $xwin: run bash scripts/setup.sh --tests && bash scripts/build.sh first"
mkdir -p "$shots"
work=$(mktemp -d)

# wine: quiet, a prefix of its own, and no offer to install Mono or Gecko (the game needs neither).
export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=
player_prefix=
cleanup()
{
    # Ends every process of this run's prefixes, the game included, and waits for wineserver.
    [ -d "$WINEPREFIX" ] && { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; }
    [ -n "$player_prefix" ] && wait "$player_prefix"
    [ -d "${player_home:-}/wine-prefix" ] && "${as_player[@]}" sh -c 'wineserver -k; wineserver -w' 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The prefix is made once, before the X server exists, so wine shows no window while it sets up.
# A player's own prefix (nobody's, wine runs a prefix only for its owner) is made meanwhile, for
# the game in a folder they cannot write to; its Pictures folder is theirs.
chmod 755 "$work"
player_home=$work/player
mkdir -p "$player_home/Pictures"
chown -R nobody "$player_home"
as_player=(env HOME="$player_home" WINEPREFIX="$player_home/wine-prefix"
    setpriv --reuid=nobody --regid=nogroup --clear-groups)
(env -u DISPLAY "${as_player[@]}" sh -c 'wineboot --init && wineserver -w') >"$work/wineboot-player.log" 2>&1 &
player_prefix=$!
env -u DISPLAY wineboot --init >"$work/wineboot.log" 2>&1 && wineserver -w ||
    { cat "$work/wineboot.log" >&2; die "cannot create the wine prefix"; }
start_xvfb

mkdir -p "$work/unzipped"
unzip -q "$zip" -d "$work/unzipped" || die "cannot unpack $zip"
folder=$work/unzipped/Zephlit

exe=$folder/zephlit.exe
assets=$folder/Assets

# Starts the game from FOLDER; by default as a player starts it, from its own folder, where it
# finds Assets/ and writes its captures.
start_game()
{
    (cd "${1:-$folder}" && exec wine "$exe") >"$work/log" 2>&1 &
    game_pid=$!
}

# Builds the helper tests/windows/NAME.c into $work/NAME.exe the first time a check needs it; a
# helper that does not build is said once, with its compiler's output.
declare -A helpers=()
helper() # NAME, what it is
{
    if [ -z "${helpers[$1]-}" ]; then
        if x86_64-w64-mingw32-gcc -O2 -Wall -Werror -o "$work/$1.exe" "$root/tests/windows/$1.c" >"$work/$1.log" 2>&1; then
            helpers[$1]=built
        else
            helpers[$1]=failed
            cat "$work/$1.log"
            fail "cannot build the $2"
        fi
    fi
    [ "${helpers[$1]}" = built ]
}

# --- The zip -------------------------------------------------------------------------------
# Each group's table: the names its checks print (tests/only.sh).
the_zip_checks()
{
    printf '%s\n' \
        "the zip holds the game's folder" \
        "COPYRIGHT.txt is the Windows licence file, with Windows line ends" \
        "the picture in the zip is the project's" \
        "README.txt says how to start the game"
}

the_zip()
{
    check "the zip holds the game's folder" \
        "Zephlit/ Zephlit/Assets/ Zephlit/Assets/birddrawing.png Zephlit/COPYRIGHT.txt Zephlit/README.txt Zephlit/zephlit.exe" \
        "$(unzip -Z1 "$zip" | sort | tr '\n' ' ' | sed 's/ $//')"
    check "COPYRIGHT.txt is the Windows licence file, with Windows line ends" "$(sed 's/$/\r/' "$root/packaging/licences/windows.txt" | cksum)" \
        "$(cksum <"$folder/COPYRIGHT.txt")"
    check "the picture in the zip is the project's" "$(cksum <"$root/Assets/birddrawing.png")" \
        "$(cksum <"$folder/Assets/birddrawing.png")"
    grep -q 'zephlit.exe' "$folder/README.txt" && pass "README.txt says how to start the game" ||
        fail "README.txt does not name zephlit.exe"
}

# --- The exe -------------------------------------------------------------------------------
the_exe_checks()
{
    printf '%s\n' \
        "the exe imports only system DLLs (*)" \
        "the exe is a 64-bit windowed program" \
        "the exe's icon holds Windows' six sizes, 16, 24, 32, 48, 64 and 256 px" \
        "each of the exe's icons is the desktop icon of its size" \
        "the exe's version information says *" \
        "the exe's manifest declares it DPI-aware per monitor (v2)"
}

the_exe()
{
    imports=$("$host-objdump" -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | sort | tr '\n' ' ')
    foreign=""
    for dll in $imports; do
        case " $SYSTEM_DLLS " in *" ${dll%.dll} "*) ;; *) foreign="$foreign $dll" ;; esac
    done
    check "the exe imports only system DLLs ($imports)" "" "$foreign"
    check "the exe is a 64-bit windowed program" "pei-x86-64 (Windows GUI)" \
        "$("$host-objdump" -p "$exe" | awk '/file format/ { f = $NF } /^Subsystem/ { s = $3 " " $4 } END { print f " " s }')"
    resources=$("$host-windres" -i "$exe" -O rc 2>/dev/null)
    version=$(sed -n 's/^project(zephlit VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    # The exe's icon group, GLFW_ICON, which Explorer shows and GLFW gives the window until the game
    # sets its own: Windows' six sizes, each the desktop icon of that size.
    wrestool -x --type=group_icon "$exe" >"$work/zephlit.ico" 2>/dev/null
    check "the exe's icon holds Windows' six sizes, 16, 24, 32, 48, 64 and 256 px" \
        "16x16 24x24 32x32 48x48 64x64 256x256" \
        "$(icotool -l "$work/zephlit.ico" 2>&1 | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | tr '\n' ' ' | sed 's/ $//')"
    mkdir -p "$work/icons"
    icotool -x -o "$work/icons" "$work/zephlit.ico" 2>/dev/null
    differ=""
    for size in 16 24 32 48 64 256; do
        cmp -s "$work/icons/zephlit_"*"_${size}x${size}x32.png" "$root/packaging/icons/zephlit-$size.png" || differ="$differ $size"
    done
    check "each of the exe's icons is the desktop icon of its size" "" "$differ"
    grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$resources" && pass "the exe's version information says $version" ||
        fail "no FileVersion $version in the exe"
    grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$resources" &&
        pass "the exe's manifest declares it DPI-aware per monitor (v2)" || fail "no PerMonitorV2 DPI awareness in the exe's manifest"
}

# --- The command line and the log ----------------------------------------------------------
command_line_and_log_checks()
{
    check_arguments_checks wine "$(sed -n 's/^project(zephlit VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
    printf '%s\n' \
        "from Explorer: Exit Game ends the game with status 0" \
        "from Explorer: the log file starts with the game's version, holds the run and its end, in Windows line ends" \
        "from Explorer: nothing goes elsewhere" \
        "from Explorer: each start replaces the log file" \
        "from a console: Exit Game ends the game with status 0" \
        "from a console: the log reaches the console, from the version to the end" \
        "from a console: an unknown argument is refused there, with status 2"
}

# --help, --version and an unknown argument with no display, their output redirected
# (tests/outside/arguments.sh); then the game started as Explorer starts it, with no console,
# whose log goes to %LOCALAPPDATA%\Zephlit\zephlit.log, and as a console starts it, whose log
# reaches that console (tests/windows/start_as.c).
command_line_and_log()
{
    local version log_file
    version=$(sed -n 's/^project(zephlit VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    check_arguments "wine" "$version" wine "$exe"
    # The wine session those began has no display; the game's windows need one afresh.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    helper start_as "start helper" || return
    # The pointer goes back where it was: the next game's menu outlines the button under it.
    local pointer
    pointer=$(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
    log_file=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Zephlit/zephlit.log
    rm -f "$log_file"
    # wine's own notes (a fixme, a helper process of its that crashes on a busy machine) go to
    # standard error, apart from what the game writes.
    (cd "$folder" && exec wine "$work/start_as.exe" explorer zephlit.exe) >"$work/log" 2>"$work/wine.log" &
    game_pid=$!
    if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
        click_at 690 390
        wait_exit "$EXIT_SECONDS"
        check "from Explorer: Exit Game ends the game with status 0" "0" "$status"
        check "from Explorer: the log file starts with the game's version, holds the run and its end, in Windows line ends" \
            "INFO: ZEPHLIT: zephlit $version|yes|INFO: Window closed successfully|yes" \
            "$(head -n1 "$log_file" 2>&1 | tr -d '\r')|$(grep -q '^INFO: Initializing raylib 6.0' "$log_file" && echo yes)|$(tail -n1 "$log_file" 2>&1 | tr -d '\r')|$(head -n1 "$log_file" | grep -q $'\r$' && echo yes)"
        check "from Explorer: nothing goes elsewhere" "" \
            "$(cat "$work/log"; grep -E '^(TRACE|DEBUG|INFO|WARNING|ERROR|FATAL): |^zephlit' "$work/wine.log")"
    else
        fail "from Explorer: no menu"
    fi
    (cd "$folder" && wine "$work/start_as.exe" explorer "zephlit.exe --version") >/dev/null 2>&1
    check "from Explorer: each start replaces the log file" "zephlit $version" "$(tr -d '\r' <"$log_file" 2>&1)"

    (cd "$folder" && exec wine "$work/start_as.exe" console zephlit.exe) >"$work/log" 2>"$work/wine.log" &
    game_pid=$!
    if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
        click_at 690 390
        wait_exit "$EXIT_SECONDS"
        check "from a console: Exit Game ends the game with status 0" "0" "$status"
        check "from a console: the log reaches the console, from the version to the end" \
            "INFO: ZEPHLIT: zephlit $version|yes|yes" \
            "$(head -n1 "$work/log")|$(grep -q '^INFO: Initializing raylib 6.0' "$work/log" && echo yes)|$(grep -qx 'INFO: Window closed successfully' "$work/log" && echo yes)"
    else
        fail "from a console: no menu"
    fi
    (cd "$folder" && wine "$work/start_as.exe" console "zephlit.exe --fly-faster") >"$work/log" 2>"$work/wine.log"
    status=$?
    check "from a console: an unknown argument is refused there, with status 2" \
        "2|zephlit: unknown argument '--fly-faster' (zephlit --help lists the arguments)" "$status|$(head -n1 "$work/log")"
    # shellcheck disable=SC2086 # two numbers
    xdotool mousemove $pointer
    # wine keeps the pointer where its last window saw it, for the next game to start under; a
    # new session asks X afresh, as the walk-through's first game does.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
}

# --- Every scene, as on Linux --------------------------------------------------------------
every_scene_checks()
{
    walk_splash_checks
    walk_menu_checks
    walk_scoreboard_checks
    walk_play_checks
    printf '%s\n' \
        "the window shows the bird icon"
}

every_scene()
{
    walk_splash
    # wine hands the window's icon to X as _NET_WM_ICON; the sky blue of the bird's disc (ARGB
    # 0xff78bef0) is in no default icon.
    check "the window shows the bird icon" "yes" \
        "$(xprop -id "$window" -notype 32c _NET_WM_ICON | grep -q '\b4286103280\b' && echo yes || echo no)"
    walk_menu
    walk_scoreboard
    walk_play
}

# --- Presses shorter than a frame, through Windows' own input -----------------------------
quick_presses_checks()
{
    walk_quick_presses_checks
}

# Each press and its release in one SendInput call (tests/windows/send_input.c).
quick_presses()
{
    helper send_input "SendInput helper" || return
    quick_click() { wine "$work/send_input.exe" click; }
    quick_tap() { wine "$work/send_input.exe" tap "${1,,}"; }
    quick_retap() { wine "$work/send_input.exe" retap "${1,,}"; }
    start_game
    walk_quick_presses
}

# --- A read-only folder, as a player, started from elsewhere --------------------------------
read_only_folder_checks()
{
    check_runs_from_its_folder_checks
    printf '%s\n' \
        "read-only folder: F12 saves into the player's Pictures folder" \
        "read-only folder: Ctrl+F12 saves there too" \
        "read-only folder: the log says where the captures go instead" \
        "read-only folder: Exit Game ends with status 0"
}

# The unpacked folder where the player cannot write (Program Files, a read-only share), the exe
# started from another folder (a shortcut without "Start in"): the game runs from its own folder
# and draws its picture, and F12 and Ctrl+F12 save into the player's Pictures folder.
read_only_folder()
{
    readonly_folder=$work/read-only/Zephlit
    mkdir -p "$work/read-only" "$work/elsewhere"
    cp -r "$folder" "$readonly_folder"
    chmod -R a-w "$work/read-only"
    if wait "$player_prefix"; then
        player_prefix=
        (cd "$work/elsewhere" && exec "${as_player[@]}" wine "$readonly_folder/zephlit.exe") >"$work/log" 2>&1 &
        game_pid=$!
        if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
            check_runs_from_its_folder ".*elsewhere: the game runs from .*read-only.Zephlit"
            capture_from_the_menu '.*Pictures.Zephlit.screenshot000.png' '.*Pictures.Zephlit.screenrec000.gif'
            pictures=$player_home/Pictures/Zephlit
            check "read-only folder: F12 saves into the player's Pictures folder" "PNG 800x450" \
                "$(identify -format '%m %wx%h' "$pictures/screenshot000.png" 2>&1)"
            check "read-only folder: Ctrl+F12 saves there too" "GIF 800x450" \
                "$(identify -format '%m %Wx%H\n' "$pictures/screenrec000.gif" 2>&1 | sort -u | tr '\n' ' ' | sed 's/ $//')"
            check "read-only folder: the log says where the captures go instead" "2" \
                "$(grep -c 'Capture folder cannot be written (Permission denied): saving in .*Pictures.Zephlit instead' "$work/log")"
            click_at 690 390
            wait_exit "$EXIT_SECONDS"
            check "read-only folder: Exit Game ends with status 0" "0" "$status"
        else
            fail "no menu for the player in a read-only folder"
        fi
    else
        cat "$work/wineboot-player.log" >&2
        fail "cannot create the player's wine prefix"
    fi
}

# --- The session ending while recording ---------------------------------------------------
session_end_checks()
{
    printf '%s\n' \
        "the session's end ends the game" \
        "the session's end finishes the recording: the log's images are all in the GIF"
}

# A logoff or shutdown reaches the game as WM_ENDSESSION, which wineboot --end-session sends to
# every window; the game finishes its recording before it answers. Windows (and wine) may end
# the process as soon as it has answered, before the loop logs the request.
session_end()
{
    mkdir -p "$work/session-end"
    ln -s "$assets" "$work/session-end/Assets"
    start_game "$work/session-end"
    if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
        focus_game
        menu_drawn
        press_key ctrl+F12
        wait_log 'Start animated GIF recording: screenrec000.gif'
        sleep 1.5
        # wine ends the game with SIGKILL once it has answered: bash's notice of the job killed
        # goes with wineboot's output, where it does not read as a failure.
        {
            wineboot --end-session
            wait_exit "$EXIT_SECONDS"
        } >"$work/end-session.log" 2>&1
        check "the session's end ends the game" "ended" "$([ "$status" = running ] && echo running || echo ended)"
        gif=$work/session-end/screenrec000.gif
        finished=$(sed -n 's/.*Finish animated GIF recording: \[screenrec000.gif\] [0-9]* frames ([0-9.]* s) in \([0-9]*\) images.*/\1/p' "$work/log")
        check "the session's end finishes the recording: the log's images are all in the GIF" "${finished:-none} images" \
            "$(identify -format '%T\n' "$gif" 2>/dev/null | wc -l) images"
    else
        fail "no menu for the session's end"
    fi
}

# --- Ctrl+C and Ctrl+Break while recording -------------------------------------------------
# Each ends the game the way ESC on the pause screen does, its recording finished, status 0, the
# log naming the signal it stands for; the helper hands the game the event as a console would
# (tests/windows/console_event.c). wine's C runtime passes Ctrl+C alone on to a signal handler: a
# Ctrl+Break the game does not take itself ends it at once, with no line and the GIF unfinished.
CONSOLE_EVENTS=(
    # helper's word  key         signal
    "c               Ctrl+C      SIGINT"
    "break           Ctrl+Break  SIGBREAK"
    # The console the game writes its log to, closed.
    "close           CTRL_CLOSE_EVENT  CTRL_CLOSE_EVENT"
)

# The game started by the helper, which hands it the event WORD names once told to, from FOLDER
# (made, with Assets/ linked in), and recording once its menu is there; false when no menu comes.
recording_through_console_event() # WORD FOLDER
{
    mkdir -p "$2"
    ln -s "$assets" "$2/Assets"
    (cd "$2" && exec wine "$work/console_event.exe" "$1" "$exe") >"$work/log" 2>&1 &
    game_pid=$!
    window=$(wait_title "Zephlit Main Menu" "$START_SECONDS") || return 1
    focus_game
    menu_drawn
    press_key ctrl+F12
    wait_log 'Start animated GIF recording: screenrec000.gif'
}

ended_by_console_event_checks()
{
    printf '%s\n' \
        "$key ends the game with status 0" \
        "$key: the log says why the game ends" \
        "$key finishes the recording: the log's images are all in the GIF"
}

# One row of the table: the event `word`, `key` and `signal` name.
ended_by_console_event()
{
    helper console_event "console event helper" || return
    if recording_through_console_event "$word" "$work/ctrl-$word"; then
        sleep 1
        touch "$work/ctrl-$word/send-event"
        wait_exit "$EXIT_SECONDS"
        check "$key ends the game with status 0" "0" "$status"
        grep -q "INFO: SYSTEM: $signal received: the game ends" "$work/log" &&
            pass "$key: the log says why the game ends" || fail "$key: no line naming $signal"
        finished=$(sed -n 's/.*Finish animated GIF recording: \[screenrec000.gif\] [0-9]* frames ([0-9.]* s) in \([0-9]*\) images.*/\1/p' "$work/log")
        check "$key finishes the recording: the log's images are all in the GIF" "${finished:-none} images" \
            "$(identify -format '%T\n' "$work/ctrl-$word/screenrec000.gif" 2>/dev/null | wc -l) images"
    else
        fail "no menu for $key"
    fi
}

ignored_ctrl_c_checks()
{
    printf '%s\n' \
        "an ignored Ctrl+C leaves the game running: it stops its recording on Ctrl+F12" \
        "Exit Game after the ignored Ctrl+C ends with status 0"
}

# A Ctrl+C the game was started with ignored stays ignored: Windows hands that to a child, and
# the game's handlers never see the event. Once the event's thread is over, the game still
# runs: it stops its recording on Ctrl+F12, and Exit Game ends it.
ignored_ctrl_c()
{
    helper console_event "console event helper" || return
    if recording_through_console_event c-ignored "$work/ctrl-c-ignored"; then
        touch "$work/ctrl-c-ignored/send-event"
        for _ in $(seq $((EXIT_SECONDS * 20))); do
            [ -e "$work/ctrl-c-ignored/event-handed" ] && break
            sleep 0.05
        done
        press_key ctrl+F12
        wait_log 'Finish animated GIF recording: \[screenrec000.gif\]'
        check "an ignored Ctrl+C leaves the game running: it stops its recording on Ctrl+F12" \
            "running, recording finished, no end request" \
            "$(kill -0 "$game_pid" 2>/dev/null && echo running || echo ended), $(grep -q 'Finish animated GIF recording' "$work/log" && echo recording finished || echo still recording), $(grep -o 'SYSTEM: [A-Z_]* received' "$work/log" || echo no end request)"
        click_at 690 390
        wait_exit "$EXIT_SECONDS"
        check "Exit Game after the ignored Ctrl+C ends with status 0" "0" "$status"
    else
        fail "no menu for the ignored Ctrl+C"
    fi
}

# --- Capture names other files hold --------------------------------------------------------
capture_names_checks()
{
    printf '%s\n' \
        "capture names: an earlier screenrec000.gif stays as it was" \
        "capture names: Ctrl+F12 records into screenrec001.gif" \
        "capture names: screenshot000.png was taken while F12's picture was encoded" \
        "capture names: the file that took the name stays as it was" \
        "capture names: the picture takes the next number" \
        "capture names: the log names screenshot001.png" \
        "capture names: no part file is left" \
        "capture names: ESC on the pause screen ends the game with status 0"
}

# The folder holds an earlier recording: Ctrl+F12 records into the next number and leaves it as it
# was. In play, a file named screenshot000.png appears while F12's picture is encoded (something
# else writes it the moment the picture's part file is made): it stays as it was, the picture
# takes the next number, and no part file is left.
capture_names()
{
    names=$work/capture-names
    mkdir -p "$names"
    ln -s "$assets" "$names/Assets"
    earlier="an earlier recording"
    written="written meanwhile by something else"
    printf '%s' "$earlier" >"$names/screenrec000.gif"
    # A file's first bytes, as text: what a check shows of a file replaced by a picture.
    printable() { head -c 40 "$1" 2>&1 | tr -c '[:print:]' '.'; }
    start_game "$names"
    if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
        focus_game
        point_at 300 300
        press_key ctrl+F12
        wait_log 'Start animated GIF recording'
        press_key ctrl+F12
        wait_log 'Finish animated GIF recording'
        check "capture names: an earlier screenrec000.gif stays as it was" "$earlier" "$(printable "$names/screenrec000.gif")"
        check "capture names: Ctrl+F12 records into screenrec001.gif" "GIF 800x450" \
            "$(identify -format '%m %Wx%H\n' "$names/screenrec001.gif" 2>&1 | sort -u | tr '\n' ' ' | sed 's/ $//')"
        click_at 690 270
        settled Zephlit "$xwin" title "$window" >/dev/null
        # The other file is written with noclobber: should the picture have its name first, nothing
        # is replaced and the check says so.
        (inotifywait -e create --include 'screenshot000\.png\.part$' "$names" >/dev/null 2>"$work/inotify.log" &&
            (set -C && printf '%s' "$written" >"$names/screenshot000.png") 2>/dev/null && touch "$work/name-taken") &
        watcher=$!
        for _ in $(seq 200); do grep -q 'Watches established' "$work/inotify.log" && break; sleep 0.05; done
        press_key F12
        wait_log 'screenshot00[01].png\] Screenshot taken\|Screenshot could not be saved\|picture is kept'
        kill "$watcher" 2>/dev/null
        wait "$watcher" 2>/dev/null
        check "capture names: screenshot000.png was taken while F12's picture was encoded" "taken" \
            "$([ -e "$work/name-taken" ] && echo taken || echo "not taken: the picture had its name first")"
        check "capture names: the file that took the name stays as it was" "$written" "$(printable "$names/screenshot000.png")"
        check "capture names: the picture takes the next number" "PNG 1200x900" \
            "$(identify -format '%m %wx%h' "$names/screenshot001.png" 2>&1)"
        grep -q 'INFO: SYSTEM: \[screenshot001.png\] Screenshot taken successfully' "$work/log" &&
            pass "capture names: the log names screenshot001.png" ||
            fail "capture names: no line for screenshot001.png: $(grep -a 'SYSTEM: \[' "$work/log" | tail -n 2)"
        check "capture names: no part file is left" "" "$(cd "$names" && ls -- *.part 2>/dev/null)"
        press_key Escape
        settled "76 63 47" pixel 425 395 >/dev/null
        press_key Escape
        wait_exit "$EXIT_SECONDS"
        check "capture names: ESC on the pause screen ends the game with status 0" "0" "$status"
    else
        fail "no menu for the capture names"
    fi
}

# --- Without the picture -------------------------------------------------------------------
without_the_picture_checks()
{
    check_menu_frame_checks
    printf '%s\n' \
        "no picture is drawn" \
        "the missing picture is named in the log" \
        "Exit Game without the picture ends with status 0"
}

without_the_picture()
{
    mkdir -p "$work/no-picture/Assets"
    start_game "$work/no-picture"
    if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
        focus_game
        point_at 300 300  # away from the buttons, which the last run left the pointer over
        after_frames
        check_menu_frame
        check "no picture is drawn" "0 0 0" "$(pixel 484 130)"
        grep -q 'WARNING: FILEIO: \[Assets/birddrawing.png\] Failed to open file' "$work/log" &&
            pass "the missing picture is named in the log" || fail "no warning about the missing picture"
        click_at 690 390
        wait_exit "$EXIT_SECONDS"
        check "Exit Game without the picture ends with status 0" "0" "$status"
    else
        fail "no menu without the picture"
    fi
}

# --- By gamepad alone ----------------------------------------------------------------------
by_gamepad_checks()
{
    walk_gamepad_checks
}

# The stand-in pad is preloaded into every process of a fresh wine session, so that wine's gamepad
# bus starts with it.
by_gamepad()
{
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    if [ -f "$PADS" ]; then
        walk_gamepad
    else
        fail "no $PADS: run bash scripts/setup.sh --tests && bash scripts/build.sh first"
    fi
}

# --- By keyboard alone ---------------------------------------------------------------------
by_keyboard_checks()
{
    walk_keyboard_checks
}

by_keyboard()
{
    start_game
    walk_keyboard
}

# --- Fullscreen ----------------------------------------------------------------------------
fullscreen_at_1920x1080_checks()
{
    walk_fullscreen_checks 1920 1080 1
}

# On a 1920x1080 screen under openbox; the first screen's wine processes end with it.
fullscreen_at_1920x1080()
{
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    start_xvfb 1920x1080
    openbox >/dev/null 2>&1 &
    local wm=$!
    work_area_known() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q = && echo yes; }
    settled yes work_area_known >/dev/null
    mkdir -p "$work/fullscreen"
    ln -s "$assets" "$work/fullscreen/Assets"
    start_game "$work/fullscreen"
    walk_fullscreen 1920 1080 1 "$work/fullscreen"
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
}

# --- Smaller GPUs -----------------------------------------------------------------------------
on_smaller_gpus_checks()
{
    walk_splash_checks
    walk_menu_checks
    walk_play_checks
    printf '%s\n' \
        "OpenGL 2.1: the log names the path" \
        "OpenGL 2.0: a message box tells the player" \
        "OpenGL 2.0: the game ends with status 1 once it is answered" \
        "OpenGL 2.0: the log's last line says the same"
}

# wine draws through this machine's Mesa, capped here as a smaller GPU's driver caps it: on
# OpenGL 2.1 alone the game plays and its log names the path; below 2.1 (wine's opengl32 then
# makes no context) a message box tells the player what to do (its text from wine's trace of
# message boxes), and once it is answered the game ends with status 1, the log's last line saying
# the same.
on_smaller_gpus()
{
    # A wine session of its own: once the last one has ended, the X server, no client left, puts
    # the pointer back in the middle of the screen, off the buttons an earlier group's game left it
    # over (a session still ending keeps it there for the next game's menu to outline).
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120 walk_splash
    wait_log "drawing with OpenGL"
    check "OpenGL 2.1: the log names the path" "1" \
        "$(grep -c "INFO: DISPLAY: OpenGL 3.3 not offered by the driver (OpenGL 2.1 Mesa [^)]*): drawing with OpenGL 2.1" "$work/log")"
    walk_menu
    walk_play
    local text="Zephlit needs OpenGL 2.1 or later: install your graphics card's driver" box
    MESA_GL_VERSION_OVERRIDE=2.0 WINEDEBUG=trace+msgbox start_game
    if box=$(wait_title "Zephlit" "$START_SECONDS"); then
        check "OpenGL 2.0: a message box tells the player" "1" "$(grep -c "MSGBOX_OnInit L\"$text\"" "$work/log")"
        xdotool windowfocus "$box" key Return
        wait_exit "$EXIT_SECONDS"
        check "OpenGL 2.0: the game ends with status 1 once it is answered" "1" "$status"
        check "OpenGL 2.0: the log's last line says the same" "FATAL: $text" "$(tail -n1 "$work/log" | tr -d '\r')"
    else
        fail "OpenGL 2.0: no message box"
        tail -n 5 "$work/log"
    fi
}

# --- A monitor at 200 % --------------------------------------------------------------------
# Windows' display scale as wine keeps it (LogPixels 192: 200 %), on a 3840x2160 screen; the
# first screen's wine processes end with it.
screen_at_200_percent()
{
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    start_xvfb 3840x2160
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >"$work/reg.log" 2>&1 ||
        fail "cannot set LogPixels: $(cat "$work/reg.log")"
    wineserver -w
}

at_200_percent_checks()
{
    walk_hidpi_checks
}

at_200_percent()
{
    screen_at_200_percent
    mkdir -p "$work/hidpi"
    ln -s "$assets" "$work/hidpi/Assets"
    start_game "$work/hidpi"
    walk_hidpi "$work/hidpi"
}

fullscreen_at_200_percent_checks()
{
    walk_fullscreen_checks 3840 2160 2
}

# Fullscreen on such a screen, with no window manager.
fullscreen_at_200_percent()
{
    screen_at_200_percent
    mkdir -p "$work/hidpi-fullscreen"
    ln -s "$assets" "$work/hidpi-fullscreen/Assets"
    start_game "$work/hidpi-fullscreen"
    walk_fullscreen 3840 2160 2 "$work/hidpi-fullscreen"
}

only_group the_zip
only_group the_exe
only_group command_line_and_log
only_group every_scene
only_group walk_captures_and_exit_game
only_group quick_presses
only_group read_only_folder
only_group session_end
for row in "${CONSOLE_EVENTS[@]}"; do
    read -r word key signal <<<"$row"
    only_group ended_by_console_event
done
only_group ignored_ctrl_c
only_group capture_names
only_group without_the_picture
only_group by_gamepad
only_group on_smaller_gpus
only_group by_keyboard
only_group fullscreen_at_1920x1080
only_group at_200_percent
only_group fullscreen_at_200_percent

echo "screenshots in $shots"
[ -z "$only" ] || echo "checks left out by --only: $only_left_out"
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
