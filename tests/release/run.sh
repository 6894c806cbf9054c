#!/usr/bin/env bash
# The release, tested: builds it with scripts/release.sh and checks
#   - SHA256SUMS against the files, and that each archive holds exactly its files, with the
#     version in every name and in the package, the Windows version information and the metainfo;
#   - the Linux game: the C library it needs (Debian 11's or older), the libraries it loads, and
#     the package's Depends naming every library it opens, GLFW's at run time included;
#   - lintian (no error, no warning), appstreamcli validate and desktop-file-validate;
#   - the .deb installed with apt-get in fresh Debian 11, 12 and 13 roots, its game started there
#     as its desktop entry says and played through splash, menu, score board, play and pause in an
#     X server of this machine, and started from the home folder; in the Debian 11 root the
#     tarball too, unpacked and started from another folder, and its F12 screenshot in the
#     unpacked folder;
#   - the arm64 downloads the same way under emulation (qemu-aarch64-static), in a Debian 11 root
#     for arm64 whose user namespace has a binfmt_misc of its own (scripts/roots.sh; where the
#     kernel gives it none, the part says so and leaves those checks out), then the outside
#     walk-throughs of a whole round, of the signals and of the pad against its game, run by
#     qemu over that root;
#   - the Linux programs' hardening (hardening-check) and the exe's (ASLR, DEP);
#   - a second release build in a clone at another path (with a space and a non-ASCII letter), at
#     another time, with another umask and time zone, whose folders list their files in another
#     order (disorderfs): the same SHA256SUMS, or diffoscope's account of what differs.
# The roots (.deps/roots, scripts/roots.sh) are made once; the packages apt fetches into them are
# kept in .deps/roots/archives/SUITE for later runs. Needs build/tests/outside/xwin (the test
# command builds it). Ends with 'release: all checks passed' or 'release: N check(s) failed'.
#   bash tests/release/run.sh [--only PATTERN]
# --only PATTERN: only the checks whose name the extended regular expression matches
# (tests/only.sh); the build always runs, and each part below that plays or builds again (the
# linters, each root, each tarball, each walk-through under qemu, the second build) is skipped
# whole when none of the names its table (NAME_checks) gives can match. The last line then adds
# how many were left out.
set -uo pipefail
# Name order as the archives have it, and as the checks below write it.
export LC_ALL=C.UTF-8

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
xwin=${XWIN:-$root/build/tests/outside/xwin}
dist=$root/dist
roots=$root/.deps/roots
work=$(mktemp -d)
shots=$work/shots
mkdir -p "$shots"
SUITES=(bullseye bookworm trixie)
TEST_PACKAGES=(lintian appstream desktop-file-utils diffoscope-minimal xvfb xdotool imagemagick unzip binutils devscripts disorderfs qemu-user-static)

say() { printf 'release: %s\n' "$*"; }
die() { printf 'release: error: %s\n' "$*" >&2; exit 1; }

# shellcheck source=../outside/scenes.sh
source "$root/tests/outside/scenes.sh"
# shellcheck source=../../scripts/usage.sh
source "$root/scripts/usage.sh"
usage_help "$@"
# shellcheck source=../../scripts/machine.sh
source "$root/scripts/machine.sh"
only_parse "$@"
[ ${#only_rest[@]} -eq 0 ] || usage_error "unknown argument '${only_rest[0]}' (usage: bash tests/release/run.sh [--only PATTERN])"
# A game in a root starts slower: its loader and Mesa are read afresh from a cold copy.
START_SECONDS=20

# The second build's folder, while disorderfs shows the clone there.
mounted=
trap '[ -n "$mounted" ] && fusermount -u "$mounted"; end_walkthrough' EXIT

[ -x "$xwin" ] || die "no $xwin: run bash scripts/setup.sh --tests && bash scripts/build.sh first"
# The release is built and played in Debian roots, each in a mount namespace of its own.
if why=$(no_mount_namespace) && [ -n "$why" ]; then die "cannot run here: $why (scripts/roots.sh run)"; fi
bash "$root/scripts/install-packages.sh" release "${TEST_PACKAGES[@]}" || exit 1
version=$(sed -n 's/^project(zephlit VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
deb=zephlit_${version}_amd64.deb
tarball=zephlit-$version-linux-x86_64.tar.gz
deb_arm64=zephlit_${version}_arm64.deb
tarball_arm64=zephlit-$version-linux-aarch64.tar.gz
winzip=zephlit-$version-windows-x86_64.zip
webzip=zephlit-$version-web.zip

# --- The build -----------------------------------------------------------------------------
started=$(date +%s)
# The arm64 root where this kernel lets its user namespace run arm64 programs.
if why=$(bash "$root/scripts/roots.sh" can-emulate 2>&1); then
    SUITES+=(bullseye-arm64)
else
    say "the arm64 game is not installed and played here: ${why#roots: error: }"
fi
bash "$root/scripts/roots.sh" build build-arm64 "${SUITES[@]}" || die "cannot make the Debian roots"
say "roots ready in $(($(date +%s) - started)) s"
started=$(date +%s)
bash "$root/scripts/release.sh" >"$work/release.log" 2>&1 || { cat "$work/release.log"; die "the release build failed"; }
cat "$work/release.log"
say "release build in $(($(date +%s) - started)) s"

check "SHA256SUMS names the six files" "$tarball_arm64 $tarball $webzip $winzip $deb $deb_arm64" \
    "$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort | tr '\n' ' ' | sed 's/ $//')"
check "the files match SHA256SUMS" "ok" "$(cd "$dist" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1 && echo ok)"
check "dist/ holds the six files and SHA256SUMS alone" "SHA256SUMS $tarball_arm64 $tarball $webzip $winzip $deb $deb_arm64" \
    "$(cd "$dist" && ls | sort | tr '\n' ' ' | sed 's/ $//')"

# --- What each archive holds ---------------------------------------------------------------
# In the order each archive holds its entries, unsorted: name order, which the archivers give only
# when told to (a folder's own order differs from one file system to the next), and the web zip's
# page first, as web.sh lists them.
listing() { tr '\n' ' ' | sed 's/ $//'; }
# The icon theme's folders, in name order: the six sizes and the scalable icon.
hicolor_icons="$(for size in 128 16 256 32 48 64; do
    d=./usr/share/icons/hicolor/${size}x$size
    printf '%s/ %s/apps/ %s/apps/zephlit.png ' "$d" "$d" "$d"
done)./usr/share/icons/hicolor/scalable/ ./usr/share/icons/hicolor/scalable/apps/ ./usr/share/icons/hicolor/scalable/apps/zephlit.svg"
check "the .deb holds the game, its picture, icons, desktop entry, metainfo and documentation" \
    "./ ./usr/ ./usr/games/ ./usr/games/zephlit ./usr/share/ ./usr/share/applications/ ./usr/share/applications/zephlit.desktop ./usr/share/doc/ ./usr/share/doc/zephlit/ ./usr/share/doc/zephlit/changelog.gz ./usr/share/doc/zephlit/copyright ./usr/share/icons/ ./usr/share/icons/hicolor/ $hicolor_icons ./usr/share/man/ ./usr/share/man/man6/ ./usr/share/man/man6/zephlit.6.gz ./usr/share/metainfo/ ./usr/share/metainfo/org.example.zephlit.metainfo.xml ./usr/share/zephlit/ ./usr/share/zephlit/Assets/ ./usr/share/zephlit/Assets/birddrawing.png" \
    "$(dpkg-deb --fsys-tarfile "$dist/$deb" | tar -t | listing)"
check "the tarball holds Zephlit/ with its launcher, the game, its picture and two texts" \
    "Zephlit/ Zephlit/Assets/ Zephlit/Assets/birddrawing.png Zephlit/COPYRIGHT.txt Zephlit/README.txt Zephlit/bin/ Zephlit/bin/zephlit Zephlit/zephlit" \
    "$(tar -tzf "$dist/$tarball" | listing)"
check "the Windows zip holds Zephlit/ with the exe, its picture, its text and its licences" \
    "Zephlit/ Zephlit/Assets/ Zephlit/Assets/birddrawing.png Zephlit/COPYRIGHT.txt Zephlit/README.txt Zephlit/zephlit.exe" \
    "$(unzip -Z1 "$dist/$winzip" | listing)"
check "the web zip holds the page and its two files, its offline worker, manifest and SVG icon, each with its brotli and gzip copies, its icons, its licences and its text" \
    "index.html index.html.br index.html.gz index.js index.js.br index.js.gz index.wasm index.wasm.br index.wasm.gz offline.js offline.js.br offline.js.gz manifest.webmanifest manifest.webmanifest.br manifest.webmanifest.gz icons/favicon.svg icons/favicon.svg.br icons/favicon.svg.gz icons/favicon-32.png icons/apple-touch-icon.png icons/icon-192.png icons/icon-512.png icons/icon-maskable-512.png COPYRIGHT.txt README.txt" \
    "$(unzip -Z1 "$dist/$webzip" | listing)"
# The web zip's three files as a host sends them gzip-compressed: within the benchmark's goal.
gzip_goal=$(sed -n 's/^const long gzipGoalBytes = \([0-9]*\) \* 1000;/\1000/p' "$root/bench/goals.h")
gzip_total=$(unzip -Z -l "$dist/$webzip" index.html.gz index.js.gz index.wasm.gz | awk '$NF ~ /\.gz$/ { n += $4 } END { print n + 0 }')
check "the web zip's index.html, index.js and index.wasm come to at most ${gzip_goal:-?} bytes gzip in all" yes \
    "$([ -n "$gzip_goal" ] && [ "$gzip_total" -gt 0 ] && [ "$gzip_total" -le "$gzip_goal" ] && echo yes || echo "no: $gzip_total")"
check "every tar entry is root's, at the last commit's time" "0/0 $(git -C "$root" log -1 --format=%ct)" \
    "$(tar --numeric-owner --full-time -tvzf "$dist/$tarball" | awk '{ print $2, $4 " " $5 }' | sort -u |
        while read -r owner day time; do echo "$owner $(date -u -d "$day $time UTC" +%s)"; done | sort -u | listing)"

unpacked=$work/unpacked
mkdir -p "$unpacked/deb" "$unpacked/win"
dpkg-deb -x "$dist/$deb" "$unpacked/deb"
tar -xzf "$dist/$tarball" -C "$unpacked"
unzip -q "$dist/$winzip" -d "$unpacked/win"
check "the package's version" "$version" "$(dpkg-deb -f "$dist/$deb" Version)"
check "the metainfo's release" "$version" \
    "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$unpacked/deb/usr/share/metainfo/org.example.zephlit.metainfo.xml")"
check "the exe's version information" "$version $version" \
    "$(strings -el "$unpacked/win/Zephlit/zephlit.exe" | grep -A1 -x 'FileVersion\|ProductVersion' | grep -x "$version" | listing)"
check "the tarball's game is the package's" "$(sha256sum <"$unpacked/deb/usr/games/zephlit")" \
    "$(sha256sum <"$unpacked/Zephlit/bin/zephlit")"
# The arm64 downloads hold the same files, the programs built for arm64.
mkdir -p "$unpacked/arm64/deb"
dpkg-deb -x "$dist/$deb_arm64" "$unpacked/arm64/deb"
tar -xzf "$dist/$tarball_arm64" -C "$unpacked/arm64"
check "arm64: the .deb holds what the amd64 one holds" "$(dpkg-deb --fsys-tarfile "$dist/$deb" | tar -t | listing)" \
    "$(dpkg-deb --fsys-tarfile "$dist/$deb_arm64" | tar -t | listing)"
check "arm64: the tarball holds what the x86-64 one holds" "$(tar -tzf "$dist/$tarball" | listing)" \
    "$(tar -tzf "$dist/$tarball_arm64" | listing)"
check "arm64: the package's version and architecture" "$version arm64" \
    "$(dpkg-deb -f "$dist/$deb_arm64" Version Architecture | sed 's/^[^:]*: //' | listing)"
check "arm64: the tarball's game is the package's" "$(sha256sum <"$unpacked/arm64/deb/usr/games/zephlit")" \
    "$(sha256sum <"$unpacked/arm64/Zephlit/bin/zephlit")"
# Each tarball's text names the machine it is for, and nothing of its template is left unfilled.
# tag | folder unpacked | its first line
TARBALL_TEXTS=(
    "|$unpacked/Zephlit|Zephlit $version for Linux (64-bit x86)"
    "arm64: |$unpacked/arm64/Zephlit|Zephlit $version for Linux (64-bit ARM)"
)
for row in "${TARBALL_TEXTS[@]}"; do
    IFS='|' read -r tag folder first <<<"$row"
    check "${tag}the tarball's README.txt says what it is for: $first" "$first, no @ left" \
        "$(head -n1 "$folder/README.txt"), $(grep -q '@[A-Z]*@' "$folder/README.txt" && echo "@ left" || echo "no @ left")"
done

# --- The licences in each download ---------------------------------------------------------
# Each download's licence file names every library its program links in, as its link lines show
# (tests/release/licences.py), and the runtime its compiler builds in unasked, and quotes each
# licence it names. The link lines are the release build's own, left in its build folders.
tree=$root/build-release/zephlit-$version
link_lines() { ls "$1"/CMakeFiles/zephlit.dir/link.txt "$1"/CMakeFiles/zephlit.dir/*.rsp 2>/dev/null; }
check_licences() # NAME FILE BUILD_FOLDER [ALWAYS...]
{
    local name=$1 file=$2 build=$3 found
    shift 3
    [ -f "$file" ] || { fail "$name has no licence file"; return; }
    # shellcheck disable=SC2046 # one file a word
    found=$(/usr/bin/python3 "$root/tests/release/licences.py" "$file" $(link_lines "$build") --always "$@" 2>&1) &&
        pass "$name: its licence file names and quotes the licence of everything it holds ($found)" ||
        fail "$name: its licence file: $(listing <<<"$found")"
}
check_licences "the .deb" "$unpacked/deb/usr/share/doc/zephlit/copyright" "$roots/build-bullseye/build/game"
check_licences "the tarball" "$unpacked/Zephlit/COPYRIGHT.txt" "$roots/build-bullseye/build/game"
check_licences "arm64: the .deb" "$unpacked/arm64/deb/usr/share/doc/zephlit/copyright" "$roots/build-bullseye-arm64/build/game"
check_licences "arm64: the tarball" "$unpacked/arm64/Zephlit/COPYRIGHT.txt" "$roots/build-bullseye-arm64/build/game"
check_licences "the Windows zip" "$unpacked/win/Zephlit/COPYRIGHT.txt" "$tree/build-windows" "MinGW-w64 runtime" winpthreads
mkdir -p "$unpacked/web"
unzip -q "$dist/$webzip" COPYRIGHT.txt -d "$unpacked/web"
check_licences "the web zip" "$unpacked/web/COPYRIGHT.txt" "$tree/build-web" "emscripten runtime" musl libc++ libc++abi compiler-rt

# --- The Linux games' needs and hardening ----------------------------------------------------
# The game GAME and the tarball's launcher LAUNCHER of the package PACKAGE, built in BUILD_ROOT
# (whose Debian 11 says which package has each library), LOADER their dynamic loader; TAG starts
# each check's name.
check_linux_game()
{
    local game=$1 launcher=$2 package=$3 build_root=$4 loader=$5 tag=$6
    newest_glibc=$(objdump -T "$game" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -n1)
    say "${tag}the Linux game needs $newest_glibc"
    check "${tag}the Linux game needs no C library newer than Debian 11's (2.31)" "yes" \
        "$(printf '%s\nGLIBC_2.31\n' "$newest_glibc" | sort -V | tail -n1 | grep -qx GLIBC_2.31 && echo yes)"

    # As Debian's own packages are built (devscripts' hardening-check: PIE, stack protector,
    # fortified calls, RELRO, immediate binding).
    for program in "$game" "$launcher"; do
        hardening=$(hardening-check "$program" 2>&1)
        sed 's/^/release: /' <<<"$hardening"
        check "${tag}hardening-check passes for ${program#"$unpacked"/}" "" \
            "$(grep -E '^ (Position Independent Executable|Stack protected|Fortify Source functions|Read-only relocations|Immediate binding):' <<<"$hardening" | grep -v ': yes' | listing)"
    done
    check "${tag}the Linux game loads only the C library, libGL and libX11" \
        "$loader libGL.so.1 libX11.so.6 libc.so.6 libdl.so.2 libm.so.6 libpthread.so.0" \
        "$(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | listing)"
    check "${tag}no build path in the downloads' programs" "" \
        "$(grep -l -a -F -e "$root" -e /build/ "$game" "$launcher" "$unpacked/win/Zephlit/zephlit.exe" 2>/dev/null | listing)"
    depends=$(dpkg-deb -f "$package" Depends)
    depends_names=$(tr ',' '\n' <<<"$depends" | sed 's/ *(.*//; s/ //g')
    check "${tag}the package names each dependency once" "" "$(sort <<<"$depends_names" | uniq -d | listing)"
    # The libraries the game opens: those it links and those GLFW opens by name as it starts, which
    # are the versioned library names the program holds, less those GLFW opens only for what the
    # game never asks for (OpenGL ES, OSMesa and Vulkan contexts; EGL it asks for on Wayland), and
    # less those it opens only where they are there (libdecor, which the package recommends). Each
    # one's Debian 11 package must come with the game's: named in Depends, or in the Depends of a
    # package named there (libGLX.so.0, which GLFW tries before libGL.so.1, comes with libgl1).
    never_asked=" libGLES_CM.so.1 libGLESv1_CM.so.1 libGLESv2.so.2 libOSMesa.so.6 libOSMesa.so.8 libOpenGL.so.0 libvulkan.so.1 "
    where_there=" libdecor-0.so.0 "
    opened=$({
        readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
        strings -a "$game" | grep -E '^lib[A-Za-z0-9_+-]+\.so\.[0-9]+$' | while read -r name; do
            [[ "$never_asked$where_there" == *" $name "* ]] || echo "$name"
        done
    } | sort -u)
    check "${tag}the Linux game opens libdecor where it is there" "libdecor-0.so.0" \
        "$(strings -a "$game" | grep -x -F -e libdecor-0.so.0 | sort -u | listing)"
    check "${tag}the package recommends libdecor and a plugin of it" "libdecor-0-0, libdecor-0-plugin-1-cairo" \
        "$(dpkg-deb -f "$package" Recommends)"
    say "${tag}the Linux game opens: $(listing <<<"$opened")"
    # Each library's package, then the packages Depends brings, as Debian 11 has them.
    # shellcheck disable=SC2016,SC2086
    owners=$(bash "$root/scripts/roots.sh" run "$build_root" sh -c '
        for name in "$@"; do dpkg -S "*/$name" 2>/dev/null | sed -n "s|^\([^:]*\):[^ ]*: .*/$name\$|$name \1|p" | head -n1; done
        echo brought: $(dpkg-query -W -f "\${Depends}\n" '"$(listing <<<"$depends_names")"' 2>/dev/null | tr "," "\n" | sed "s/ *(.*//; s/|.*//; s/:.*//")
    ' owners $opened)
    brought=" $(listing <<<"$depends_names") $(sed -n 's/^brought: //p' <<<"$owners") "
    check "${tag}the package brings every library the game opens" "" "$(while read -r name package; do
        [ "$name" = brought: ] && continue
        [[ "$brought" == *" $package "* ]] || echo "$name ($package)"
    done <<<"$owners" | listing)"
    check "${tag}every library the game opens has a Debian 11 package" "$(listing <<<"$opened")" \
        "$(grep -v '^brought: ' <<<"$owners" | cut -d' ' -f1 | sort -u | listing)"
}
check_linux_game "$unpacked/deb/usr/games/zephlit" "$unpacked/Zephlit/zephlit" "$dist/$deb" "$roots/build-bullseye" \
    ld-linux-x86-64.so.2 ""
check_linux_game "$unpacked/arm64/deb/usr/games/zephlit" "$unpacked/arm64/Zephlit/zephlit" "$dist/$deb_arm64" \
    "$roots/build-bullseye-arm64" ld-linux-aarch64.so.1 "arm64: "
check "arm64: the programs are for 64-bit ARM" "AArch64 AArch64" \
    "$(readelf -h "$unpacked/arm64/deb/usr/games/zephlit" "$unpacked/arm64/Zephlit/zephlit" | sed -n 's/^ *Machine: *//p' | listing)"
# The exe with ASLR (64-bit too) and DEP.
characteristics=$(objdump -p "$unpacked/win/Zephlit/zephlit.exe" | sed -n '/^DllCharacteristics/,/^[A-Z]/p' | awk 'NF == 1 { print $1 }' | sort | listing)
say "the exe's DllCharacteristics: $characteristics"
check "the exe has ASLR with high-entropy addresses and DEP" "DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT" \
    "$(tr ' ' '\n' <<<"$characteristics" | grep -x -e DYNAMIC_BASE -e HIGH_ENTROPY_VA -e NX_COMPAT | listing)"

# --- Linters -------------------------------------------------------------------------------
# Each group's table: the names its checks print (tests/only.sh).
linters_checks()
{
    printf '%s\n' \
        "lintian reports no error or warning" \
        "arm64: lintian reports no error or warning" \
        "appstreamcli validate --pedantic passes" \
        "desktop-file-validate passes"
}

linters()
{
    lintian_out=$(lintian --pedantic --info --display-experimental "$dist/$deb" 2>&1 | grep -v 'running with root privileges')
    echo "lintian: ${lintian_out:-(nothing to report)}"
    check "lintian reports no error or warning" "" "$(grep '^[EW]:' <<<"$lintian_out")"
    lintian_out=$(lintian --pedantic --info --display-experimental "$dist/$deb_arm64" 2>&1 | grep -v 'running with root privileges')
    echo "lintian (arm64): ${lintian_out:-(nothing to report)}"
    check "arm64: lintian reports no error or warning" "" "$(grep '^[EW]:' <<<"$lintian_out")"
    appstream_out=$(appstreamcli validate --no-net --pedantic "$unpacked"/deb/usr/share/metainfo/*.metainfo.xml 2>&1)
    echo "appstreamcli: $appstream_out"
    check "appstreamcli validate --pedantic passes" "0" "$(appstreamcli validate --no-net --pedantic "$unpacked"/deb/usr/share/metainfo/*.metainfo.xml >/dev/null 2>&1; echo $?)"
    check "desktop-file-validate passes" "" "$(desktop-file-validate "$unpacked/deb/usr/share/applications/zephlit.desktop" 2>&1)"
}
only_group linters

# --- Installed in fresh roots --------------------------------------------------------------
# A copy of SUITE's bare root with the package installed by apt-get, as a player installs it.
install_in_root()
{
    local suite=$1 package
    local scratch=$work/root-$suite cache=$roots/archives/$suite
    package=$(package_for "$suite")
    cp -a "$roots/$suite" "$scratch"
    mkdir -p "$cache"
    cp "$cache"/*.deb "$scratch/var/cache/apt/archives/" 2>/dev/null
    cp "$dist/$package" "$scratch/tmp/"
    bash "$root/scripts/roots.sh" run "$scratch" sh -c "apt-get -q update && DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/$package" \
        >"$work/install-$suite.log" 2>&1
    local status=$?
    cp -n "$scratch"/var/cache/apt/archives/*.deb "$cache/" 2>/dev/null
    rm -f "$cache/$package"
    return $status
}
# The .deb for a root: bullseye-arm64 takes the arm64 one.
package_for() { case $1 in *-arm64) echo "$deb_arm64" ;; *) echo "$deb" ;; esac; }

# The game in ROOT, from FOLDER, as PROGRAM: the scenes' start_game.
in_root_game=()
start_game()
{
    bash "$root/scripts/roots.sh" run "${in_root_game[@]}" >"$work/log" 2>&1 &
    game_pid=$!
}

# The installs run side by side, in the background; `installed` tells whether the install in the
# root of `suite` was started and went well.
declare -A install_pid=() install_status=()
start_install() { install_in_root "$1" & install_pid[$1]=$!; }
installed() { [ "${install_status[$suite]-}" = ok ]; }
# Waits for the install in the root of `suite` and checks it.
check_install()
{
    if wait "${install_pid[$suite]}"; then
        install_status[$suite]=ok
        pass "$suite: apt-get install ./$(package_for "$suite")"
    else
        install_status[$suite]=failed
        tail -n 20 "$work/install-$suite.log"
        fail "$suite: apt-get install ./$(package_for "$suite")"
    fi
}

brings_libdecor_checks()
{
    printf '%s\n' \
        "$suite: apt brings libdecor with the game"
}

# Debian 11 has no libdecor; apt brings what the package recommends from Debian 12 on.
brings_libdecor()
{
    installed || return
    check "$suite: apt brings libdecor with the game" "install ok installed" \
        "$(bash "$root/scripts/roots.sh" run "$work/root-$suite" dpkg-query -W -f '${Status}' libdecor-0-0 2>&1)"
}

play_installed_checks()
{
    walk_splash_checks
    walk_menu_checks
    walk_scoreboard_checks
    walk_play_checks
    walk_from_elsewhere_checks
    walk_on_opengl_2_1_checks "$suite: "
}

# The installed game in the root of `suite`.
play_installed()
{
    installed || return
    scratch=$work/root-$suite
    entry=$scratch/usr/share/applications/zephlit.desktop
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    path_line=$(sed -n 's/^Path=//p' "$entry")
    in_root_game=("$scratch" sh -c 'cd "$1" && exec "$2"' start "$path_line" "$exec_line")
    say "$suite: the installed game, started as its desktop entry says ($exec_line in $path_line)"
    walk_splash
    walk_menu
    walk_scoreboard
    walk_play
    say "$suite: the installed game, started from the home folder (cd ~ && zephlit)"
    in_root_game=("$scratch" sh -c 'cd ~ && exec /usr/games/zephlit')
    walk_from_elsewhere
    walk_on_opengl_2_1 "$suite: " "$scratch" sh -c 'cd ~ && exec /usr/games/zephlit'
}

walk_on_opengl_2_1_checks() # TAG
{
    walk_splash_checks
    walk_menu_checks
    walk_play_checks
    printf '%s\n' \
        "${1}OpenGL 2.1: the log names the path"
}

# The game in a root on a driver that offers OpenGL 2.1 alone (a Raspberry Pi 3's, an older
# laptop's): played through splash, menu and play, and its log naming the path. TAG starts each
# check's name; the rest is the root and the command, as for in_root_game.
walk_on_opengl_2_1()
{
    local tag=$1
    shift
    in_root_game=("$1" env MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120 "${@:2}")
    say "${tag}the game on a driver offering OpenGL 2.1 alone"
    walk_splash
    wait_log "drawing with OpenGL"
    check "${tag}OpenGL 2.1: the log names the path" "1" \
        "$(grep -c "INFO: DISPLAY: OpenGL 3.3 not offered by the driver (OpenGL 2.1 Mesa [^)]*): drawing with OpenGL 2.1" "$work/log")"
    walk_menu
    walk_play
}

# --- The tarball in Debian 11 --------------------------------------------------------------
play_tarball_checks()
{
    walk_splash_checks
    walk_menu_checks
    walk_scoreboard_checks
    walk_play_checks
    walk_on_opengl_2_1_checks "${tag}tarball: "
    printf '%s\n' \
        "${tag}tarball: F12 saves the screenshot into the unpacked folder" \
        "${tag}tarball: Exit Game ends the game with status 0" \
        "${tag}tarball in /opt: F12 saves into the player's pictures folder" \
        "${tag}tarball in /opt: Ctrl+F12 saves there too" \
        "${tag}tarball in /opt: Exit Game ends the game with status 0"
}

# Unpacked where a player might, started from elsewhere; the libraries it needs are there with
# the package's dependencies. The tarball `file` in the root of `suite`; `tag` starts each
# check's name.
play_tarball()
{
    scratch=$work/root-$suite
    if installed && [ -d "$scratch/usr/share/zephlit" ]; then
        mkdir -p "$scratch/root/Downloads"
        tar -xzf "$dist/$file" -C "$scratch/root/Downloads"
        folder=$scratch/root/Downloads/Zephlit
        in_root_game=("$scratch" sh -c 'cd / && exec /root/Downloads/Zephlit/zephlit')
        say "$suite: the tarball's game, started from / as /root/Downloads/Zephlit/zephlit"
        walk_splash
        walk_menu
        walk_scoreboard
        walk_play
        start_game
        window=$(wait_title "Zephlit Main Menu" "$START_SECONDS") || fail "${tag}tarball: no menu on the second start"
        focus_game
        menu_drawn
        press_key F12
        wait_log '\[screenshot000.png\] Screenshot taken successfully'
        check "${tag}tarball: F12 saves the screenshot into the unpacked folder" "PNG 800x450" \
            "$(identify -format '%m %wx%h' "$folder/screenshot000.png" 2>&1)"
        click_at 690 390
        wait_exit "$EXIT_SECONDS"
        check "${tag}tarball: Exit Game ends the game with status 0" "0" "$status"

        # Unpacked where the player cannot write (/opt, as root), played by a player (nobody): the
        # captures go to their pictures folder, named in full in the log.
        tar -xzf "$dist/$file" -C "$scratch/opt"
        chmod -R a-w "$scratch/opt/Zephlit"
        mkdir -p "$scratch/tmp/player"
        chown nobody "$scratch/tmp/player"
        in_root_game=("$scratch" env HOME=/tmp/player setpriv --reuid=nobody --regid=nogroup --clear-groups
            sh -c 'cd / && exec /opt/Zephlit/zephlit')
        say "$suite: the tarball unpacked in /opt, started by a player"
        start_game
        if window=$(wait_title "Zephlit Main Menu" "$START_SECONDS"); then
            focus_game
            capture_from_the_menu /tmp/player/Pictures/Zephlit/screenshot000.png /tmp/player/Pictures/Zephlit/screenrec000.gif
            check "${tag}tarball in /opt: F12 saves into the player's pictures folder" "PNG 800x450" \
                "$(identify -format '%m %wx%h' "$scratch/tmp/player/Pictures/Zephlit/screenshot000.png" 2>&1)"
            check "${tag}tarball in /opt: Ctrl+F12 saves there too" "GIF 800x450" \
                "$(identify -format '%m %Wx%H\n' "$scratch/tmp/player/Pictures/Zephlit/screenrec000.gif" 2>&1 | sort -u | listing)"
            click_at 690 390
            wait_exit "$EXIT_SECONDS"
            check "${tag}tarball in /opt: Exit Game ends the game with status 0" "0" "$status"
        else
            fail "${tag}tarball in /opt: no menu for the player"
        fi
        walk_on_opengl_2_1 "${tag}tarball: " "$scratch" sh -c 'cd / && exec /root/Downloads/Zephlit/zephlit'
    else
        fail "no $suite root with the package installed for the tarball"
    fi
}
# The tarballs played, each in a root: "suite file", an arm64 one where this machine emulates arm64.
TARBALLS=("bullseye $tarball")
[[ " ${SUITES[*]} " != *" bullseye-arm64 "* ]] || TARBALLS+=("bullseye-arm64 $tarball_arm64")
# Sets suite, file and tag (what starts each check's name) for a row of TARBALLS.
tarball_row()
{
    read -r suite file <<<"$1"
    tag=$([[ $suite == *-arm64 ]] && echo "arm64: ")
}

# Each root a check wants is installed, side by side; each install is checked, then played, in
# order.
start_xvfb
for suite in "${SUITES[@]}"; do
    wanted=$(only_wants "$suite: apt-get install ./$(package_for "$suite")" && echo yes)
    only_may_run brings_libdecor && wanted=yes
    only_may_run play_installed && wanted=yes
    for row in "${TARBALLS[@]}"; do
        [[ $row == "$suite "* ]] || continue
        tarball_row "$row"
        only_may_run play_tarball && wanted=yes
    done
    [ -z "$wanted" ] || start_install "$suite"
done
for suite in "${SUITES[@]}"; do
    if [ -n "${install_pid[$suite]-}" ]; then check_install; else only_left_out=$((only_left_out + 1)); fi
    [ "${suite%-arm64}" = bullseye ] || only_group brings_libdecor
    only_group play_installed
done
for row in "${TARBALLS[@]}"; do
    tarball_row "$row"
    only_group play_tarball
done

# --- The arm64 game's walk-throughs under qemu ---------------------------------------------
# The outside walk-throughs of a whole round, of the signals and of the pad against the arm64
# tarball's game, run by qemu-aarch64-static on Debian 11's arm64 libraries: the package's
# Depends and Mesa's llvmpipe, unpacked (scripts/roots.sh libs), which needs no binfmt_misc; and
# the pad's stand-in built for arm64. The screens' walk-through is left out: at 200 % the
# emulated game draws 4 or 5 frames a second.
# Readies the emulated game for the first walk-through that wants it; whether it is ready.
emulated_status=
emulated_ready()
{
    if [ -z "$emulated_status" ]; then
        emulated_status=failed
        depends_arm64=$(dpkg-deb -f "$dist/$deb_arm64" Depends | tr ',' '\n' | sed 's/ *(.*//; s/ //g')
        # shellcheck disable=SC2086 # the names are words
        if bash "$root/scripts/roots.sh" libs bullseye arm64 $depends_arm64 libgl1-mesa-dri libglx-mesa0; then
            arm64_root=$roots/libs-bullseye-arm64
            emulated=$work/arm64-game
            mkdir -p "$emulated"
            # A player starts the game too: from a clone no other user can read, qemu's libraries
            # are linked (or copied) where they can.
            if ! player_reaches "$arm64_root/lib"; then
                # Linked where the clone's file system is this folder's, else copied (a link
                # across mounts fails, leaving a part of the tree behind it).
                cp -al "$arm64_root" "$work/arm64-libs" 2>/dev/null ||
                    { rm -rf "$work/arm64-libs" && cp -a "$arm64_root" "$work/arm64-libs"; }
                arm64_root=$work/arm64-libs
                say "arm64: a player cannot read $roots; qemu's libraries linked or copied into $arm64_root"
            fi
            tar -xzf "$dist/$tarball_arm64" -C "$emulated"
            build_root=$roots/build-bullseye-arm64
            mkdir -p "$build_root/build/pads"
            cp "$root"/tests/support/pads/evdev_pads.[ch] "$build_root/build/pads/"
            (
                flock 7
                bash "$root/scripts/roots.sh" run "$build_root" aarch64-linux-gnu-gcc -O2 -Wall -shared -fPIC -pthread \
                    -o /build/pads/libzephlit_evdev_pads.so /build/pads/evdev_pads.c -ldl
            ) 7>"$build_root.lock" || fail "arm64: the pad's stand-in does not build"
            cp "$build_root/build/pads/libzephlit_evdev_pads.so" "$emulated/"
            # The game as the walk-throughs start it; a player (nobody) starts it too.
            printf '#!/bin/sh\nexec /usr/bin/qemu-aarch64-static -L %q %q "$@"\n' "$arm64_root" "$emulated/Zephlit/bin/zephlit" \
                >"$emulated/zephlit"
            chmod 755 "$work" "$emulated/zephlit"
            emulated_status=ready
        else
            fail "arm64: no Debian 11 arm64 libraries for the walk-throughs under qemu"
        fi
    fi
    [ "$emulated_status" = ready ]
}

emulated_walk_checks() # [GL GLSL]
{
    printf '%s\n' \
        "arm64 under qemu: $walk.sh${1:+ on OpenGL $1}, * checks in * s"
}

# The outside walk-through `walk` (tests/outside/WALK.sh) against the emulated game; with a
# version, on a driver capped at that OpenGL.
emulated_walk()
{
    emulated_ready || return
    local gl=${1:-} glsl=${2:-} on= log=$work/arm64-$walk${1:+-$1}.log
    [ -z "$gl" ] || on=" on OpenGL $gl"
    started=$(date +%s)
    env ${gl:+MESA_GL_VERSION_OVERRIDE=$gl MESA_GLSL_VERSION_OVERRIDE=$glsl} \
        XWIN=$xwin ZEPHLIT=$emulated/zephlit PADS=$emulated/libzephlit_evdev_pads.so \
        START_SECONDS=$START_SECONDS bash "$root/tests/outside/$walk.sh" "$shots/arm64" >"$log" 2>&1
    walk_status=$?
    took=$(($(date +%s) - started))
    if [ "$walk_status" -eq 0 ]; then
        pass "arm64 under qemu: $walk.sh$on, $(grep -c '^ok ' "$log") checks in $took s"
    else
        sed 's/^/arm64 under qemu: /' "$log"
        fail "arm64 under qemu: $walk.sh$on ($(grep -c '^FAIL ' "$log") failed, in $took s)"
    fi
}
for walk in walkthrough signals gamepad; do only_group emulated_walk; done
# The whole round again on drivers capped as the Raspberry Pis' cap them: the Pi 4's and 5's
# OpenGL 3.1, the Pi 3's 2.1.
walk=walkthrough
only_group emulated_walk 3.1 140
only_group emulated_walk 2.1 120

# --- The same again, elsewhere -------------------------------------------------------------
second_build_checks()
{
    printf '%s\n' \
        "the second clone lists its folders in reverse name order" \
        "a second build elsewhere gives the same SHA256SUMS"
}

# Another clone at another path, a little later, with another umask and time zone; the
# libraries' sources and prefixes are this clone's.
# The clone is read through disorderfs, which lists every folder in reverse name order (this
# machine's ext4 lists them by a hash of the names): a step that takes files in the order a folder
# lists them gives other bytes there. The path it is read at has a space and a letter beyond
# ASCII, as "My Games" and many home folders have.
second_build()
{
    if why=$(no_fuse) && [ -n "$why" ]; then
        say "left out here: a second build elsewhere ($why: disorderfs cannot show it in another order)"
        return
    fi
    clone=$work/elsewhere/clone
    second="$work/second cöpy/zephlit"
    git clone -q "$root" "$clone" && git -C "$clone" checkout -q "$(git -C "$root" rev-parse HEAD)"
    mkdir -p "$second"
    if disorderfs --quiet --sort-dirents=yes --reverse-dirents=yes "$clone" "$second"; then
        mounted=$second
        # The clone's own first four folders, in reverse name order, against the mount's as listed.
        check "the second clone lists its folders in reverse name order" \
            "$(find "$clone" -mindepth 1 -maxdepth 1 -type d ! -name '.*' | sed 's|.*/||' | sort -r | head -n4 | listing)" \
            "$(find "$second" -mindepth 1 -maxdepth 1 -type d ! -name '.*' | sed 's|.*/||' | head -n4 | listing)"
    else
        fail "disorderfs cannot show the clone in another order"
    fi
    ln -s "$root/.deps" "$second/.deps"
    started=$(date +%s)
    (umask 077 && TZ=Pacific/Kiritimati bash "$second/scripts/release.sh") >"$work/second.log" 2>&1 ||
        { cat "$work/second.log"; fail "the second release build failed"; }
    say "second release build in $(($(date +%s) - started)) s"
    echo "SHA256SUMS of the two builds, this clone's then the second's:"
    paste -d'\n' "$dist/SHA256SUMS" "$second/dist/SHA256SUMS" 2>/dev/null | sed 's/^/  /'
    if cmp -s "$dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
        pass "a second build elsewhere gives the same SHA256SUMS"
    else
        fail "a second build elsewhere gives other files"
        for file in "$deb" "$tarball" "$deb_arm64" "$tarball_arm64" "$winzip" "$webzip"; do
            cmp -s "$dist/$file" "$second/dist/$file" && continue
            echo "diffoscope $file:"
            diffoscope --text - "$dist/$file" "$second/dist/$file" 2>&1 | head -n 200
        done
    fi
}
only_group second_build

if [ -n "$only" ] && [ $((passes + failures)) -eq 0 ]; then
    fail "--only '$only' matches no check of the release part"
fi
if [ "$failures" -gt 0 ]; then
    echo "release: $failures check(s) failed$(only_summary)"
    exit 1
fi
echo "release: all checks passed$(only_summary)"
