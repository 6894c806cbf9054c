#!/usr/bin/env bash
# The game's command line on Linux, with no display: --help, --version and an unknown argument
# (tests/outside/arguments.sh). ZEPHLIT names the executable (default build/zephlit).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
game=${ZEPHLIT:-$root/build/zephlit}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=scenes.sh
source "$root/tests/outside/scenes.sh"
# shellcheck source=arguments.sh
source "$root/tests/outside/arguments.sh"

version=$(sed -n 's/^project(zephlit VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check_arguments "Linux" "$version" "$game"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
