#!/usr/bin/env bash
# Makes a release's downloads from the last commit into dist/:
#   zephlit_VERSION_amd64.deb                 the Debian package, for PCs
#   zephlit-VERSION-linux-x86_64.tar.gz       Zephlit/, to unpack and start anywhere
#   zephlit_VERSION_arm64.deb                 the same two for 64-bit ARM (Raspberry Pi OS,
#   zephlit-VERSION-linux-aarch64.tar.gz      ARM laptops and boards)
#   zephlit-VERSION-windows-x86_64.zip        Zephlit/ with zephlit.exe
#   zephlit-VERSION-web.zip                   the page, for any static web host
#   SHA256SUMS                                over the six
# The version is the CMake project's. The Linux game is built in a Debian 11 root
# (.deps/roots/build-bullseye, and build-bullseye-arm64 with the cross tools for arm64, made once
# by scripts/roots.sh), so that it runs on every Linux with the C library of Debian 11 or later. Every file is the same, byte for byte, for the same
# commit, wherever the clone is and whoever builds it when: times are the last commit's
# (SOURCE_DATE_EPOCH), archives are sorted, and no build path goes into a binary.
#   bash scripts/release.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_none "$@"
dist=$root/dist
work=$root/build-release
jobs=${ZEPHLIT_BUILD_JOBS:-$(nproc)}

say() { printf 'release: %s\n' "$*"; }
die() { printf 'release: error: %s\n' "$*" >&2; exit 1; }

version=$(sed -n 's/^project(zephlit VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || die "no project version in CMakeLists.txt"
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
tree=$work/zephlit-$version

# The commit's files alone, in a folder of their own: nothing uncommitted, nothing built before.
export_tree()
{
    [ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
        say "the working tree has uncommitted changes; the release is made from the last commit without them"
    rm -rf "$work"
    mkdir -p "$work"
    git -C "$root" archive --format=tar --prefix="zephlit-$version/" HEAD | tar -x -C "$work"
    # The libraries' sources and built prefixes are the clone's, shared with its other builds.
    ln -s "$root/.deps" "$tree/.deps"
}

# The Linux downloads for the Debian architecture ARCH (amd64 or arm64), from the root for it.
linux()
{
    local arch=$1 machine=$2 name=build suffix=
    [ "$arch" = amd64 ] || { name=build-$arch suffix=-$arch; }
    # shellcheck source=scripts/roots.sh
    source "$root/scripts/roots.sh"
    ensure_roots "$name"
    bash "$root/scripts/sources.sh" glfw raylib
    local broot=$roots_dir/build-bullseye$suffix
    # One release build at a time in the root.
    exec 7>"$broot.lock"
    flock 7
    mkdir -p "$broot/build/src"
    local name
    for name in glfw raylib; do
        if ! cmp -s "$root/.deps/src/$name/.unpacked" "$broot/build/src/$name/.unpacked"; then
            rm -rf "$broot/build/src/$name" "$broot/build/prefix" "$broot/build/deps"
            cp -a "$root/.deps/src/$name" "$broot/build/src/$name"
        fi
    done
    rm -rf "$broot/build/zephlit-"* "$broot/build/out"
    cp -a "$tree" "$broot/build/zephlit-$version"
    rm "$broot/build/zephlit-$version/.deps"
    bash "$root/scripts/roots.sh" run "$broot" bash "/build/zephlit-$version/packaging/linux/build-in-root.sh" \
        "$version" "$jobs" "$arch"
    cp "$broot/build/out/zephlit_${version}_$arch.deb" "$dist/"
    rm -rf "$work/linux-$arch"
    mkdir -p "$work/linux-$arch"
    cp -a "$broot/build/out/Zephlit" "$work/linux-$arch/"
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
        -C "$work/linux-$arch" -cf - Zephlit | gzip -n -9 >"$dist/zephlit-$version-linux-$machine.tar.gz"
}

windows()
{
    bash "$tree/scripts/windows.sh" >"$work/windows.log" 2>&1 ||
        { cat "$work/windows.log" >&2; die "the Windows build failed"; }
    cp "$tree/build-windows/zephlit-windows.zip" "$dist/zephlit-$version-windows-x86_64.zip"
}

web()
{
    bash "$tree/scripts/web.sh" --build-only >"$work/web.log" 2>&1 ||
        { cat "$work/web.log" >&2; die "the web build failed"; }
    cp "$tree/build-web/zephlit-web.zip" "$dist/zephlit-$version-web.zip"
}

main()
{
    say "zephlit $version from $(git -C "$root" rev-parse --short HEAD), dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"
    export_tree
    rm -rf "$dist"
    mkdir -p "$dist"
    # The four builds at once; each log is shown when it fails.
    local pids=() status=0 pid
    linux amd64 x86_64 >"$work/linux.log" 2>&1 & pids+=($!)
    linux arm64 aarch64 >"$work/linux-arm64.log" 2>&1 & pids+=($!)
    windows & pids+=($!)
    web & pids+=($!)
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    if [ "$status" -ne 0 ]; then
        cat "$work/linux.log" "$work/linux-arm64.log" >&2
        die "the release is incomplete"
    fi
    (cd "$dist" && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS)
    say "made in ${dist#"$root"/}/:"
    (cd "$dist" && stat -c '%s %n' -- * | awk '{ printf "  %-40s %9d bytes\n", $2, $1 }')
    sed 's/^/  /' "$dist/SHA256SUMS"
}

main "$@"
