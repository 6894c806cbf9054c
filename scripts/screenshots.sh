#!/usr/bin/env bash
# Plays through the game from outside and saves the README's screenshots into docs/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" >/dev/null
bash "$root/tests/outside/walkthrough.sh" "$root/docs"
bash "$root/tests/outside/screens.sh" "$root/docs"
