#!/usr/bin/env bash
# Installs the game into a temporary prefix and builds its Debian package, checks both trees,
# validates the desktop entry, and starts each installed game the way the desktop entry says
# (from its Path, by its Exec) to see the menu with its picture. Installs nothing on the machine.
#
#   install_test.sh BUILD_DIR XWIN
set -uo pipefail
build=$1
xwin=$2
work=$(mktemp -d)
failures=0
pass() { printf 'ok    %s\n' "$*"; }
fail() { printf 'FAIL  %s\n' "$*"; failures=$((failures + 1)); }

display_file=$work/display
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$display_file")"

desktop_key() { sed -n "s/^$1=//p" "$2"; }

# Starts the game the way a desktop starts it from ENTRY, with the data folder found under ROOT
# (the filesystem root, or the folder a package was unpacked into), and looks at its menu.
start_as_desktop_entry()
{
    local entry=$1 root=$2 label=$3
    local exec path
    exec=$(desktop_key Exec "$entry")
    path=$(desktop_key Path "$entry")
    [ -x "$root$exec" ] && pass "$label: Exec names the installed game" || fail "$label: Exec=$exec not found under $root"
    [ -f "$root$path/Assets/birddrawing.png" ] && pass "$label: Path holds Assets/" || fail "$label: Path=$path has no Assets/"
    (cd "$root$path" && exec "$root$exec") >"$work/log" 2>&1 &
    local game=$!
    local window
    if window=$("$xwin" find "Zephlit Main Menu" 10); then
        sleep 0.3
        local p
        p=$("$xwin" pixel "$window" 484 130)
        [ "$p" == "250 196 40" ] && pass "$label: the menu shows the picture" || fail "$label: picture pixel is '$p'"
        xdotool mousemove --window "$window" 690 390
        sleep 0.06; xdotool mousedown 1; sleep 0.06; xdotool mouseup 1
    else
        fail "$label: no menu window"
    fi
    for _ in $(seq 60); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
    kill "$game" 2>/dev/null
    wait "$game"
    local status=$?
    [ "$status" -eq 0 ] && pass "$label: Exit Game ends it with status 0" || fail "$label: exit status $status"
}

# --- cmake --install into a prefix, with DESTDIR -------------------------------------------
prefix=/opt/zephlit-test
DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
stage=$work/stage
for f in bin/zephlit share/zephlit/Assets/birddrawing.png share/applications/zephlit.desktop \
         share/icons/hicolor/64x64/apps/zephlit.png share/icons/hicolor/128x128/apps/zephlit.png \
         share/icons/hicolor/256x256/apps/zephlit.png; do
    [ -e "$stage$prefix/$f" ] && pass "installed $f" || fail "missing $f"
done
entry=$stage$prefix/share/applications/zephlit.desktop
if desktop-file-validate "$entry"; then pass "desktop entry is valid"; else fail "desktop-file-validate"; fi
[ "$(desktop_key Exec "$entry")" == "$prefix/bin/zephlit" ] && pass "Exec is $prefix/bin/zephlit" || fail "Exec=$(desktop_key Exec "$entry")"
[ "$(desktop_key Path "$entry")" == "$prefix/share/zephlit" ] && pass "Path is $prefix/share/zephlit" || fail "Path=$(desktop_key Path "$entry")"
start_as_desktop_entry "$entry" "$stage" "installed tree"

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
    for d in libc6 libx11-6 libxrandr2 libxinerama1 libxcursor1 libxi6 libgl1; do
        grep -q "\b$d\b" <<<"$depends" && pass "depends on $d" || fail "no dependency on $d"
    done
    dpkg-deb -x "$deb" "$work/unpacked"
    entry=$work/unpacked/usr/share/applications/zephlit.desktop
    desktop-file-validate "$entry" && pass "packaged desktop entry is valid" || fail "packaged desktop entry"
    [ "$(desktop_key Path "$entry")" == "/usr/share/zephlit" ] && pass "packaged Path is /usr/share/zephlit" || fail "packaged Path"
    start_as_desktop_entry "$entry" "$work/unpacked" "unpacked package"
else
    fail "no .deb built"
fi

if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
