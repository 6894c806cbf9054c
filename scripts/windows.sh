#!/usr/bin/env bash
# Cross-compiles the game for 64-bit Windows from Debian and packs it for players:
#   build-windows/zephlit-windows.zip   a Zephlit/ folder with zephlit.exe, Assets/, a text on
#                                       how to start it and COPYRIGHT.txt
# The MinGW-w64 toolchain comes from apt; GLFW 3.4, raylib 6.0 and giflib are built static from
# the same Debian sources as the Linux build into .deps/prefix-windows, which later runs reuse.
#   bash scripts/windows.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/usage.sh"
usage_none "$@"
deps="$root/.deps"
prefix="$deps/prefix-windows"
build="$root/build-windows"
toolchain="$root/platform/windows/toolchain.cmake"
host=x86_64-w64-mingw32
# Compile jobs; ZEPHLIT_BUILD_JOBS sets another number, as for the Linux libraries.
jobs=${ZEPHLIT_BUILD_JOBS:-4}

# The posix flavour of MinGW-w64 gives std::thread (through winpthread), which the GIF encoder's
# worker uses.
WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    cmake make python3 zip dpkg-dev xz-utils
)

say() { printf 'windows: %s\n' "$*"; }
die() { printf 'windows: error: %s\n' "$*" >&2; exit 1; }

build_with_cmake()
{
    local name=$1 src=$2
    shift 2
    say "building $name"
    cmake -S "$src" -B "$deps/build-windows/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    cmake --build "$deps/build-windows/$name" -j"$jobs" >/dev/null
    cmake --install "$deps/build-windows/$name" >/dev/null
}

# giflib ships a plain Makefile for Unix shared libraries; its library is these few C files.
build_giflib()
{
    local src="$deps/src/giflib" objects="$deps/build-windows/giflib"
    local files=(dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_hash.c openbsd-reallocarray.c quantize.c)
    say "building giflib"
    rm -rf "$objects"
    mkdir -p "$objects" "$prefix/lib" "$prefix/include"
    local file
    for file in "${files[@]}"; do
        "$host-gcc-posix" -O2 -Wall -c "$src/$file" -o "$objects/${file%.c}.o"
    done
    rm -f "$prefix/lib/libgif.a"
    "$host-ar" rcs "$prefix/lib/libgif.a" "$objects"/*.o
    install -m 644 "$src/gif_lib.h" "$prefix/include/gif_lib.h"
}

build_dependencies()
{
    if [ ! -f "$prefix/lib/libglfw3.a" ]; then
        build_with_cmake glfw "$deps/src/glfw" -DGLFW_BUILD_WIN32=ON \
            -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
    fi
    # Drawn through OpenGL 2.1, as on Linux (scripts/setup.sh); a raylib built otherwise is built again.
    local raylib_gl=(-DOPENGL_VERSION=2.1)
    if [ ! -f "$prefix/lib/libraylib.a" ] || [ "$(cat "$prefix/raylib-built-as" 2>/dev/null)" != "${raylib_gl[*]}" ]; then
        build_with_cmake raylib "$deps/src/raylib" -DPLATFORM=Desktop -DUSE_EXTERNAL_GLFW=ON \
            -DBUILD_EXAMPLES=OFF "${raylib_gl[@]}"
        echo "${raylib_gl[*]}" >"$prefix/raylib-built-as"
    fi
    if [ ! -f "$prefix/lib/libgif.a" ]; then
        build_giflib
    fi
}

build_game()
{
    say "building zephlit.exe"
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" -j"$jobs" >/dev/null
}

# The player's folder: the stripped exe, the assets it reads from its working directory, how to
# start it, and the licences.
package()
{
    local stage="$build/package" folder="$build/package/Zephlit" zip="$build/zephlit-windows.zip"
    rm -rf "$stage" "$zip"
    mkdir -p "$folder/Assets"
    "$host-strip" -o "$folder/zephlit.exe" "$build/zephlit.exe"
    cp "$root/Assets/birddrawing.png" "$folder/Assets/"
    # Windows line ends, for Notepad on older systems.
    sed 's/$/\r/' "$root/platform/windows/README.txt" >"$folder/README.txt"
    # The licence of everything the exe holds, the game's and each library's linked in.
    sed 's/$/\r/' "$root/packaging/licences/windows.txt" >"$folder/COPYRIGHT.txt"
    # Entries in name order with no extra fields; a release (scripts/release.sh) also gives them
    # the same modes and times, whoever builds it.
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        find "$folder" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
        find "$folder" -exec touch --date="@$SOURCE_DATE_EPOCH" {} +
    fi
    (cd "$stage" && find Zephlit | LC_ALL=C sort | TZ=UTC zip -q -X "$zip" -@)
    say "wrote ${zip#"$root"/} ($(du -k "$zip" | cut -f1) KB)"
}

main()
{
    bash "$root/scripts/install-packages.sh" windows "${WINDOWS_PACKAGES[@]}"
    bash "$root/scripts/sources.sh" glfw raylib giflib
    build_dependencies
    build_game
    package
}

main "$@"
