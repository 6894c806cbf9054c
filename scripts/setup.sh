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
source "$root/scripts/usage.sh"
deps="$root/.deps"
prefix="$deps/prefix"

SYSTEM_PACKAGES=(
    g++ make cmake pkg-config dpkg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libgl-dev libglvnd-dev
    libwayland-dev libwayland-bin libxkbcommon-dev
    libgif-dev libgl1-mesa-dri
)
# What the test command needs besides: GoogleTest, a virtual X server with real input, xprop, the
# tools the tests look at the game with, and clang-format for the formatting check.
TEST_PACKAGES=(
    libgtest-dev libxtst-dev libxdamage-dev xvfb xdotool x11-utils desktop-file-utils valgrind imagemagick python3-pil
    clang-format
)

# GLFW with both of its Linux backends: Wayland in a Wayland session, X11 otherwise. It opens
# the Wayland libraries (and libdecor, where it is installed) when it starts, as it does X11's.
GLFW_BACKENDS=(-DGLFW_BUILD_WAYLAND=ON -DGLFW_BUILD_X11=ON)
# raylib's window on Wayland: its app id, and no position calls there (the patch says why).
RAYLIB_PATCH="$root/platform/linux/raylib-wayland.patch"
# raylib draws through OpenGL 2.1, which every driver the game meets offers (a 3.3 driver gives
# a compatibility context above it, with the same frames); docs/building.md says why.
RAYLIB_GL=(-DOPENGL_VERSION=2.1)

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
    usage_help "$@"
    local update_lock="" packages=("${SYSTEM_PACKAGES[@]}") option
    for option in "$@"; do
        case "$option" in
            --update-lock) update_lock=yes ;;
            --tests) packages+=("${TEST_PACKAGES[@]}") ;;
            *) usage_error "unknown option '$option' (usage: bash scripts/setup.sh [--tests] [--update-lock])" ;;
        esac
    done
    bash "$root/scripts/install-packages.sh" setup "${packages[@]}"
    if [ -n "$update_lock" ]; then
        bash "$root/scripts/sources.sh" --update-lock
    fi
    # Libraries built another way (X11 alone, raylib unpatched) are built again.
    local built_as="glfw ${GLFW_BACKENDS[*]}; raylib ${RAYLIB_GL[*]} $(sha256sum <"$RAYLIB_PATCH" | cut -d' ' -f1)"
    if [ -f "$prefix/lib/libraylib.a" ] && [ "$(cat "$prefix/built-as" 2>/dev/null)" = "$built_as" ]; then
        return
    fi
    if [ ! -f "$prefix/lib/libraylib.a" ] && system_raylib_found; then
        say "using the raylib installed on this system"
        return
    fi
    rm -rf "$prefix" "$deps/build/glfw" "$deps/build/raylib"
    bash "$root/scripts/sources.sh" glfw raylib
    build_with_cmake glfw "$deps/src/glfw" -DBUILD_SHARED_LIBS=OFF "${GLFW_BACKENDS[@]}" \
        -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
    # A patched copy; the unpacked tree stays as Debian has it, for the other builds.
    rm -rf "$deps/build/raylib-src"
    mkdir -p "$deps/build"
    cp -a "$deps/src/raylib" "$deps/build/raylib-src"
    patch -d "$deps/build/raylib-src" -p1 --forward --quiet <"$RAYLIB_PATCH" || die "cannot apply $RAYLIB_PATCH"
    build_with_cmake raylib "$deps/build/raylib-src" -DBUILD_SHARED_LIBS=OFF -DUSE_EXTERNAL_GLFW=ON \
        -DBUILD_EXAMPLES=OFF -DOpenGL_GL_PREFERENCE=GLVND "${RAYLIB_GL[@]}"
    echo "$built_as" >"$prefix/built-as"
    say "raylib and GLFW are in $prefix"
}

main "$@"
