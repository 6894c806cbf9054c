#!/usr/bin/env bash
# Prepares a machine to build Zephlit: system packages from apt, then GLFW 3.4
# and raylib 6.0 built from Debian's source packages into .deps/prefix.
# Safe to run again: each step is skipped when its result is already there.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
prefix="$deps/prefix"

GLFW_PACKAGE=glfw3
GLFW_VERSION=3.4-3
GLFW_SUITE=trixie
RAYLIB_PACKAGE=raylib
RAYLIB_VERSION=6.0+ds-2
RAYLIB_SUITE=sid

SYSTEM_PACKAGES=(
    g++ make cmake pkg-config dpkg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libgl-dev libglvnd-dev
    libgtest-dev libxtst-dev xvfb libgl1-mesa-dri xdotool desktop-file-utils valgrind
)

say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

as_root()
{
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        die "need root or sudo to run: $*"
    fi
}

install_system_packages()
{
    local missing=() pkg
    for pkg in "${SYSTEM_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return
    say "installing system packages: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# The Debian mirror this machine already uses, and the keyring it trusts.
read_machine_mirror()
{
    local files=() f
    for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && files+=("$f"); done
    mirror=""
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    if [ ${#files[@]} -gt 0 ]; then
        # deb822 stanzas: take the first URI that is not the security archive
        mirror=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' "${files[@]}")
    fi
    if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
        mirror=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { if ($i !~ /security/) { print $i; exit } break } }' /etc/apt/sources.list)
    fi
    [ -n "$mirror" ] || die "no Debian mirror found in /etc/apt/sources.list.d/*.sources or /etc/apt/sources.list"
    [ -f "$keyring" ] || die "Debian archive keyring $keyring is missing (package debian-archive-keyring)"
}

# apt with its own sources, lists and cache under .deps/apt; the machine's apt setup is not touched.
private_apt()
{
    apt-get -q \
        -o Dir::Etc::sourcelist="$deps/apt/sources.list" \
        -o Dir::Etc::sourceparts=- \
        -o Dir::State::Lists="$deps/apt/lists" \
        -o Dir::Cache="$deps/apt/cache" \
        -o APT::Sandbox::User=root \
        "$@"
}

# Downloads PACKAGE=VERSION (checksums checked against the signed index) and unpacks it into DIR.
fetch_source()
{
    local package=$1 version=$2 dir=$3
    [ -f "$dir/CMakeLists.txt" ] && return
    local downloads="$deps/apt/downloads/$package"
    mkdir -p "$downloads"
    say "downloading Debian source package $package=$version"
    if ! (cd "$downloads" && private_apt source --download-only "$package=$version") >"$deps/apt/$package.log" 2>&1; then
        cat "$deps/apt/$package.log" >&2
        die "Debian source package $package version $version is not available from $mirror (suites $GLFW_SUITE, $RAYLIB_SUITE)"
    fi
    local dsc
    dsc=$(ls "$downloads/${package}_${version#*:}.dsc" 2>/dev/null) || die "no .dsc for $package=$version in $downloads"
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    # The uploader's signature on the .dsc cannot be checked without debian-keyring; apt has
    # already checked the files against the signed index.
    dpkg-source -x "$dsc" "$dir" >/dev/null 2>"$deps/apt/$package.unpack.log" || {
        cat "$deps/apt/$package.unpack.log" >&2
        die "cannot unpack $dsc"
    }
}

prepare_private_apt()
{
    read_machine_mirror
    mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
    {
        echo "deb-src [signed-by=$keyring] $mirror $GLFW_SUITE main"
        echo "deb-src [signed-by=$keyring] $mirror $RAYLIB_SUITE main"
    } > "$deps/apt/sources.list"
    say "reading source indexes for $GLFW_SUITE and $RAYLIB_SUITE from $mirror"
    private_apt update >/dev/null || die "cannot read the signed source indexes from $mirror"
}

system_raylib_found()
{
    local probe="$deps/probe"
    rm -rf "$probe"
    cmake -S "$root/scripts/find-raylib" -B "$probe" >/dev/null 2>&1
}

build_with_cmake()
{
    local name=$1 src=$2
    shift 2
    say "building $name"
    cmake -S "$src" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
    cmake --build "$deps/build/$name" -j"$(nproc)" >/dev/null
    cmake --install "$deps/build/$name" >/dev/null
}

main()
{
    install_system_packages
    if [ -f "$prefix/lib/libraylib.a" ]; then
        return
    fi
    if system_raylib_found; then
        say "using the raylib installed on this system"
        return
    fi
    prepare_private_apt
    if [ ! -f "$prefix/lib/libglfw3.a" ]; then
        fetch_source "$GLFW_PACKAGE" "$GLFW_VERSION" "$deps/src/glfw"
        build_with_cmake glfw "$deps/src/glfw" -DBUILD_SHARED_LIBS=OFF \
            -DGLFW_BUILD_WAYLAND=OFF -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
    fi
    fetch_source "$RAYLIB_PACKAGE" "$RAYLIB_VERSION" "$deps/src/raylib"
    build_with_cmake raylib "$deps/src/raylib" -DBUILD_SHARED_LIBS=OFF -DUSE_EXTERNAL_GLFW=ON \
        -DBUILD_EXAMPLES=OFF -DOpenGL_GL_PREFERENCE=GLVND
    say "raylib and GLFW are in $prefix"
}

main "$@"
