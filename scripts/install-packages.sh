#!/usr/bin/env bash
# Installs those of the Debian packages named that are missing, with apt-get (through sudo when
# not root). The parts of the test command run side by side and may need packages at the same
# time: they take apt one at a time, the others waiting their turn.
#   bash scripts/install-packages.sh WHO PACKAGE...      WHO: the name the messages start with
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_help "$@"
[ $# -ge 1 ] || usage_error "no WHO (usage: bash scripts/install-packages.sh WHO PACKAGE...)"
for arg in "$@"; do [[ $arg != -* ]] || usage_error "unknown option '$arg' (usage: bash scripts/install-packages.sh WHO PACKAGE...)"; done
who=$1
shift

missing()
{
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
    done
}

[ -n "$(missing "$@")" ] || exit 0
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { printf '%s: error: need root or sudo to install: %s\n' "$who" "$*" >&2; exit 1; }
    sudo=(sudo)
fi
mkdir -p "$root/.deps"
exec 9>"$root/.deps/apt.lock"
flock 9
# Another part may have installed them while this one waited.
mapfile -t wanted < <(missing "$@")
[ ${#wanted[@]} -gt 0 ] || exit 0
printf '%s: installing %s\n' "$who" "${wanted[*]}"
"${sudo[@]}" apt-get -q -o DPkg::Lock::Timeout=600 update >/dev/null ||
    { printf '%s: error: apt-get update failed\n' "$who" >&2; exit 1; }
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 "${wanted[@]}" \
    >/dev/null || { printf '%s: error: cannot install %s\n' "$who" "${wanted[*]}" >&2; exit 1; }
