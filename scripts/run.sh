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
say "checking what is installed and built (the first run installs and builds: a minute or more)"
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
