#!/usr/bin/env bash
# The browser walk-through: builds the web bundle (scripts/web.sh --build-only), serves it on a
# free loopback port and plays it in headless Chromium, in headless Firefox (Debian's firefox-esr,
# on an Xvfb of its own) and in WebKit (WebKitGTK's MiniBrowser through its WebKitWebDriver, on an
# Xvfb of its own, its console read by a WebKit2 view of the walk-through's), side by side, with
# real page input.
#   bash tests/web/run.sh [--only PATTERN] [SCREENSHOT_DIR]
# SCREENSHOT_DIR: also save browser.png there (Chromium). --only PATTERN: only the checks whose
# name, written with its part in front as its line shows it ("server: NAME", "firefox: NAME"), the
# extended regular expression matches (tests/only.sh): a part PATTERN is anchored away from
# ("^firefox: " leaves out the server, the contract, Chromium and WebKit) is not run, and each
# summary line adds ", N left out by --only".
# Installs Chromium, Firefox ESR, WebKitGTK's WebDriver and its GObject bindings, Xvfb, python3
# and Pillow with apt-get (test tools; the run command never needs them). Meanwhile it checks the
# server's answers (serve_test.py) and that the build's link fails on a name the page–game
# contract lacks (contract_build.py). The server's, the contract's and each browser's checks are
# printed in turn; the last lines are "web server: N passed, N failed", "web contract: ...", "web
# chromium: N passed, N failed", "web firefox: ..." and "web webkit: ..."; the status is non-zero
# on any failure.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
browsers=(chromium firefox webkit)
# The parts beside the browsers, which need none.
own_parts=(server contract)
# shellcheck source=../only.sh
source "$root/tests/only.sh"
# shellcheck source=../../scripts/usage.sh
source "$root/scripts/usage.sh"
usage_help "$@"
only_parse "$@"
set -- "${only_rest[@]}"
[ $# -le 1 ] && [[ ${1:-} != -* ]] || usage_error "unknown argument '$1' (usage: bash tests/web/run.sh [--only PATTERN] [SCREENSHOT_DIR])"

fail()
{
    printf 'web: error: %s\n' "$*" >&2
    for part in "${own_parts[@]}" "${browsers[@]}"; do echo "web $part: 0 passed, 1 failed"; done
    exit 1
}

bash "$root/scripts/install-packages.sh" web chromium firefox-esr webkit2gtk-driver gir1.2-webkit2-4.1 python3-gi \
    xvfb python3 python3-pil ||
    fail "cannot install the test tools"
bash "$root/scripts/web.sh" --build-only || fail "the web build failed"

args=("$root/build-web")
# No bytecode caches in the source tree.
export PYTHONDONTWRITEBYTECODE=1
# The browser drivers and what the checks share are the tests' support; a program one of them
# starts (webkit_console.py) finds the page's contract here too.
export PYTHONPATH=$root/tests/support/web:$here${PYTHONPATH:+:$PYTHONPATH}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# With --only: each part's log without the passed checks the filter does not want, then its
# summary counted again; a part not run has all its checks left out. A failure always counts.
filtered_summary()
{
    local part line counted=0 passed failed left_out summaries=()
    for part in "${own_parts[@]}" "${browsers[@]}"; do
        if [[ " ${parts[*]} " != *" $part "* ]]; then
            summaries+=("web $part: 0 passed, 0 failed, all left out by --only")
            continue
        fi
        passed=0 failed=0 left_out=0
        while IFS= read -r line; do
            if [[ $line =~ ^$part:\ ok\ +(.*)$ ]]; then
                if only_wants "$part: ${BASH_REMATCH[1]}"; then
                    echo "$line"
                    passed=$((passed + 1))
                else
                    left_out=$((left_out + 1))
                fi
            elif [[ $line =~ ^$part:\ FAIL\  ]]; then
                echo "$line"
                failed=$((failed + 1))
            elif ! [[ $line =~ ^web\ $part:\ [0-9]+\ passed ]]; then
                echo "$line"
            fi
        done <"$logs/$part.log"
        grep -q "^web $part: [0-9]* passed" "$logs/$part.log" || failed=$((failed + 1))
        counted=$((counted + passed + failed))
        summaries+=("web $part: $passed passed, $failed failed, $left_out left out by --only")
    done
    if [ "$counted" -eq 0 ]; then
        echo "web: FAIL  --only '$only' matches no check of the web part"
        status=1
    fi
    printf '%s\n' "${summaries[@]}"
}
pids=()
parts=()
for part in "${own_parts[@]}"; do only_may_want_prefix "$part" && parts+=("$part"); done
for browser in "${browsers[@]}"; do
    only_may_want_prefix "$browser" || continue
    parts+=("$browser")
    extra=()
    if [ $# -gt 0 ] && [ "$browser" = chromium ]; then
        mkdir -p "$1"
        extra=(--screenshot "$(cd "$1" && pwd)/browser.png")
    fi
    /usr/bin/python3 "$here/walkthrough.py" "${args[@]}" --browser "$browser" "${extra[@]}" \
        >"$logs/$browser.log" 2>&1 &
    pids+=($!)
done
# Stopped from outside, the walk-throughs stop too (each closes its browser).
trap 'kill "${pids[@]}" 2>/dev/null; wait; rm -rf "$logs"; exit 1' TERM INT

status=0
# The server itself, meanwhile: what it sends for each encoding asked for.
if [[ " ${parts[*]} " == *" server "* ]]; then
    /usr/bin/python3 "$here/serve_test.py" "$root/build-web" >"$logs/server.log" 2>&1 || status=1
fi
# The build's contract step on its own, from the link line the build above wrote.
if [[ " ${parts[*]} " == *" contract "* ]]; then
    /usr/bin/python3 "$here/contract_build.py" "$root/build-web" >"$logs/contract.log" 2>&1 || status=1
fi
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
if [ -n "$only" ]; then
    filtered_summary
    exit $status
fi
for log in "${own_parts[@]}" "${browsers[@]}"; do grep -v '^web [a-z]*: [0-9]* passed' "$logs/$log.log"; done
for part in "${own_parts[@]}" "${browsers[@]}"; do
    grep "^web $part: [0-9]* passed" "$logs/$part.log" || echo "web $part: 0 passed, 1 failed"
done
exit $status
