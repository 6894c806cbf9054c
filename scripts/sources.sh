#!/usr/bin/env bash
# Fetches Debian's source packages of the libraries the game builds from and unpacks each into
# .deps/src/NAME, one tree that every target (Linux, Windows, the browser) builds its own copy from.
#   bash scripts/sources.sh [NAME...]     NAME: glfw, raylib, giflib (default: all)
# apt runs with its own configuration under .deps/apt, from the Debian mirror this machine's apt
# names; it checks the signed indexes and the files' checksums. Trees already there are kept.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"

# name, Debian source package, version, suite
SOURCES=(
    "glfw glfw3 3.4-3 trixie"
    "raylib raylib 6.0+ds-2 sid"
    "giflib giflib 5.2.1-2.5+deb12u1 bookworm"
)

say() { printf 'sources: %s\n' "$*"; }
die() { printf 'sources: error: %s\n' "$*" >&2; exit 1; }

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

apt_ready=""
prepare_private_apt()
{
    [ -n "$apt_ready" ] && return
    read_machine_mirror
    mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
    local entry suites=()
    for entry in "${SOURCES[@]}"; do
        set -- $entry
        [[ " ${suites[*]} " == *" $4 "* ]] || suites+=("$4")
    done
    local suite
    for suite in "${suites[@]}"; do
        echo "deb-src [signed-by=$keyring] $mirror $suite main"
    done > "$deps/apt/sources.list"
    say "reading source indexes for ${suites[*]} from $mirror"
    private_apt update >/dev/null || die "cannot read the signed source indexes from $mirror"
    apt_ready=yes
}

# Downloads PACKAGE=VERSION (checksums checked against the signed index) and unpacks it into DIR.
fetch_source()
{
    local name=$1 package=$2 version=$3 suite=$4
    local dir="$deps/src/$name"
    [ -f "$dir/.unpacked" ] && return
    prepare_private_apt
    local downloads="$deps/apt/downloads/$package"
    mkdir -p "$downloads"
    say "downloading Debian source package $package=$version ($suite)"
    if ! (cd "$downloads" && private_apt source --download-only "$package=$version") >"$deps/apt/$package.log" 2>&1; then
        cat "$deps/apt/$package.log" >&2
        die "Debian source package $package version $version is not available from $mirror ($suite)"
    fi
    local dsc="$downloads/${package}_${version#*:}.dsc"
    [ -f "$dsc" ] || die "no .dsc for $package=$version in $downloads"
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    # The uploader's signature on the .dsc cannot be checked without debian-keyring; apt has
    # already checked the files against the signed index.
    dpkg-source -x "$dsc" "$dir" >/dev/null 2>"$deps/apt/$package.unpack.log" || {
        cat "$deps/apt/$package.unpack.log" >&2
        die "cannot unpack $dsc"
    }
    touch "$dir/.unpacked"
}

main()
{
    local wanted=("$@") entry found name
    [ ${#wanted[@]} -gt 0 ] || for entry in "${SOURCES[@]}"; do wanted+=("${entry%% *}"); done
    for name in "${wanted[@]}"; do
        found=""
        for entry in "${SOURCES[@]}"; do
            if [ "${entry%% *}" = "$name" ]; then
                # shellcheck disable=SC2086
                fetch_source $entry
                found=yes
            fi
        done
        [ -n "$found" ] || die "unknown source '$name' (known: glfw, raylib, giflib)"
    done
}

main "$@"
