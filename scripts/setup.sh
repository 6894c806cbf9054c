#!/usr/bin/env bash
# Prepares a machine to build Zephlit: system packages from apt, then GLFW 3.4
# and raylib 6.0 built from Debian's source packages into .deps/prefix.
# Safe to run again: each step is skipped when its result is already there.
#   bash scripts/setup.sh [--tests] [--update-lock]
# --tests also installs what the test command needs (GoogleTest, Xvfb, xdotool, ImageMagick...).
# --update-lock records in deps.lock the source packages the trees in .deps/src came from
# (fetching any that are missing), for when a locked version has left the archive.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
prefix="$deps/prefix"

SYSTEM_PACKAGES=(
    g++ make cmake pkg-config dpkg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libgl-dev libglvnd-dev
    libgif-dev libgl1-mesa-dri
)
# What the test command needs besides: GoogleTest, a virtual X server with real input, the
# tools the tests look at the game with, and clang-format for the formatting check.
TEST_PACKAGES=(
    libgtest-dev libxtst-dev xvfb xdotool desktop-file-utils valgrind imagemagick python3-pil
    clang-format
)

# Compile jobs for the two libraries; ZEPHLIT_BUILD_JOBS sets fewer on a shared machine.
BUILD_JOBS=${ZEPHLIT_BUILD_JOBS:-$(nproc)}

say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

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
    cmake --build "$deps/build/$name" -j"$BUILD_JOBS" >/dev/null
    cmake --install "$deps/build/$name" >/dev/null
}

main()
{
    local update_lock="" packages=("${SYSTEM_PACKAGES[@]}") option
    for option in "$@"; do
        case "$option" in
            --update-lock) update_lock=yes ;;
            --tests) packages+=("${TEST_PACKAGES[@]}") ;;
            *) die "unknown option '$option' (usage: bash scripts/setup.sh [--tests] [--update-lock])" ;;
        esac
    done
    bash "$root/scripts/install-packages.sh" setup "${packages[@]}"
    if [ -n "$update_lock" ]; then
        bash "$root/scripts/sources.sh" --update-lock
    fi
    if [ -f "$prefix/lib/libraylib.a" ]; then
        return
    fi
    if system_raylib_found; then
        say "using the raylib installed on this system"
        return
    fi
    if [ ! -f "$prefix/lib/libglfw3.a" ]; then
        bash "$root/scripts/sources.sh" glfw
        build_with_cmake glfw "$deps/src/glfw" -DBUILD_SHARED_LIBS=OFF \
            -DGLFW_BUILD_WAYLAND=OFF -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
    fi
    bash "$root/scripts/sources.sh" raylib
    build_with_cmake raylib "$deps/src/raylib" -DBUILD_SHARED_LIBS=OFF -DUSE_EXTERNAL_GLFW=ON \
        -DBUILD_EXAMPLES=OFF -DOpenGL_GL_PREFERENCE=GLVND
    say "raylib and GLFW are in $prefix"
}

main "$@"
