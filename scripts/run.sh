#!/usr/bin/env bash
# Builds the game when needed and starts it from the repository root, where Assets/ lives.
# The first run installs packages and builds GLFW, raylib and the game, a minute or more: each
# step's line shows as it starts, and the compilers' output is shown only when the build fails.
#   bash scripts/run.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_none "$@"
say() { printf 'run: %s\n' "$*"; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The first run: nothing built yet here (setup's libraries or the game).
if [ -x "$root/build/zephlit" ] && [ -f "$root/.deps/prefix/built-as" ]; then
    say "checking what is installed and built"
else
    say "first run: installing what playing needs and building the game, a minute or more"
fi
if ! bash "$root/scripts/build.sh" 2>&1 | tee "$log" | { grep --line-buffered -E '^[a-z-]+: ' || true; }; then
    tail -n 40 "$log" >&2
    printf 'run: error: the build failed (above: the last lines of its output)\n' >&2
    exit 1
fi
say "starting build/zephlit"
cd "$root"
rm -f "$log"
trap - EXIT
exec ./build/zephlit
