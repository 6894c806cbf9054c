#!/usr/bin/env bash
# The browser walk-through: builds the web bundle (scripts/web.sh --build-only), serves it on a
# free loopback port and plays it in headless Chromium, in headless Firefox (Debian's firefox-esr,
# on an Xvfb of its own) and in WebKit (WebKitGTK's MiniBrowser through its WebKitWebDriver, on an
# Xvfb of its own, its console read by a WebKit2 view of the walk-through's), side by side, with
# real page input.
#   bash tests/web/run.sh [SCREENSHOT_DIR]    SCREENSHOT_DIR: also save browser.png there (Chromium)
# Installs Chromium, Firefox ESR, WebKitGTK's WebDriver and its GObject bindings, Xvfb, python3
# and Pillow with apt-get (test tools; the run command never needs them). Meanwhile it checks the server's answers (serve_test.py). The server's and
# each browser's checks are printed in turn; the last lines are "web server: N passed, N failed",
# "web chromium: N passed, N failed", "web firefox: ..." and "web webkit: ..."; the status is
# non-zero on any failure.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
browsers=(chromium firefox webkit)

fail()
{
    printf 'web: error: %s\n' "$*" >&2
    for part in server "${browsers[@]}"; do echo "web $part: 0 passed, 1 failed"; done
    exit 1
}

bash "$root/scripts/install-packages.sh" web chromium firefox-esr webkit2gtk-driver gir1.2-webkit2-4.1 python3-gi \
    xvfb python3 python3-pil ||
    fail "cannot install the test tools"
bash "$root/scripts/web.sh" --build-only || fail "the web build failed"

args=("$root/build-web")
# No bytecode caches in the source tree.
export PYTHONDONTWRITEBYTECODE=1

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for browser in "${browsers[@]}"; do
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
/usr/bin/python3 "$here/serve_test.py" "$root/build-web" >"$logs/server.log" 2>&1 || status=1
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for log in server "${browsers[@]}"; do grep -v '^web [a-z]*: [0-9]* passed' "$logs/$log.log"; done
grep '^web server: [0-9]* passed' "$logs/server.log" || echo "web server: 0 passed, 1 failed"
for browser in "${browsers[@]}"; do
    grep '^web [a-z]*: [0-9]* passed' "$logs/$browser.log" || echo "web $browser: 0 passed, 1 failed"
done
exit $status
