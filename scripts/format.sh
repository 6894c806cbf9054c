#!/usr/bin/env bash
# Formats the game's own C++ (the game, its platforms, tests and benchmark) with the committed
# .clang-format, or with --check only says which files differ from it and fails.
#   bash scripts/format.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_help "$@"
[ $# -le 1 ] || usage_error "unknown argument '$2' (usage: bash scripts/format.sh [--check])"
case "${1:-}" in
    "") mode=(-i) ;;
    --check) mode=(--dry-run --Werror) ;;
    *) echo "format: unknown option '$1' (usage: bash scripts/format.sh [--check])" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null ||
    { echo "format: clang-format is missing (bash scripts/setup.sh --tests installs it)" >&2; exit 1; }

# The dependencies' sources and the build trees are not ours.
mapfile -t files < <(cd "$root" && find . \( -path ./.git -o -path ./.deps -o -path './build*' \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
(cd "$root" && clang-format "${mode[@]}" "${files[@]}") || {
    [ "${mode[0]}" = -i ] || echo "format: the files above differ from .clang-format; bash scripts/format.sh formats them"
    exit 1
}
echo "format: ${#files[@]} files follow .clang-format"
