#!/usr/bin/env bash
# Builds everything when needed and runs the whole test suite in a virtual X server of its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" --tests
bash "$root/scripts/build.sh"
# The same suite once more with AddressSanitizer and UndefinedBehaviorSanitizer on the game's code.
cmake -S "$root" -B "$root/build-sanitize" -DZEPHLIT_SANITIZE=ON >/dev/null
cmake --build "$root/build-sanitize" -j"$(nproc)"

# Large enough for the play window, which grows right and down from the centred 800x450 window.
xvfb_screen=1920x1440x24
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$xvfb_screen" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "test: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$display_file" ] || { echo "test: Xvfb did not report its display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

jobs=${ZEPHLIT_TEST_JOBS:-$(nproc)}
status=0
echo "== sanitized build"
# Leaks are left to the leak check: the GL driver is unloaded before LeakSanitizer looks, so
# its allocations cannot be told apart from the game's here.
(cd "$root/build-sanitize" &&
    ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --output-on-failure -j"$jobs" "$@") || status=1
echo "== regular build"
(cd "$root/build" && ctest --output-on-failure -j"$jobs" "$@") || status=1

# Figures the tests print (soak frames and memory), from both runs.
for build in build-sanitize build; do
    grep -h '^soak:\|^resident memory' "$root/$build/Testing/Temporary/LastTest.log" 2>/dev/null | sed "s/^/$build: /"
done
exit $status
