#!/usr/bin/env bash
# Sets up the machine when needed and builds the game and its tests into build/.
#   bash scripts/build.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_none "$@"
bash "$root/scripts/setup.sh"
printf 'build: building the game into build/\n'
cmake -S "$root" -B "$root/build" >/dev/null
# ZEPHLIT_BUILD_JOBS sets fewer compile jobs on a shared machine, as for the libraries.
cmake --build "$root/build" -j"${ZEPHLIT_BUILD_JOBS:-$(nproc)}"
