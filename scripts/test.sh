#!/usr/bin/env bash
# Builds everything when needed and runs the whole test suite. Five parts:
#   sanitized  the CTest suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#   regular    the CTest suite as shipped
#   windows    the Windows build played under wine (tests/windows/run.sh)
#   web        the browser build played in headless Chromium and Firefox ESR (tests/web/run.sh)
#   release    the release's downloads built, installed in Debian roots and played (tests/release/run.sh)
# The Windows and browser builds run beside the CTest parts; their walk-throughs, in real time,
# come after them.
#   bash scripts/test.sh [CTEST ARGS...]          e.g. -R Menu: only those CTest tests
#   ZEPHLIT_TEST_PARTS="regular web" bash scripts/test.sh
# The quick loop, for every few minutes while working, is a part of its own: the regular build's
# CTest suite without the tests labelled slow (the soak, the leak check, the walk-throughs...).
#   bash scripts/test.sh --quick [CTEST ARGS...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_help "$@"
# The rest goes to ctest: each option must be one of its own, so that a mistyped one stops here.
ctest_options=" $(ctest --help | sed 's/  = .*//' | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | tr -d ' ,' | tr '\n' ' ') "
for arg in "${@#--quick}"; do
    [[ $arg == -* ]] || continue
    [[ $ctest_options == *" ${arg%%=*} "* || $ctest_options == *" ${arg:0:2} "* ]] ||
        usage_error "unknown option '$arg', neither the test command's (--quick) nor ctest's"
done
parts=" ${ZEPHLIT_TEST_PARTS:-sanitized regular windows web release} "
if [ "${1:-}" = --quick ]; then
    parts=" quick "
    shift
fi
wants() { [[ "$parts" == *" $1 "* ]]; }

# What this machine cannot run (scripts/machine.sh), said before anything starts and counted in
# the last line: a part it cannot run at all is left out whole.
left_out=()
while IFS=$'\t' read -r what why; do
    case $what in
        release | arm64* | second*) wants release || continue ;;
        Wayland*) wants regular || wants sanitized || continue ;;
    esac
    echo "test: left out here: $what ($why)"
    left_out+=("$what ($why)")
    [ "$what" != release ] || parts=${parts/ release / }
done < <(bash "$root/scripts/machine.sh")

bash "$root/scripts/setup.sh" --tests
bash "$root/scripts/build.sh"

# The platform parts' builds run beside the CTest parts; their walk-throughs, which play in real
# time, come after them, one at a time, on an otherwise quiet machine.
logs="$root/build/platform-tests"
mkdir -p "$logs"
build_pids=()
wants windows && { bash "$root/scripts/windows.sh" >"$logs/windows-build.log" 2>&1 </dev/null & build_pids+=($!); }
wants web && { bash "$root/scripts/web.sh" --build-only >"$logs/web-build.log" 2>&1 </dev/null & build_pids+=($!); }

if wants sanitized; then
    # The same suite once more with AddressSanitizer and UndefinedBehaviorSanitizer on the game's code.
    cmake -S "$root" -B "$root/build-sanitize" -DZEPHLIT_SANITIZE=ON >/dev/null
    cmake --build "$root/build-sanitize" -j"$(nproc)"
fi

# Large enough for the play window, which grows right and down from the centred 800x450 window.
xvfb_screen=1920x1440x24
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$xvfb_screen" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
# Whatever is still running goes; what has ended already is no failure (this runs under set -e).
cleanup()
{
    kill "$xvfb_pid" 2>/dev/null || true
    for pid in "${build_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "test: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$display_file" ] || { echo "test: Xvfb did not report its display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
# On a Wayland desktop the games under test would open their windows there, not in the X server.
unset WAYLAND_DISPLAY

jobs=${ZEPHLIT_TEST_JOBS:-$(nproc)}
# Every test process draws with Mesa's llvmpipe, which starts a rendering thread per core and
# makes each frame wait for the slowest of them: with a test per core that is many times the
# threads there are cores, and frames crawl. A few threads each keep the suite quick.
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
passed=0
failed=0
failed_parts=()
part_done()
{
    if [ "$2" -eq 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failed_parts+=("$1")
    fi
}

if wants sanitized; then
    echo "== sanitized build"
    # Leaks are left to the leak check: the GL driver is unloaded before LeakSanitizer looks, so
    # its allocations cannot be told apart from the game's here.
    status=0
    (cd "$root/build-sanitize" &&
        ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            ctest --output-on-failure -j"$jobs" "$@") || status=1
    part_done sanitized $status
fi
if wants regular; then
    echo "== regular build"
    status=0
    (cd "$root/build" && ctest --output-on-failure -j"$jobs" "$@") || status=1
    part_done regular $status
fi
if wants quick; then
    echo "== quick loop: regular build, no slow tests"
    status=0
    (cd "$root/build" && ctest --output-on-failure -j"$jobs" -LE slow "$@") || status=1
    part_done quick $status
fi

# The builds' own failures show again in the parts' logs, which build once more (or find it done).
for pid in "${build_pids[@]}"; do wait "$pid" || true; done
build_pids=()
# The release part builds its Windows and web zips on the libraries the platform builds have made
# by now; it plays in X servers of its own, beside the walk-throughs.
release_pid=
if wants release; then
    bash "$root/tests/release/run.sh" >"$logs/release.log" 2>&1 </dev/null &
    release_pid=$!
    build_pids+=("$release_pid")
fi
for part in windows web; do
    wants "$part" || continue
    echo "== $part (log: ${logs#"$root"/}/$part.log)"
    status=0
    bash "$root/tests/$part/run.sh" >"$logs/$part.log" 2>&1 </dev/null || status=$?
    if [ "$status" -eq 0 ]; then
        grep -v '^ok \|^[a-z]*: ok ' "$logs/$part.log" | tail -n 5
    else
        cat "$logs/$part.log"
    fi
    part_done "$part" $status
done

if [ -n "$release_pid" ]; then
    echo "== release (log: ${logs#"$root"/}/release.log)"
    status=0
    wait "$release_pid" || status=$?
    if [ "$status" -eq 0 ]; then grep -v '^ok ' "$logs/release.log" | tail -n 30; else cat "$logs/release.log"; fi
    part_done release $status
fi

# Figures the tests print (soak frames and memory), from both CTest runs.
for build in build-sanitize build; do
    log="$root/$build/Testing/Temporary/LastTest.log"
    part=$([ "$build" = build ] && echo regular || echo sanitized)
    wants "$part" && [ -f "$log" ] || continue
    grep -h '^soak:\|^resident memory' "$log" | sed "s/^/$build: /" || true
done
[ ${#failed_parts[@]} -eq 0 ] || echo "failed parts: ${failed_parts[*]}"
left_out_line=$(IFS=,; echo "${left_out[*]}" | sed 's/,/, /g')
echo "test parts: $passed passed, $failed failed${left_out_line:+; left out here: $left_out_line}"
[ "$failed" -eq 0 ]
