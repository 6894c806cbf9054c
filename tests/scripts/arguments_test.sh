#!/usr/bin/env bash
# Every script a maintainer runs answers --help with its usage and status 0, and an argument it
# does not take with one line and status 2, before doing any work: each runs in a copy of the
# repository's files with nothing set up or built, which must hold no new file afterwards. Then
# scripts/serve_web.py, run as a program, serves a file of the folder it is given.
#
#   arguments_test.sh
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
pass() { printf 'ok    %s\n' "$*"; }
fail() { printf 'FAIL  %s\n' "$*"; failures=$((failures + 1)); }

# The repository's own files, as a fresh clone has them, with the working tree's edits.
copy=$work/clone
mkdir -p "$copy"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - 2>/dev/null) | tar -xf - -C "$copy"
listing() { (cd "$copy" && find . -path ./.git -prune -o -print | sort); }
listing >"$work/before"

mapfile -t scripts < <(cd "$copy" && ls scripts/*.sh tests/*/run.sh bench/run.sh)
for script in "${scripts[@]}" scripts/serve_web.py; do
    case $script in *.py) runner=(python3) ;; *) runner=(bash) ;; esac
    out=$(cd "$copy" && timeout 60 "${runner[@]}" "$script" --help 2>&1 </dev/null)
    status=$?
    if [ "$status" -eq 0 ] && grep -qi "usage\|  bash \|bash $script" <<<"$out"; then
        pass "$script --help: its usage, status 0"
    else
        fail "$script --help: status $status, $(wc -l <<<"$out") lines: $(head -n 3 <<<"$out")"
    fi
    out=$(cd "$copy" && timeout 60 "${runner[@]}" "$script" --no-such-option 2>&1 </dev/null)
    status=$?
    if [ "$status" -eq 2 ] && [ "$(wc -l <<<"$out")" -eq 1 ] && grep -q -- "--no-such-option" <<<"$out"; then
        pass "$script --no-such-option: one line naming it, status 2"
    else
        fail "$script --no-such-option: status $status, $(wc -l <<<"$out") lines: $(head -n 3 <<<"$out")"
    fi
done
listing >"$work/after"
made=$(comm -13 "$work/before" "$work/after" | head -n 5 | tr '\n' ' ')
[ -z "$made" ] && pass "none of them made a file" || fail "files made: $made"

# --- serve_web.py run as a program -----------------------------------------------------------
site=$work/site
mkdir -p "$site"
echo "served as a program" >"$site/index.html"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$root/scripts/serve_web.py" "$site" "$port" >"$work/server.log" 2>&1 &
server=$!
got=""
for _ in $(seq 200); do
    got=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=5).read().decode().strip())' \
        "http://127.0.0.1:$port/index.html" 2>/dev/null) && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ "$got" = "served as a program" ]; then
    pass "serve_web.py run as a program serves the folder's files"
else
    fail "serve_web.py run as a program: got '$got'; its output: $(tail -n 3 "$work/server.log")"
fi

[ "$failures" -eq 0 ] || { echo "arguments: $failures failed"; exit 1; }
echo "arguments: all passed"
