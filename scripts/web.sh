#!/usr/bin/env bash
# Builds the game for the browser into build-web/ and serves it on http://127.0.0.1:PORT/.
#   bash scripts/web.sh [--build-only] [--bench] [PORT]      PORT: default 8080
# Installs emscripten (and, to serve, python3) with apt-get; builds raylib 6.0 and giflib from
# Debian's source packages (scripts/sources.sh) with emscripten into .deps/prefix-web, once.
# build-web/ then holds index.html with index.js and index.wasm (the picture inside it), each with
# its brotli and gzip copies beside it, the page's manifest, icons and offline worker (offline.js),
# the page named by its build's content (scripts/web_build_name.py), and zephlit-web.zip, the same
# files with index.html at the zip's root, a README.txt and the licences' COPYRIGHT.txt, for a
# static host. It is served by scripts/serve_web.py, compressed as static hosts send it.
# --bench also builds the benchmark's bare loop for the browser into build-web/bench/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
prefix="$deps/prefix-web"
build="$root/build-web"

say() { printf 'web: %s\n' "$*"; }
die() { printf 'web: error: %s\n' "$*" >&2; exit 1; }

source "$root/scripts/usage.sh"
usage_help "$@"

build_only=""
bench_option=()
port=8080
for arg in "$@"; do
    case "$arg" in
    --build-only) build_only=yes ;;
    --bench) bench_option=(-DZEPHLIT_WEB_BENCH=ON) ;;
    *)
        [[ "$arg" =~ ^[0-9]+$ ]] && [ "$arg" -ge 1 ] && [ "$arg" -le 65535 ] ||
            usage_error "not an option or a port number: '$arg' (usage: bash scripts/web.sh [--build-only] [--bench] [PORT])"
        port=$arg
        ;;
    esac
done

# emcc's link step runs JavaScript tools that need Debian's node modules (acorn), which a node
# installed elsewhere does not find on its own.
export NODE_PATH=/usr/share/nodejs
# emcmake's CMake must not find the desktop's raylib or GLFW.
unset CMAKE_PREFIX_PATH

# The libraries are built for size, as the game is (platform/web/web.cmake): the bytes a player
# waits for on a slow link. Link-time optimisation across them and the game drops what it never
# calls.
WEB_OPTIMISE="-Oz -flto"
# raylib without what the game never uses: the picture formats other than PNG, the recorded
# input events, the 3D models and the audio, its own F12 screenshot (the game takes F12 before
# raylib sees it, and the browser encodes the game's screenshots), its touch and mouse gestures
# (the page reads touches itself) and its data compression. Plain defines over raylib's config.h:
# raylib's own CUSTOMIZE_BUILD switches other parts on and comes out larger.
RAYLIB_LEAVE_OUT="-DSUPPORT_FILEFORMAT_BMP=0 -DSUPPORT_FILEFORMAT_GIF=0 -DSUPPORT_FILEFORMAT_QOI=0
    -DSUPPORT_FILEFORMAT_DDS=0 -DSUPPORT_AUTOMATION_EVENTS=0 -DSUPPORT_MODULE_RMODELS=0 -DSUPPORT_MODULE_RAUDIO=0
    -DSUPPORT_SCREEN_CAPTURE=0 -DSUPPORT_GESTURES_SYSTEM=0 -DSUPPORT_MOUSE_GESTURES=0 -DSUPPORT_COMPRESSION_API=0"
# The flags reach the compiler through a shell: the folder is quoted, for a clone whose path has
# spaces.
raylib_flags() { echo "-I'$root/platform/web/include'" $RAYLIB_LEAVE_OUT; }
giflib_flags() { echo $WEB_OPTIMISE; }

# Each library is built again when the flags it was built with change.
raylib_built() { [ -f "$prefix/lib/libraylib.a" ] && [ "$(cat "$prefix/lib/raylib.flags" 2>/dev/null)" = "$(raylib_flags) $WEB_OPTIMISE" ]; }
giflib_built()
{
    [ -f "$prefix/lib/libgif.a" ] && [ -f "$prefix/include/gif_lib.h" ] &&
        [ "$(cat "$prefix/lib/gif.flags" 2>/dev/null)" = "$(giflib_flags)" ]
}

build_raylib()
{
    raylib_built && return
    say "building raylib for the web"
    # The compatibility header for GLFW 3.3 calls goes ahead of emscripten's own GLFW header.
    rm -rf "$deps/build/raylib-web"
    emcmake cmake -S "$deps/src/raylib" -B "$deps/build/raylib-web" -DPLATFORM=Web -DBUILD_EXAMPLES=OFF \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_FLAGS="$(raylib_flags)" -DCMAKE_C_FLAGS_RELEASE="$WEB_OPTIMISE -DNDEBUG" \
        >"$deps/build/raylib-web.log" 2>&1 ||
        { cat "$deps/build/raylib-web.log" >&2; die "cannot configure raylib for the web"; }
    cmake --build "$deps/build/raylib-web" -j4 >>"$deps/build/raylib-web.log" 2>&1 ||
        { tail -n 40 "$deps/build/raylib-web.log" >&2; die "cannot build raylib for the web"; }
    cmake --install "$deps/build/raylib-web" >/dev/null
    echo "$(raylib_flags) $WEB_OPTIMISE" >"$prefix/lib/raylib.flags"
}

# The Closure compiler shortens the page's JavaScript (a fifth of the bytes). Debian's is too old
# for this emscripten, so the version emscripten 3.1.6 was made with comes from npm, with its
# native build for Linux, into .deps/closure; the exact versions, so that every build is the same.
CLOSURE_VERSION=20220104.0.0
CLOSURE_PACKAGES=(google-closure-compiler google-closure-compiler-linux google-closure-compiler-java)
closure="$deps/closure/node_modules/.bin/google-closure-compiler"

install_closure()
{
    [ -x "$closure" ] && [ "$(cat "$deps/closure/version" 2>/dev/null)" = "$CLOSURE_VERSION" ] && return
    say "installing the Closure compiler $CLOSURE_VERSION with npm"
    rm -rf "$deps/closure"
    mkdir -p "$deps/closure"
    npm install --prefix "$deps/closure" --no-save --no-package-lock --no-audit --no-fund --loglevel=error \
        "${CLOSURE_PACKAGES[@]/%/@$CLOSURE_VERSION}" >"$deps/build/closure.log" 2>&1 ||
        { cat "$deps/build/closure.log" >&2; die "cannot install the Closure compiler with npm"; }
    "$closure" --version 2>/dev/null | grep -qx "Version: v${CLOSURE_VERSION%%.*}" ||
        die "the Closure compiler in .deps/closure does not run"
    echo "$CLOSURE_VERSION" >"$deps/closure/version"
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
        emcc $(giflib_flags) -c "$src/$file" -o "$objects/${file%.c}.o" ||
            die "cannot compile giflib's $file"
    done
    rm -f "$prefix/lib/libgif.a"
    emar rcs "$prefix/lib/libgif.a" "$objects"/*.o
    cp "$src/gif_lib.h" "$prefix/include/"
    giflib_flags >"$prefix/lib/gif.flags"
}

build_game()
{
    say "building the game into build-web/"
    # An earlier build's picture package, now inside index.wasm.
    rm -f "$build/index.data"
    emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEPHLIT_CLOSURE_COMPILER="$closure" \
        "${bench_option[@]}" >"$deps/build/game-web-configure.log" 2>&1 ||
        { cat "$deps/build/game-web-configure.log" >&2; die "cannot configure the web build"; }
    cmake --build "$build" -j4 || die "cannot build the game for the web"
}

bundle_files=(index.html index.js index.wasm)
# What makes the page installable and playable offline (its manifest, its icons drawn by
# scripts/icons.py, its offline worker), fetched only after the game's first frame; the text
# files among them get compressed copies too, the pictures are compressed already.
install_files=(offline.js manifest.webmanifest icons/favicon.svg)
icon_pictures=(icons/favicon-32.png icons/apple-touch-icon.png icons/icon-192.png icons/icon-512.png
    icons/icon-maskable-512.png)

# Each file beside its brotli and gzip copies, for hosts that serve a file's compressed copy
# when the browser accepts it (scripts/serve_web.py does so too), then a word on how to play it
# (the page does not start from a file on disk).
compressed_files()
{
    local file
    for file in "${bundle_files[@]}" "${install_files[@]}"; do echo "$file" "$file.br" "$file.gz"; done
    printf '%s\n' "${icon_pictures[@]}"
    echo COPYRIGHT.txt README.txt
}

# The page ships without its comments and indentation, which are for its readers: HTML and CSS
# comments, and the script's lines that are comments only (the page has no comment after code,
# nor a line of its text starting with //).
strip_page()
{
    perl -0pi -e 's/<!--.*?-->//gs; s{/\*.*?\*/}{}gs; s{^[ \t]*//[^\n]*\n}{}gm; s/^[ \t]+//gm; s/[ \t]+$//gm; s/\n\n+/\n/g' \
        "$build/index.html"
}

make_zip()
{
    local file
    strip_page
    cp "$root/platform/web/README.txt" "$build/README.txt"
    # The licence of everything the page runs, the game's and each library's built in.
    cp "$root/packaging/licences/web.txt" "$build/COPYRIGHT.txt"
    mkdir -p "$build/icons"
    for file in offline.js manifest.webmanifest "${icon_pictures[@]}" icons/favicon.svg; do
        cp "$root/platform/web/$file" "$build/$file"
    done
    # The page carries its build's name, which its offline worker stores the files under.
    python3 "$root/scripts/web_build_name.py" "$build" >"$build/build-name" ||
        die "cannot name the build"
    for file in "${bundle_files[@]}" "${install_files[@]}"; do
        [ -f "$build/$file" ] || die "build-web/$file is missing"
        # No name or time in the copies: the same bytes from every build of the same files.
        brotli -q 11 -n -f -c "$build/$file" >"$build/$file.br"
        # Zopfli's gzip: what any gzip reads, a twentieth smaller than gzip -9 makes it.
        zopfli --gzip -c "$build/$file" >"$build/$file.gz"
    done
    local zipped
    read -r -a zipped <<<"$(compressed_files | tr '\n' ' ')"
    rm -f "$build/zephlit-web.zip"
    # A release (scripts/release.sh) gives every entry the same mode and time, whoever builds it.
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        (cd "$build" && chmod 644 "${zipped[@]}" && touch --date="@$SOURCE_DATE_EPOCH" "${zipped[@]}")
    fi
    (cd "$build" && cmake -E tar cf zephlit-web.zip --format=zip "${zipped[@]}")
}

main()
{
    bash "$root/scripts/install-packages.sh" web emscripten cmake make dpkg-dev brotli zopfli
    # npm for the Closure compiler: Debian's, unless a node of another make brought its own.
    command -v npm >/dev/null || bash "$root/scripts/install-packages.sh" web npm
    mkdir -p "$deps/build" "$build"
    # The same source trees as the desktop build, fetched once for both libraries.
    raylib_built && giflib_built || bash "$root/scripts/sources.sh" raylib giflib
    build_raylib
    build_giflib
    install_closure
    build_game
    make_zip
    say "built build-web/index.html and build-web/zephlit-web.zip"
    [ -n "$build_only" ] && return

    bash "$root/scripts/install-packages.sh" web python3
    say "serving build-web/ on http://127.0.0.1:$port/, compressed as web hosts serve it (Ctrl+C stops)"
    exec /usr/bin/python3 "$root/scripts/serve_web.py" "$build" "$port"
}

main
