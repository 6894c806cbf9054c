#!/usr/bin/env bash
# The game's window on X11 carries the bird icon in every size the desktop's icons come in, pixel
# for pixel (_NET_WM_ICON, which task bars and window switchers read), and its log starts with the
# game's version. XWIN and ZEPHLIT name the two executables (defaults: build/tests/outside/xwin,
# build/zephlit).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
xwin=${XWIN:-$root/build/tests/outside/xwin}
game=${ZEPHLIT:-$root/build/zephlit}
work=$(mktemp -d)

# shellcheck source=scenes.sh
source "$root/tests/outside/scenes.sh"
trap end_walkthrough EXIT
start_xvfb

version=$(sed -n 's/^project(zephlit VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
sizes="16 24 32 48 64 128 256"
pngs=()
for size in $sizes; do pngs+=("$root/packaging/icons/zephlit-$size.png"); done

(cd "$root" && exec "$game") >"$work/log" 2>&1 &
game_pid=$!
if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
    # The icon is set right after the window is made, which its title already shows.
    icon_sizes()
    {
        xprop -len 1000000 -id "$window" -notype 32c _NET_WM_ICON 2>&1 |
            /usr/bin/python3 "$root/tests/outside/icon_sizes.py" "${pngs[@]}" >"$work/sizes"
        head -n1 "$work/sizes"
    }
    check "the window's icon holds every size" "16x16 24x24 32x32 48x48 64x64 128x128 256x256" \
        "$(settled "16x16 24x24 32x32 48x48 64x64 128x128 256x256" icon_sizes)"
    check "each of the window's icons is the desktop icon of its size" \
        "$(for size in $sizes; do printf '%sx%s same ' "$size" "$size"; done | sed 's/ $//')" \
        "$(tail -n +2 "$work/sizes" | tr '\n' ' ' | sed 's/ $//')"
    check "the log's first line names the game's version" "INFO: ZEPHLIT: zephlit $version" "$(head -n1 "$work/log")"
    kill -TERM "$game_pid"
    wait_exit "$EXIT_SECONDS"
    check "the game ends with status 0" "0" "$status"
else
    fail "no game window"
    cat "$work/log"
fi
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
