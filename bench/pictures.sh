#!/usr/bin/env bash
# Checks that the same-frame loop draws the benchmarked game's frames: both run once in a virtual
# X server with every frame's pixels fingerprinted, and the two sequences must be equal frame for
# frame. When the game's pictures change, the loop in bench/same.cpp must follow.
#   pictures.sh GAME SAME      (from the repository root; the game reads Assets/ there)
set -euo pipefail
game=$1 same=$2
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

for program in game same; do
    ZEPHLIT_BENCH_PICTURES=1 ZEPHLIT_BENCH_OUT=$work/$program.out "${!program}" >"$work/$program.log" 2>&1 ||
        { echo "FAIL  $program ended with status $?"; tail -5 "$work/$program.log"; exit 1; }
    grep '^picture ' "$work/$program.out" | cut -d' ' -f2 >"$work/$program.pictures"
done

frames=$(wc -l <"$work/game.pictures")
if cmp -s "$work/game.pictures" "$work/same.pictures"; then
    echo "ok    the same-frame loop draws the game's $frames frames"
    exit 0
fi
echo "FAIL  the same-frame loop draws other frames than the game"
echo "      frames: game $frames, same-frame loop $(wc -l <"$work/same.pictures")"
echo "      frames that differ: $(paste "$work/game.pictures" "$work/same.pictures" |
    awk '$1 != $2 { printf "%s%d", n++ ? " " : "", NR } n >= 12 { exit } END { print "" }')"
exit 1
