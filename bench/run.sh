#!/usr/bin/env bash
# Benchmarks the game and prints one table, a group of rows per platform or situation, each
# group ending with its goals line. The browser and wine groups build their programs first; a
# group whose tools or build are missing prints a line saying so.
#   bash bench/run.sh [RUNS]      RUNS runs of each program per group, alternating (default 5)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_help "$@"
runs=${1:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] && [ $# -le 1 ] ||
    usage_error "unknown argument '${2:-$1}' (usage: bash bench/run.sh [RUNS], RUNS a whole number of runs, at least 1)"
# The benchmark needs the test tools: a virtual X server, XTEST for real key presses, valgrind.
bash "$root/scripts/setup.sh" --tests >/dev/null
bash "$root/scripts/build.sh" >/dev/null
cd "$root"
work=$(mktemp -d)
source "$root/bench/xserver.sh"
bench=build/bench/zephlit_bench

skipped() # group, why
{
    printf '%-9s skipped: %s\n' "$1" "$2"
}

# The game as shipped (its own objects, ending its frames through ShowFrameAndTakeInput) against the
# same-frame loop and the one-text floor, in every scene.
desktop_rows()
{
    "$bench" desktop "$runs" build/bench/bench_game build/bench/bench_same build/bench/bench_bare
}

# The same comparison in instructions counted by callgrind, which the machine's load does not move.
instruction_rows()
{
    if ! command -v valgrind >/dev/null; then
        skipped instr. "valgrind is not installed"
        return
    fi
    "$bench" instructions build/bench/bench_game build/bench/bench_same
}

# The menu and the play scene while Ctrl+F12 records, against the same scenes not recording.
recording_rows()
{
    "$bench" recording "$runs" build/bench/bench_game
}

# The menu and the play scene with ten F12 presses each (real key presses through the X server),
# against the same scenes without.
screenshot_rows()
{
    "$bench" screenshots "$runs" build/bench/bench_game
}

# The web build in headless Chromium against a bare raylib web loop drawing the same, each page
# built into build-web/ (the bare loop's in build-web/bench/).
browser_rows()
{
    if [ ! -f scripts/web.sh ]; then
        skipped browser "this tree has no browser build (scripts/web.sh)"
        return
    fi
    if ! bash scripts/web.sh --build-only --bench >"$work/web-build.log" 2>&1; then
        tail -n 20 "$work/web-build.log" >&2
        skipped browser "the browser build failed (bash scripts/web.sh --build-only --bench)"
        return
    fi
    bash scripts/install-packages.sh bench chromium python3 >&2
    # browser.py measures; the rows, figures and goals are zephlit_bench's, as for every group. It
    # drives the browsers with the tests' support and builds its pages as their checks do.
    local python_path=tests/support/web:tests/web
    PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$python_path /usr/bin/python3 bench/browser.py build-web "$runs" | "$bench" browser ||
        skipped browser "the browser rows could not be measured (see above)"
    # WebKit, and the game's speed where animation frames come at 30 or 144 a second.
    bash scripts/install-packages.sh bench webkit2gtk-driver xvfb python3-pil >&2
    PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$python_path /usr/bin/python3 bench/browser.py build-web "$runs" engines | "$bench" browser-engines ||
        skipped engines "the WebKit and speed rows could not be measured (see above)"
    # The capture keys in the same page: F12 and Ctrl+F12 against none.
    PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$python_path /usr/bin/python3 bench/browser.py build-web "$runs" captures | "$bench" browser-captures ||
        skipped "web capt." "the browser's capture rows could not be measured (see above)"
}

# The game built for Windows under wine, against the same-frame loop and the floor built for
# Windows, in the same virtual X server. The three programs are built into build-windows/bench/
# beside zephlit.exe (bash scripts/windows.sh, which reuses what an earlier run built), from the
# same objects.
wine_rows()
{
    if [ ! -f scripts/windows.sh ]; then
        skipped wine "this tree has no Windows build (scripts/windows.sh)"
        return
    fi
    if ! bash scripts/windows.sh >"$work/windows-build.log" 2>&1; then
        tail -n 20 "$work/windows-build.log" >&2
        skipped wine "the Windows build failed (bash scripts/windows.sh)"
        return
    fi
    bash scripts/install-packages.sh bench wine wine64 >&2
    cmake -S . -B build-windows -DZEPHLIT_WINDOWS_BENCH=ON >/dev/null
    cmake --build build-windows -j"${ZEPHLIT_BUILD_JOBS:-4}" --target bench_game bench_same bench_bare >/dev/null
    # A wine prefix of our own, made before the first timed run, and one wine server for all runs.
    export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    env -u DISPLAY wineboot --init >"$work/wineboot.log" 2>&1 && wineserver -w
    wineserver -p
    "$bench" PREFIX=wine wine "$runs" build-windows/bench/bench_game.exe build-windows/bench/bench_same.exe \
        build-windows/bench/bench_bare.exe || true
    # F12 pressed through Windows' own input queue.
    "$bench" PREFIX=wine screenshots "$runs" build-windows/bench/bench_game.exe ||
        skipped "wine F12" "a run failed (see the messages above)"
    wineserver -k
}

# The desktop rows once more in screens of their own: 3840x2160 at 200 % (Xft.dpi 192), where the
# game shows its frames doubled, and 1366x768, where play is shrunk to fit; the same-frame loop
# and the floor draw unscaled there, so the game's cpu x is what its scaled presentation costs.
# The arm64 game, same-frame loop and floor (bench/arm64.sh) under qemu-aarch64-static on
# Debian 11's arm64 libraries and Mesa's llvmpipe for arm64: emulated, on this machine's x86-64,
# so its figures say what emulation costs, not how an ARM machine plays.
arm64_rows()
{
    local built programs libs
    bash scripts/install-packages.sh bench qemu-user-static >&2
    if ! built=$(bash bench/arm64.sh 2>"$work/arm64-build.log"); then
        tail -n 20 "$work/arm64-build.log" >&2
        skipped "arm64 emu" "the arm64 build failed (bash bench/arm64.sh)"
        return
    fi
    { read -r programs; read -r libs; } <<<"$built"
    # One word for PREFIX, whatever the folders' names.
    printf '#!/bin/sh\nexec /usr/bin/qemu-aarch64-static -L %q "$@"\n' "$libs" >"$work/qemu-arm64"
    chmod 755 "$work/qemu-arm64"
    "$bench" PREFIX="$work/qemu-arm64" "arm64 emu" "$runs" "$programs/bench_game" "$programs/bench_same" \
        "$programs/bench_bare" || skipped "arm64 emu" "a run failed (see the messages above)"
}

scaled_rows()
{
    local group geometry dpi display_file server
    bash scripts/install-packages.sh bench x11-xserver-utils >&2
    for group in "scale 2" "1366x768"; do
        geometry=3840x2160 dpi=192
        [ "$group" = 1366x768 ] && geometry=1366x768 dpi=96
        display_file=$work/display-${geometry}
        Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
        server=$!
        for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
        echo "Xft.dpi: $dpi" | DISPLAY=":$(head -n1 "$display_file")" xrdb -nocpp -merge
        DISPLAY=":$(head -n1 "$display_file")" "$bench" "$group" "$runs" build/bench/bench_game build/bench/bench_same \
            build/bench/bench_bare || skipped "$group" "a run failed (see the messages above)"
        kill "$server"
        wait "$server" 2>/dev/null
    done
}

# The desktop rows once more with the driver capped as smaller GPUs' drivers cap it (OpenGL 3.1 as
# a Raspberry Pi 4's, 2.1 as a Pi 3's or an older laptop's): the game, the same-frame loop and the
# floor all drawing through OpenGL 2.1 there, as on the desktop rows' full driver.
opengl_rows()
{
    local version glsl
    for version in 3.1 2.1; do
        glsl=140
        [ "$version" = 2.1 ] && glsl=120
        MESA_GL_VERSION_OVERRIDE=$version MESA_GLSL_VERSION_OVERRIDE=$glsl "$bench" "opengl $version" "$runs" \
            build/bench/bench_game build/bench/bench_same build/bench/bench_bare ||
            skipped "opengl $version" "a run failed (see the messages above)"
    done
}

# The desktop rows once more on Wayland, natively: a headless sway (tests/wayland/sway.sh) with a
# 1920x1080 output at scale 1 and a 3840x2160 one at scale 2, where the game's frames show doubled
# by the output's scale and the same-frame loop's and the floor's too; beside the X11 rows above.
wayland_rows()
{
    bash scripts/install-packages.sh bench sway >&2
    # shellcheck source=../tests/wayland/sway.sh
    source tests/wayland/sway.sh
    local scale geometry folder=$work/sway
    mkdir -p "$folder"
    chmod 755 "$work" "$folder"
    for scale in 1 2; do
        geometry="1920 1080"
        [ "$scale" = 2 ] && geometry="3840 2160"
        # shellcheck disable=SC2086 # two numbers
        if ! start_sway "$folder" $geometry "$scale"; then
            skipped "wayland $scale" "sway did not start"
            continue
        fi
        env -u DISPLAY XDG_SESSION_TYPE=wayland "$bench" "wayland $scale" "$runs" build/bench/bench_game \
            build/bench/bench_same build/bench/bench_bare || skipped "wayland $scale" "a run failed (see the messages above)"
        kill "$sway_pid"
        wait "$sway_pid" 2>/dev/null
        unset WAYLAND_DISPLAY SWAYSOCK XDG_RUNTIME_DIR
    done
}

# The frame schedule: a minute of each scene of the game against the same-frame loop paced by
# raylib's spinning wait and by a plain sleep, on X11, then on Wayland (a headless sway at scale 1),
# under wine where its build is at hand (the wine group's) and for arm64 under qemu. One run of
# each program per platform unless ZEPHLIT_BENCH_PACING_RUNS says more: each run takes three minutes.
pacing_rows()
{
    local pacing_runs=${ZEPHLIT_BENCH_PACING_RUNS:-1}
    "$bench" pacing-header
    # The frames timed as the X server receives them, by bench/presented.cpp (libxdamage-dev).
    local presented=build/bench/bench_presented
    if [ ! -x "$presented" ]; then
        bash scripts/install-packages.sh bench libxdamage-dev >&2
        cmake -S . -B build >/dev/null
        cmake --build build --target bench_presented >/dev/null
    fi
    "$bench" pacing "pacing x11" "$pacing_runs" build/bench/bench_game build/bench/bench_same "$presented" ||
        skipped "pacing x11" "a run failed (see the messages above)"
    if bash scripts/install-packages.sh bench sway >&2; then
        # shellcheck source=../tests/wayland/sway.sh
        source tests/wayland/sway.sh
        local folder=$work/sway-pacing
        mkdir -p "$folder"
        chmod 755 "$work" "$folder"
        if start_sway "$folder" 1920 1080 1; then
            env -u DISPLAY XDG_SESSION_TYPE=wayland "$bench" pacing "pacing way." "$pacing_runs" \
                build/bench/bench_game build/bench/bench_same || skipped "pacing way." "a run failed (see above)"
            kill "$sway_pid"
            wait "$sway_pid" 2>/dev/null
            unset WAYLAND_DISPLAY SWAYSOCK XDG_RUNTIME_DIR
        else
            skipped "pacing way." "sway did not start"
        fi
    fi
    if [ -f build-windows/bench/bench_game.exe ] && command -v wine >/dev/null; then
        export WINEPREFIX=$work/wine-prefix-pacing WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        env -u DISPLAY wineboot --init >"$work/wineboot-pacing.log" 2>&1 && wineserver -w
        wineserver -p
        "$bench" PREFIX=wine pacing "pacing wine" "$pacing_runs" build-windows/bench/bench_game.exe \
            build-windows/bench/bench_same.exe "$presented" || skipped "pacing wine" "a run failed (see above)"
        wineserver -k
    else
        skipped "pacing wine" "no Windows benchmark build (the wine group makes it)"
    fi
    # The arm64 programs under qemu, as the arm64 group runs them: emulated.
    local built programs libs
    if bash scripts/install-packages.sh bench qemu-user-static >&2 && built=$(bash bench/arm64.sh 2>"$work/arm64-pacing.log"); then
        { read -r programs; read -r libs; } <<<"$built"
        printf '#!/bin/sh\nexec /usr/bin/qemu-aarch64-static -L %q "$@"\n' "$libs" >"$work/qemu-arm64-pacing"
        chmod 755 "$work/qemu-arm64-pacing"
        "$bench" PREFIX="$work/qemu-arm64-pacing" pacing "pacing arm64" "$pacing_runs" "$programs/bench_game" \
            "$programs/bench_same" "$presented" || skipped "pacing arm64" "a run failed (see above)"
    else
        skipped "pacing arm64" "the arm64 build failed (bash bench/arm64.sh)"
    fi
}

echo "$runs runs of each program per group, alternating; target frame period 16.667 ms. cpu x: CPU per"
echo "frame against the group's reference (desktop and wine: the same-frame loop; recording: the same"
echo "scene not recording; browser: the bare loop), median over the runs and its spread"
echo
"$bench" header
# A group that fails (a program that ends badly or hangs) says so, and the table goes on.
# ZEPHLIT_BENCH_GROUPS="desktop wayland" measures those groups alone.
for group in ${ZEPHLIT_BENCH_GROUPS:-desktop instruction recording screenshot browser wine arm64 scaled opengl wayland pacing}; do
    group=${group}_rows
    "$group" || skipped "${group%_rows}" "a run failed (see the messages above)"
done
