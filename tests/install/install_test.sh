#!/usr/bin/env bash
# Installs the game into a temporary prefix and builds its Debian package, checks both trees,
# validates the desktop entry, and starts each installed game the way the desktop entry says
# (from its Path, by its Exec) as a player who is not root, to see the menu with its picture and
# to find F12's screenshot and Ctrl+F12's recording in that player's pictures folder. Installs
# nothing on the machine but, when run as root, a temporary player account.
#
#   install_test.sh BUILD_DIR XWIN
set -uo pipefail
build=$1
xwin=$2
work=$(mktemp -d)
# Its checks, waits and X server are the walk-through's.
# shellcheck source=../outside/scenes.sh
source "$(dirname "${BASH_SOURCE[0]}")/../outside/scenes.sh"
trap end_walkthrough EXIT
start_xvfb 1920x1440

desktop_key() { sed -n "s/^$1=//p" "$2"; }

# The player: a temporary account when run as root, the caller otherwise; a home of its own.
chmod 755 "$work"
home=$work/home
mkdir -p "$home"
player=""
if [ "$(id -u)" -eq 0 ]; then
    player=zephlit-player-$$
    useradd --no-create-home --home-dir "$home" --shell /bin/sh "$player"
    chown "$player" "$home"
    trap 'end_walkthrough; userdel "$player" 2>/dev/null' EXIT
fi
as_player()
{
    if [ -n "$player" ]; then
        runuser -u "$player" -- env HOME="$home" DISPLAY="$DISPLAY" "$@"
    else
        env HOME="$home" "$@"
    fi
}
# Starts the game the way a desktop starts it from ENTRY, with the data folder found under ROOT
# (the filesystem root, or the folder a package was unpacked into), and looks at its menu.
start_as_desktop_entry()
{
    local entry=$1 root=$2 label=$3 pictures=$4
    local exec path
    exec=$(desktop_key Exec "$entry")
    path=$(desktop_key Path "$entry")
    [ -x "$root$exec" ] && pass "$label: Exec names the installed game" || fail "$label: Exec=$exec not found under $root"
    [ -f "$root$path/Assets/birddrawing.png" ] && pass "$label: Path holds Assets/" || fail "$label: Path=$path has no Assets/"
    as_player sh -c 'cd "$1" && exec "$2"' start "$root$path" "$root$exec" >"$work/log" 2>&1 &
    game_pid=$!
    if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
        check "$label: the menu shows the picture" "250 196 40" "$(settled "250 196 40" pixel 484 130)"
        focus_game
        press_key F12
        wait_log 'screenshot000.png\] Screenshot taken'
        press_key ctrl+F12
        wait_log 'Start animated GIF recording'
        press_key ctrl+F12
        wait_log 'Finish animated GIF recording'
        click_at 690 390
    else
        fail "$label: no menu window"
    fi
    wait_exit "$SETTLE_SECONDS"
    check "$label: Exit Game ends it with status 0" 0 "$status"
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null; wait "$game_pid"; game_pid=; fi
    local f
    for f in screenshot000.png screenrec000.gif; do
        if [ -s "$pictures/Zephlit/$f" ] && [ "$(stat -c %U "$pictures/Zephlit/$f")" == "$(as_player id -un)" ]; then
            pass "$label: $f is in the player's ${pictures#"$home"/}/Zephlit"
        else
            fail "$label: no $f in $pictures/Zephlit ($(ls "$pictures/Zephlit" 2>&1 | tr '\n' ' '))"
            grep "SYSTEM: \[" "$work/log"
        fi
    done
    ls "$root$path" | grep -q "^screen" && fail "$label: a capture was written into the data folder" || pass "$label: nothing written into the data folder"
}

# --- cmake --install into a prefix, with DESTDIR -------------------------------------------
prefix=/opt/zephlit-test
DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
stage=$work/stage
for f in bin/zephlit share/zephlit/Assets/birddrawing.png share/applications/zephlit.desktop \
         share/icons/hicolor/scalable/apps/zephlit.svg; do
    [ -e "$stage$prefix/$f" ] && pass "installed $f" || fail "missing $f"
done
# The icon theme's sizes, each icon the size its folder says.
for size in 16 32 48 64 128 256; do
    f=share/icons/hicolor/${size}x$size/apps/zephlit.png
    [ "$(identify -format '%m %wx%h' "$stage$prefix/$f" 2>&1)" == "PNG ${size}x$size" ] &&
        pass "installed $f, ${size}x$size" || fail "no ${size}x$size PNG at $f"
done
entry=$stage$prefix/share/applications/zephlit.desktop
if desktop-file-validate "$entry"; then pass "desktop entry is valid"; else fail "desktop-file-validate"; fi
[ "$(desktop_key Exec "$entry")" == "$prefix/bin/zephlit" ] && pass "Exec is $prefix/bin/zephlit" || fail "Exec=$(desktop_key Exec "$entry")"
[ "$(desktop_key Path "$entry")" == "$prefix/share/zephlit" ] && pass "Path is $prefix/share/zephlit" || fail "Path=$(desktop_key Path "$entry")"
# No user-dirs.dirs: the pictures folder is ~/Pictures.
start_as_desktop_entry "$entry" "$stage" "installed tree" "$home/Pictures"

# --- the Debian package --------------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/package/zephlit_*.deb 2>/dev/null | head -n1)
if [ -n "$deb" ]; then
    pass "built $(basename "$deb")"
    contents=$(dpkg-deb -c "$deb")
    for f in ./usr/bin/zephlit ./usr/share/zephlit/Assets/birddrawing.png ./usr/share/applications/zephlit.desktop \
             ./usr/share/icons/hicolor/128x128/apps/zephlit.png; do
        grep -q " $f\$" <<<"$contents" && pass "package holds $f" || fail "package lacks $f"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "      Depends: $depends"
    for d in libc6 libx11-6 libxrandr2 libxinerama1 libxcursor1 libxi6 libxxf86vm1 libgl1 libgif7; do
        grep -q "\b$d\b" <<<"$depends" && pass "depends on $d" || fail "no dependency on $d"
    done
    dpkg-deb -x "$deb" "$work/unpacked"
    entry=$work/unpacked/usr/share/applications/zephlit.desktop
    desktop-file-validate "$entry" && pass "packaged desktop entry is valid" || fail "packaged desktop entry"
    [ "$(desktop_key Path "$entry")" == "/usr/share/zephlit" ] && pass "packaged Path is /usr/share/zephlit" || fail "packaged Path"
    # The desktop names another pictures folder.
    as_player sh -c 'mkdir -p "$HOME/.config" && echo "XDG_PICTURES_DIR=\"\$HOME/Bilder\"" > "$HOME/.config/user-dirs.dirs"'
    start_as_desktop_entry "$entry" "$work/unpacked" "unpacked package" "$home/Bilder"
else
    fail "no .deb built"
fi

if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
