#!/usr/bin/env bash
# Debian roots under .deps/roots, made once with mmdebstrap from the Debian mirror this machine's
# apt names, and reused:
#   build-bullseye/   Debian 11 with the compiler and the headers: the Linux release is built
#                     here, against the oldest C library it supports
#   SUITE/            bare Debian SUITE (bullseye, bookworm, trixie) with apt, never changed: the
#                     install test plays in a copy
#   bash scripts/roots.sh build | SUITE...          makes those missing
#   bash scripts/roots.sh run ROOT COMMAND...       runs COMMAND in the folder ROOT, as its process
# Sourced too, for ensure_roots and roots_dir.
set -euo pipefail

roots_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.deps/roots"

# What building the game needs in Debian 11: GLFW, raylib and the game build from source there;
# giflib and the C++ runtime are linked in from its static libraries.
BUILD_ROOT_PACKAGES=(
    g++ make cmake pkg-config dpkg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libgl-dev libgif-dev
    libwayland-dev libwayland-bin libxkbcommon-dev libegl1
)

roots_say() { printf 'roots: %s\n' "$*"; }
roots_die() { printf 'roots: error: %s\n' "$*" >&2; exit 1; }

# The mirror, read the way scripts/sources.sh reads it for the source packages.
roots_mirror()
{
    # shellcheck source=scripts/sources.sh
    source "$(dirname "${BASH_SOURCE[0]}")/sources.sh"
    read_machine_mirror
    echo "$mirror"
}

# Runs mmdebstrap for SUITE into the folder TARGET, with the packages named after it.
make_root()
{
    local suite=$1 target=$2
    shift 2
    local mirror include log
    mirror=$(roots_mirror)
    include=$(
        IFS=,
        echo "$*"
    )
    log="$target.log"
    roots_say "making $suite root $(basename "$target") from $mirror"
    rm -rf "$target" "$target.partial"
    # Only what is named, without documentation or locales: the roots are small and quick to copy.
    mmdebstrap --variant=apt --quiet ${include:+--include="$include"} \
        --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-include=/usr/share/doc/*/copyright' \
        --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
        "$suite" "$target.partial" "deb $mirror $suite main" >"$log" 2>&1 ||
        { tail -n 20 "$log" >&2; roots_die "mmdebstrap $suite failed (log: $log)"; }
    mv "$target.partial" "$target"
}

# Makes what is missing; several at once.
ensure_roots()
{
    bash "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" roots mmdebstrap
    mkdir -p "$roots_dir"
    exec 8>"$roots_dir/.lock"
    flock 8
    local pids=() name
    for name in "$@"; do
        if [ "$name" = build ]; then
            # Made again when the packages it should hold have changed.
            [ -d "$roots_dir/build-bullseye" ] &&
                [ "$(cat "$roots_dir/build-bullseye.packages" 2>/dev/null)" = "${BUILD_ROOT_PACKAGES[*]}" ] ||
                { make_root bullseye "$roots_dir/build-bullseye" "${BUILD_ROOT_PACKAGES[@]}" &&
                    echo "${BUILD_ROOT_PACKAGES[*]}" >"$roots_dir/build-bullseye.packages" & pids+=($!); }
        else
            [ -d "$roots_dir/$name" ] || { make_root "$name" "$roots_dir/$name" & pids+=($!); }
        fi
    done
    local pid status=0
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    [ "$status" -eq 0 ] || roots_die "a root could not be made"
}

# COMMAND in ROOT, in a mount namespace of its own, so that nothing stays mounted when it ends;
# every step execs the next, so COMMAND has this process's id and gives its exit status. The X
# sockets and the name server come from this machine.
run_in_root()
{
    local root=$1
    shift
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    exec unshare --mount --propagation private -- bash -c '
        root=$1; shift
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mkdir -p "$root/tmp/.X11-unix"
        [ -d /tmp/.X11-unix ] && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
        exec chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
            HOME=/root LC_ALL=C.UTF-8 ${DISPLAY:+DISPLAY=$DISPLAY} \
            ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH} "$@"
    ' run_in_root "$root" "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
        "") roots_die "usage: bash scripts/roots.sh build | SUITE... | run ROOT COMMAND..." ;;
        run) shift; run_in_root "$@" ;;
        *) ensure_roots "$@" ;;
    esac
fi
