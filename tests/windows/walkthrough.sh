#!/usr/bin/env bash
# Plays the Windows build as a player would: the zip unpacked into a scratch folder, zephlit.exe
# started from that folder under wine, in an X server of its own, driven only by real X input
# through xdotool and watched only from outside (the window through the X server, the exit
# status, raylib's log). First the zip's contents and the exe's imports and resources, then the
# Linux walk-through's checks of every scene and the capture keys (tests/outside/scenes.sh), then
# the menu without its picture, then the game on a 3840x2160 screen at 200 %.
#
#   walkthrough.sh [SCREENSHOT_DIR]     (default build-windows/screenshots)
#
# ZEPHLIT_ZIP names the zip (default build-windows/zephlit-windows.zip), XWIN the X inspection
# tool (default build/tests/outside/xwin, from the Linux build with the tests). Installs wine, Xvfb,
# xdotool, xprop, ImageMagick and the MinGW-w64 binutils when missing. The wine prefix lives in a scratch folder for
# this run only and goes with it.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shots=${1:-$root/build-windows/screenshots}
zip=${ZEPHLIT_ZIP:-$root/build-windows/zephlit-windows.zip}
xwin=${XWIN:-$root/build/tests/outside/xwin}
host=x86_64-w64-mingw32

# The system DLLs a bare Windows has; anything else would have to ship beside the exe.
SYSTEM_DLLS="advapi32 comdlg32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 opengl32 setupapi shell32 shlwapi user32 version winmm"
TEST_PACKAGES=(wine wine64 xvfb libgl1-mesa-dri xdotool x11-utils imagemagick unzip binutils-mingw-w64-x86-64)

# wine is slower than the native game: a start takes a few seconds and CloseWindow about two.
START_SECONDS=30
EXIT_SECONDS=10
HOLD=0.08
# Its frames also come late more often on a busy machine, which stretches the splash's 120 frames.
SPLASH_MAX=4

die() { printf 'walkthrough: error: %s\n' "$*" >&2; exit 1; }


bash "$root/scripts/install-packages.sh" walkthrough "${TEST_PACKAGES[@]}" || die "cannot install the test tools"
[ -f "$zip" ] || die "no $zip: run bash scripts/windows.sh first"
[ -x "$xwin" ] || die "no $xwin: run bash scripts/setup.sh --tests && bash scripts/build.sh first"
mkdir -p "$shots"
work=$(mktemp -d)

# shellcheck source=../outside/scenes.sh
source "$root/tests/outside/scenes.sh"

# wine: quiet, a prefix of its own, and no offer to install Mono or Gecko (the game needs neither).
export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=
cleanup()
{
    # Ends every process of this run's prefix, the game included, and waits for wineserver.
    [ -d "$WINEPREFIX" ] && { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; }
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The prefix is made once, before the X server exists, so wine shows no window while it sets up.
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

# --- The zip -------------------------------------------------------------------------------
check "the zip holds the game's folder" \
    "Zephlit/ Zephlit/Assets/ Zephlit/Assets/birddrawing.png Zephlit/README.txt Zephlit/zephlit.exe" \
    "$(unzip -Z1 "$zip" | sort | tr '\n' ' ' | sed 's/ $//')"
check "the picture in the zip is the project's" "$(cksum <"$root/Assets/birddrawing.png")" \
    "$(cksum <"$folder/Assets/birddrawing.png")"
grep -q 'zephlit.exe' "$folder/README.txt" && pass "README.txt says how to start the game" ||
    fail "README.txt does not name zephlit.exe"

# --- The exe -------------------------------------------------------------------------------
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
# GLFW gives its windows the icon group named GLFW_ICON: the three sizes of the desktop icon.
check "the exe carries the icon GLFW gives its window, in three sizes" "Has 3 elements" \
    "$(grep -A2 '^"GLFW_ICON" 14 ' <<<"$resources" | grep -o 'Has [0-9]* elements')"
grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$resources" && pass "the exe's version information says $version" ||
    fail "no FileVersion $version in the exe"
grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$resources" &&
    pass "the exe's manifest declares it DPI-aware per monitor (v2)" || fail "no PerMonitorV2 DPI awareness in the exe's manifest"

# --- Every scene, as on Linux --------------------------------------------------------------
walk_splash
# wine hands the window's icon to X as _NET_WM_ICON; the sky blue of the bird's disc (ARGB
# 0xff78bef0) is in no default icon.
check "the window shows the bird icon" "yes" \
    "$(xprop -id "$window" -notype 32c _NET_WM_ICON | grep -q '\b4286103280\b' && echo yes || echo no)"
walk_menu
walk_scoreboard
walk_play
walk_captures_and_exit_game

# --- The session ending while recording ---------------------------------------------------
# A logoff or shutdown reaches the game as WM_ENDSESSION, which wineboot --end-session sends to
# every window; the game finishes its recording before it answers. Windows (and wine) may end
# the process as soon as it has answered, before the loop logs the request.
mkdir -p "$work/session-end"
ln -s "$assets" "$work/session-end/Assets"
start_game "$work/session-end"
if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
    focus_game
    sleep 0.2
    press_key ctrl+F12
    sleep 1.5
    wineboot --end-session >"$work/end-session.log" 2>&1
    wait_exit "$EXIT_SECONDS"
    check "the session's end ends the game" "ended" "$([ "$status" = running ] && echo running || echo ended)"
    gif=$work/session-end/screenrec000.gif
    finished=$(sed -n 's/.*Finish animated GIF recording: \[screenrec000.gif\] [0-9]* frames ([0-9.]* s) in \([0-9]*\) images.*/\1/p' "$work/log")
    check "the session's end finishes the recording: the log's images are all in the GIF" "${finished:-none} images" \
        "$(identify -format '%T\n' "$gif" 2>/dev/null | wc -l) images"
else
    fail "no menu for the session's end"
fi

# --- Without the picture -------------------------------------------------------------------
mkdir -p "$work/no-picture/Assets"
start_game "$work/no-picture"
if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
    focus_game
    point_at 300 300  # away from the buttons, which the last run left the pointer over
    sleep 0.3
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

# --- A monitor at 200 % --------------------------------------------------------------------
# Windows' display scale as wine keeps it (LogPixels 192: 200 %), on a 3840x2160 screen; the
# first screen's wine processes end with it.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
start_xvfb 3840x2160
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >"$work/reg.log" 2>&1 ||
    fail "cannot set LogPixels: $(cat "$work/reg.log")"
wineserver -w
mkdir -p "$work/hidpi"
ln -s "$assets" "$work/hidpi/Assets"
start_game "$work/hidpi"
walk_hidpi "$work/hidpi"

echo "screenshots in $shots"
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
