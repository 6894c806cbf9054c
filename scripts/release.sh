#!/usr/bin/env bash
# Makes a release's downloads from the last commit into dist/:
#   zephlit_VERSION_amd64.deb                 the Debian package
#   zephlit-VERSION-linux-x86_64.tar.gz       Zephlit/, to unpack and start anywhere
#   zephlit-VERSION-windows-x86_64.zip        Zephlit/ with zephlit.exe
#   zephlit-VERSION-web.zip                   the page, for any static web host
#   SHA256SUMS                                over the four
# The version is the CMake project's. The Linux game is built in a Debian 11 root
# (.deps/roots/build-bullseye, made once by scripts/roots.sh), so that it runs on every Linux
# with the C library of Debian 11 or later. Every file is the same, byte for byte, for the same
# commit, wherever the clone is and whoever builds it when: times are the last commit's
# (SOURCE_DATE_EPOCH), archives are sorted, and no build path goes into a binary.
#   bash scripts/release.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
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

linux()
{
    # shellcheck source=scripts/roots.sh
    source "$root/scripts/roots.sh"
    ensure_roots build
    bash "$root/scripts/sources.sh" glfw raylib
    local broot=$roots_dir/build-bullseye
    # One release build at a time in the root.
    exec 7>"$roots_dir/build-bullseye.lock"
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
    bash "$root/scripts/roots.sh" run "$broot" bash "/build/zephlit-$version/packaging/linux/build-in-root.sh" "$version" "$jobs"
    cp "$broot/build/out/zephlit_${version}_amd64.deb" "$dist/"
    rm -rf "$work/linux"
    mkdir -p "$work/linux"
    cp -a "$broot/build/out/Zephlit" "$work/linux/"
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
        -C "$work/linux" -cf - Zephlit | gzip -n -9 >"$dist/zephlit-$version-linux-x86_64.tar.gz"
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
    # The three builds at once; each log is shown when it fails.
    local pids=() status=0 pid
    linux >"$work/linux.log" 2>&1 & pids+=($!)
    windows & pids+=($!)
    web & pids+=($!)
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    if [ "$status" -ne 0 ]; then
        cat "$work/linux.log" >&2
        die "the release is incomplete"
    fi
    (cd "$dist" && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS)
    say "made in ${dist#"$root"/}/:"
    (cd "$dist" && stat -c '%s %n' -- * | awk '{ printf "  %-40s %9d bytes\n", $2, $1 }')
    sed 's/^/  /' "$dist/SHA256SUMS"
}

main "$@"
