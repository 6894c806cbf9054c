#!/usr/bin/env bash
# The Windows part of the test command: builds the zip (scripts/windows.sh) and plays it under
# wine (walkthrough.sh). The walk-through watches the game through build/tests/outside/xwin, which
# the Linux build with the tests makes; that is built first when missing. Exits non-zero on any failure; the last
# line is "windows: N passed, N failed".
#   bash tests/windows/run.sh [--only PATTERN]
# --only PATTERN runs only the checks whose name the extended regular expression matches
# (tests/only.sh); the last line then adds ", N left out by --only".
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../only.sh
source "$root/tests/only.sh"
# shellcheck source=../../scripts/usage.sh
source "$root/scripts/usage.sh"
usage_help "$@"
only_parse "$@"
[ ${#only_rest[@]} -le 1 ] && [[ ${only_rest[0]:-} != -* ]] ||
    usage_error "unknown argument '${only_rest[0]}' (usage: bash tests/windows/run.sh [--only PATTERN] [SCREENSHOT_DIR])"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
passed=0
failed=0

summary()
{
    if [ -n "$only" ] && [ $((passed + failed)) -eq 0 ]; then
        echo "FAIL  --only '$only' matches no check of the Windows part"
        failed=1
    fi
    echo "windows: $passed passed, $failed failed$(only_summary)"
    if [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]; then exit 0; fi
    exit 1
}

start=$(date +%s)
if bash "$root/scripts/windows.sh"; then
    if only_wants "the Windows build"; then
        echo "ok    the Windows build ($(($(date +%s) - start)) s)"
        passed=$((passed + 1))
    else
        only_left_out=$((only_left_out + 1))
    fi
else
    echo "FAIL  the Windows build"
    failed=$((failed + 1))
    summary
fi

xwin=${XWIN:-$root/build/tests/outside/xwin}
if [ ! -x "$xwin" ] && ! { bash "$root/scripts/setup.sh" --tests && bash "$root/scripts/build.sh"; } >/dev/null; then
    echo "FAIL  the Linux build, for the X inspection tool"
    failed=$((failed + 1))
    summary
fi

start=$(date +%s)
XWIN=$xwin bash "$root/tests/windows/walkthrough.sh" ${only:+--only "$only"} "${only_rest[@]}" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
echo "walk-through under wine: $(($(date +%s) - start)) s"
passed=$((passed + $(grep -c '^ok ' "$log")))
failed=$((failed + $(grep -c '^FAIL ' "$log")))
left_out=$(sed -n 's/^checks left out by --only: //p' "$log")
only_left_out=$((only_left_out + ${left_out:-0}))
# A walk-through that stopped early (no window, a tool missing) failed even with no FAIL line.
if [ "$status" -ne 0 ] && [ "$(grep -c '^FAIL ' "$log")" -eq 0 ]; then
    failed=$((failed + 1))
fi
summary
