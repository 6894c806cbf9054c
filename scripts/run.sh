#!/usr/bin/env bash
# Builds the game when needed and starts it from the repository root, where Assets/ lives.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" >/dev/null
cd "$root"
exec ./build/zephlit
