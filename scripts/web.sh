#!/usr/bin/env bash
# Builds the game for the browser into build-web/ and serves it on http://127.0.0.1:PORT/.
#   bash scripts/web.sh [--build-only] [--bench] [PORT]      PORT: default 8080
# Installs emscripten (and, to serve, python3) with apt-get; builds raylib 6.0 and giflib from
# Debian's source packages (scripts/sources.sh) with emscripten into .deps/prefix-web, once.
# build-web/ then holds index.html with index.js, index.wasm and index.data, and
# zephlit-web.zip, the same files with index.html at the zip's root and a README.txt, for a
# static host. It is
# served by scripts/serve_web.py, compressed as static hosts send it.
# --bench also builds the benchmark's bare loop for the browser into build-web/bench/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
prefix="$deps/prefix-web"
build="$root/build-web"

say() { printf 'web: %s\n' "$*"; }
die() { printf 'web: error: %s\n' "$*" >&2; exit 1; }

usage()
{
    echo "usage: bash scripts/web.sh [--build-only] [--bench] [PORT]" >&2
    exit 2
}

build_only=""
bench_option=()
port=8080
for arg in "$@"; do
    case "$arg" in
    --build-only) build_only=yes ;;
    --bench) bench_option=(-DZEPHLIT_WEB_BENCH=ON) ;;
    -h | --help) usage ;;
    *)
        [[ "$arg" =~ ^[0-9]+$ ]] && [ "$arg" -ge 1 ] && [ "$arg" -le 65535 ] ||
            die "not a port number: '$arg' (usage: bash scripts/web.sh [--build-only] [--bench] [PORT])"
        port=$arg
        ;;
    esac
done

# emcc's link step runs JavaScript tools that need Debian's node modules (acorn), which a node
# installed elsewhere does not find on its own.
export NODE_PATH=/usr/share/nodejs
# emcmake's CMake must not find the desktop's raylib or GLFW.
unset CMAKE_PREFIX_PATH

raylib_built() { [ -f "$prefix/lib/libraylib.a" ]; }
giflib_built() { [ -f "$prefix/lib/libgif.a" ] && [ -f "$prefix/include/gif_lib.h" ]; }

build_raylib()
{
    raylib_built && return
    say "building raylib for the web"
    # The compatibility header for GLFW 3.3 calls goes ahead of emscripten's own GLFW header.
    # The flags reach the compiler through a shell: the folder is quoted, for a clone whose path
    # has spaces.
    emcmake cmake -S "$deps/src/raylib" -B "$deps/build/raylib-web" -DPLATFORM=Web -DBUILD_EXAMPLES=OFF \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_FLAGS="-I'$root/platform/web/include'" >"$deps/build/raylib-web.log" 2>&1 ||
        { cat "$deps/build/raylib-web.log" >&2; die "cannot configure raylib for the web"; }
    cmake --build "$deps/build/raylib-web" -j4 >>"$deps/build/raylib-web.log" 2>&1 ||
        { tail -n 40 "$deps/build/raylib-web.log" >&2; die "cannot build raylib for the web"; }
    cmake --install "$deps/build/raylib-web" >/dev/null
}

# giflib has no CMake build: its library sources are compiled into a static libgif.a.
GIFLIB_SOURCES=(dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_hash.c openbsd-reallocarray.c quantize.c)

build_giflib()
{
    giflib_built && return
    say "building giflib for the web"
    local src="$deps/src/giflib" objects="$deps/build/giflib-web" file
    rm -rf "$objects"
    mkdir -p "$objects" "$prefix/lib" "$prefix/include"
    for file in "${GIFLIB_SOURCES[@]}"; do
        emcc -O2 -c "$src/$file" -o "$objects/${file%.c}.o" ||
            die "cannot compile giflib's $file"
    done
    rm -f "$prefix/lib/libgif.a"
    emar rcs "$prefix/lib/libgif.a" "$objects"/*.o
    cp "$src/gif_lib.h" "$prefix/include/"
}

build_game()
{
    say "building the game into build-web/"
    emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "${bench_option[@]}" >"$deps/build/game-web-configure.log" 2>&1 ||
        { cat "$deps/build/game-web-configure.log" >&2; die "cannot configure the web build"; }
    cmake --build "$build" -j4 || die "cannot build the game for the web"
}

# The page, what it loads, and a word on how to play it (it does not start from a file on disk).
bundle_files=(index.html index.js index.wasm index.data README.txt)

make_zip()
{
    local file
    cp "$root/platform/web/README.txt" "$build/README.txt"
    for file in "${bundle_files[@]}"; do
        [ -f "$build/$file" ] || die "build-web/$file is missing"
    done
    rm -f "$build/zephlit-web.zip"
    # A release (scripts/release.sh) gives every entry the same mode and time, whoever builds it.
    # emscripten names the picture's package with a random id (a cache key, unused here): the
    # release names it after the package's contents instead.
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        local id
        id=$(sha256sum "$build/index.data" | sed 's/^\(.\{8\}\)\(.\{4\}\)\(.\{4\}\)\(.\{4\}\)\(.\{12\}\).*/\1-\2-\3-\4-\5/')
        sed -i -E "s/\"package_uuid\":\"[0-9a-f-]{36}\"/\"package_uuid\":\"$id\"/" "$build/index.js"
        (cd "$build" && chmod 644 "${bundle_files[@]}" && touch --date="@$SOURCE_DATE_EPOCH" "${bundle_files[@]}")
    fi
    (cd "$build" && cmake -E tar cf zephlit-web.zip --format=zip "${bundle_files[@]}")
}

main()
{
    bash "$root/scripts/install-packages.sh" web emscripten cmake make dpkg-dev
    mkdir -p "$deps/build" "$build"
    # The same source trees as the desktop build, fetched once for both libraries.
    raylib_built && giflib_built || bash "$root/scripts/sources.sh" raylib giflib
    build_raylib
    build_giflib
    build_game
    make_zip
    say "built build-web/index.html and build-web/zephlit-web.zip"
    [ -n "$build_only" ] && return

    bash "$root/scripts/install-packages.sh" web python3
    say "serving build-web/ on http://127.0.0.1:$port/, gzip-compressed as web hosts serve it (Ctrl+C stops)"
    exec /usr/bin/python3 "$root/scripts/serve_web.py" "$build" "$port"
}

main
