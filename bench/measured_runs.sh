#!/usr/bin/env bash
# Checks the browser groups' figures and goals as zephlit_bench prints them from measured runs:
# small runs whose figures can be worked out by hand, one that is cut short (no "end" line),
# and the capture rows, whose worst scene the goals line names.
#   measured_runs.sh ZEPHLIT_BENCH
set -uo pipefail
bench=$1
failed=0

expect() # what, output, line it must hold
{
    if grep -qF -- "$3" <<<"$2"; then
        echo "ok    $1"
    else
        echo "FAIL  $1: no line with \"$3\" in"
        printf '%s\n' "$2"
        failed=1
    fi
}

# A scene of one run: 5 frames over 1/12 s (60 fps), intervals 16, 17, 18 and 40 ms (median 17.5,
# p99 and max 40, one over 25 ms), and the given CPU ms (over 5 frames).
scene() # phase, cpu ms
{
    printf 'scene %d 5 0.083333 %s\n' "$1" "$2"
    printf "frame $1 %s\n" 16.0 17.0 18.0 40.0
}

browser_runs()
{
    echo "run game"
    echo "first-frame 120.0"
    scene 1 50
    scene 2 50
    echo "file index.wasm 200100 200000 150000 140000"
    echo "file index.js 150100 150000 150000 120000"
    echo "run bare"
    echo "first-frame 90.0"
    scene 1 40
    scene 2 50
    echo "file index.js 100100 100000 50000"
    echo "run slow"
    echo "first-frame 1100.0"
    echo "file index.js 40000 0 0"
    echo "file index.wasm 60000 0 0"
    echo "run slow"
    echo "first-frame 900.0"
    echo "file index.js 40000 0 0"
    echo "file index.wasm 60000 0 0"
    echo "run slow"
    echo "first-frame 950.0"
    echo "file index.js 40000 0 0"
    echo "file index.wasm 60000 0 0"
    local first
    for first in 860.0 880.0 850.0; do
        echo "run slow-br"
        echo "first-frame $first"
        echo "file index.js 35000 0 0"
        echo "file index.wasm 45000 0 0"
    done
}

out=$(browser_runs | { cat; echo end; } | "$bench" browser)
expect "rows: frames presented, median, p99, max, late frames, CPU per frame and its ratio" "$out" \
    "browser   menu    game              5    17.500   40.000   40.000       1     10.000   1.250   1.250-1.250"
expect "the reference's own row" "$out" \
    "browser   menu    bare loop         5    17.500   40.000   40.000       1      8.000   1.000   1.000-1.000"
expect "frames per second" "$out" "frames per second over 0 s: menu game 60.0 (60.0-60.0), bare loop 60.0"
expect "first frame" "$out" "navigation to first frame: game 120 ms (120-120), bare loop 90 ms"
# The floor: two round trips of 150 ms and the bytes at 200,000 a second (100,000: 0.5 s).
expect "the slow link's first frame with gzip, median of the runs, what one run took over the link, its floor" "$out" \
    "slow link (1.6 Mbit/s, 150 ms, no cache, gzip): navigation to first frame: game 950 ms (900-1100), 100,000 bytes transferred; the link's floor 800 ms (+150 ms)"
expect "the same with brotli" "$out" \
    "slow link (1.6 Mbit/s, 150 ms, no cache, brotli): navigation to first frame: game 860 ms (850-880), 80,000 bytes transferred; the link's floor 700 ms (+160 ms)"
expect "bytes summed over the files, in name order, raw, gzip and brotli" "$out" \
    "bytes: game 350,200 transferred; files raw/gzip/brotli 350,000/300,000/260,000 (index.js 150,000/150,000/120,000, index.wasm 200,000/150,000/140,000)"
expect "goals" "$out" "goals browser: hold: 60 fps in menu and play (lowest run 60.0 fps, menu); first frame within 1.0 s (median 120 ms, slowest run 120 ms). do not hold: p99 <= 20 ms (worst 40.000 ms); first frame within 0.9 s on the slow link, gzip (median 950 ms, slowest run 1100 ms); within 60 ms of the link's floor, gzip (+150 ms); at most 85 KB gzip in all (300,000 bytes); cpu <= 1.10x bare loop in menu and play (worst median 1.250x, menu; highest run 1.250x; highest of the scenes' lowest runs 1.250x)."

# Measuring that stopped half way prints no rows and fails, so that run.sh says so.
out=$(browser_runs | "$bench" browser 2>&1)
status=$?
if [ "$status" -ne 0 ] && ! grep -q '^browser ' <<<"$out"; then
    echo "ok    measured runs cut short print no rows and fail"
else
    echo "FAIL  measured runs cut short: status $status, printed"
    printf '%s\n' "$out"
    failed=1
fi

capture_runs()
{
    echo "run plain"
    scene 1 40
    printf 'scene 2 5 0.083333 40\n'
    printf "frame 2 %s\n" 16.0 17.0 18.0 19.0
    echo "run F12"
    scene 1 40
    scene 2 40
    echo "screenshots 19"
    echo "run record"
    scene 1 40
    scene 2 40
    echo "end"
}
out=$(capture_runs | "$bench" browser-captures)
expect "capture rows have no ratio columns" "$out" \
    "web F12   play    no F12            5    17.500   19.000   19.000       0      8.000"
expect "screenshot goals, the p99 judged in the scene where it lies furthest over" "$out" \
    "goals web F12: hold: none. do not hold: a file for every press (fewest in a run 19); no frame over 25 ms with F12 (longest 40.000 ms); p99 within 1 ms of no F12 in menu and play (worst +21.000 ms, play)."
expect "recording goals" "$out" \
    "goals web rec.: hold: 60 fps while recording (lowest run 60.0 fps). do not hold: p99 within 1 ms of not record. in menu and play (worst +21.000 ms, play)."
exit "$failed"
