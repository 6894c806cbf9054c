#!/usr/bin/env bash
# Plays through the game from outside and saves the README's screenshots into docs/.
#   bash scripts/screenshots.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_none "$@"
bash "$root/scripts/build.sh" >/dev/null
bash "$root/tests/outside/walkthrough.sh" "$root/docs"
bash "$root/tests/outside/screens.sh" "$root/docs"
