#!/usr/bin/env bash
# Builds the benchmark's three programs (the game with its frame observer, the same-frame loop and
# the one-text floor) for arm64, as the release builds its arm64 game: cross-built in a Debian 11
# root of their own (.deps/roots/bench-bullseye-arm64, which has XTEST's headers beside the
# release root's), on the same GLFW and raylib with the same flags. Also unpacks the Debian 11
# arm64 libraries they run on under qemu-aarch64-static -L (scripts/roots.sh libs). Prints the
# programs' folder and the libraries' folder, one a line.
#   bash bench/arm64.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ZEPHLIT_BUILD_JOBS:-$(nproc)}
version=$(sed -n 's/^project(zephlit VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
# Times in the package it makes too; the programs are what is measured.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH

# shellcheck source=scripts/roots.sh
source "$root/scripts/roots.sh"
ensure_roots bench-arm64 >&2
bash "$root/scripts/sources.sh" glfw raylib >&2
broot=$roots_dir/bench-bullseye-arm64
exec 7>"$broot.lock"
flock 7
mkdir -p "$broot/build/src"
for name in glfw raylib; do
    if ! cmp -s "$root/.deps/src/$name/.unpacked" "$broot/build/src/$name/.unpacked"; then
        rm -rf "$broot/build/src/$name" "$broot/build/prefix" "$broot/build/deps"
        cp -a "$root/.deps/src/$name" "$broot/build/src/$name"
    fi
done
# The working tree as it is, as bench/run.sh measures it: its files that git keeps or would keep.
rm -rf "$broot/build/zephlit-"*
mkdir -p "$broot/build/zephlit-$version"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' files) |
    tar -C "$root" --null -T - -cf - | tar -C "$broot/build/zephlit-$version" -xf -
bash "$root/scripts/roots.sh" run "$broot" bash "/build/zephlit-$version/packaging/linux/build-in-root.sh" \
    "$version" "$jobs" arm64 >&2
programs=$broot/build/game/bench
for program in bench_game bench_same bench_bare; do
    [ -x "$programs/$program" ] || { echo "bench: no arm64 $program built" >&2; exit 1; }
done
# The package's Depends and Mesa's llvmpipe, as the release part runs its arm64 game on, and the
# XTEST library the benchmark's game presses the capture keys with.
# shellcheck disable=SC2046 # the names are words
bash "$root/scripts/roots.sh" libs bullseye arm64 $(dpkg-deb -f "$broot/build/out/zephlit_${version}_arm64.deb" Depends |
    tr ',' '\n' | sed 's/ *(.*//; s/ //g') libgl1-mesa-dri libglx-mesa0 libxtst6 >&2
echo "$programs"
echo "$roots_dir/libs-bullseye-arm64"
