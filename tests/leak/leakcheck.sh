#!/usr/bin/env bash
# Runs the tour through every scene (splash, menu, score board and back, play, pause, quit)
# under valgrind memcheck: any invalid read or write, or any definitely lost block not in the
# library and driver suppressions, fails it. Prints valgrind's error and leak summaries.
#
#   leakcheck.sh FRAME_TESTS
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
frames=$(realpath "$1")
cd "$here/../.."  # the game reads Assets/ from the repository root
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ZEPHLIT_TOUR_UNPACED=1 valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=40 --keep-debuginfo=yes \
    --suppressions="$here/valgrind.supp" "$frames" --gtest_filter=Tour.EveryScene >/dev/null 2>"$log"
status=$?
grep -E "ERROR SUMMARY|definitely lost:|indirectly lost:|suppressed:" "$log" | sed 's/^==[0-9]*== *//'
if [ "$status" -ne 0 ]; then
    cat "$log"
    echo "leak check failed (status $status)"
    exit 1
fi
echo "leak check passed"
