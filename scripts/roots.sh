#!/usr/bin/env bash
# Debian roots under .deps/roots, made once with mmdebstrap from the Debian mirror this machine's
# apt names, and reused:
#   build-bullseye/   Debian 11 with the compiler and the headers: the Linux release is built
#                     here, against the oldest C library it supports
#   build-bullseye-arm64/  the same with the cross compiler and the arm64 headers instead: the
#                     arm64 release (Debian 11's libgif-dev cannot have both architectures)
#   bench-bullseye-arm64/  the same with XTEST's arm64 headers too: the benchmark's arm64 programs
#   SUITE/            bare Debian SUITE (bullseye, bookworm, trixie) with apt, never changed: the
#                     install test plays in a copy
#   bullseye-arm64/   bare Debian 11 for arm64, made and run under emulation (below)
#   libs-SUITE-ARCH/  SUITE's libraries for ARCH, the packages named and what they need, unpacked
#                     without running anything: what qemu-aarch64-static -L runs an arm64 program
#                     on where nothing else can run
#   bash scripts/roots.sh build | build-arm64 | bench-arm64 | SUITE... | bullseye-arm64    makes those missing
#   bash scripts/roots.sh run ROOT COMMAND...       runs COMMAND in the folder ROOT, as its process
#   bash scripts/roots.sh can-emulate               says whether arm64 programs can run here
#   bash scripts/roots.sh libs SUITE ARCH PACKAGE...  makes libs-SUITE-ARCH, again for other packages
# An arm64 root's programs run through qemu-aarch64-static, registered in a binfmt_misc of the
# root's own user namespace: nothing is registered on this machine, and a kernel that gives no
# user namespace a binfmt_misc of its own makes no arm64 root (can-emulate says why).
# Sourced too, for ensure_roots and roots_dir.
set -euo pipefail

roots_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.deps/roots"
roots_self="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/roots.sh"

# What building the game needs in Debian 11: GLFW, raylib and the game build from source there;
# giflib and the C++ runtime are linked in from its static libraries.
BUILD_ROOT_PACKAGES=(
    g++ make cmake pkg-config dpkg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libgl-dev libgif-dev
    libwayland-dev libwayland-bin libxkbcommon-dev libegl1
)

# The arm64 build root has the same, its libraries' -dev packages for arm64 and the cross tools.
build_arm64_packages()
{
    local name
    echo crossbuild-essential-arm64
    for name in "${BUILD_ROOT_PACKAGES[@]}"; do
        case $name in *-dev) echo "$name:arm64" ;; *) echo "$name" ;; esac
    done
}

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

# Runs mmdebstrap for SUITE into the folder TARGET, with the packages named after it, for the
# architectures ARCHES (amd64: this machine's; amd64,arm64: with arm64 beside it; arm64: under
# emulation).
make_root()
{
    local arches=$1 suite=$2 target=$3
    shift 3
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
    local runner=() options=() variant=${ROOT_VARIANT:-apt}
    # Under emulation in a user namespace, which may not mount a sysfs (nothing here needs one).
    [ "$arches" = arm64 ] && [ "$variant" != extract ] &&
        runner=(bash "$roots_self" emulate --pid) options=(--skip=chroot/mount/sys)
    "${runner[@]}" mmdebstrap --variant="$variant" --quiet --architectures="$arches" "${options[@]}" \
        ${include:+--include="$include"} \
        --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-include=/usr/share/doc/*/copyright' \
        --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
        "$suite" "$target.partial" "deb $mirror $suite main" >"$log" 2>&1 ||
        { tail -n 20 "$log" >&2; roots_die "mmdebstrap $suite failed (log: $log)"; }
    mv "$target.partial" "$target"
}

# A Debian 11 build root, made (in the background, into ensure_roots' pids) when missing or when
# the packages it should hold have changed.
fresh_root()
{
    local arches=$1 target=$2
    shift 2
    [ -d "$target" ] && [ "$(cat "$target.packages" 2>/dev/null)" = "$*" ] && return
    { make_root "$arches" bullseye "$target" "$@" && echo "$*" >"$target.packages"; } &
    pids+=($!)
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
        # shellcheck disable=SC2046 # the package names are words
        case $name in
            build) fresh_root amd64 "$roots_dir/build-bullseye" "${BUILD_ROOT_PACKAGES[@]}" ;;
            build-arm64) fresh_root amd64,arm64 "$roots_dir/build-bullseye-arm64" $(build_arm64_packages) ;;
            bench-arm64) fresh_root amd64,arm64 "$roots_dir/bench-bullseye-arm64" $(build_arm64_packages) libxtst-dev:arm64 ;;
            *-arm64) [ -d "$roots_dir/$name" ] ||
                { make_root arm64 "${name%-arm64}" "$roots_dir/$name" & pids+=($!); } ;;
            *) [ -d "$roots_dir/$name" ] || { make_root amd64 "$name" "$roots_dir/$name" & pids+=($!); } ;;
        esac
    done
    local pid status=0
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    # A script that sourced this one goes on without the lock.
    exec 8>&-
    [ "$status" -eq 0 ] || roots_die "a root could not be made"
}

# libs-SUITE-ARCH with the packages named, made again when they are others.
make_libs()
{
    local suite=$1 arch=$2
    shift 2
    local target=$roots_dir/libs-$suite-$arch wanted
    wanted=$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')
    bash "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" roots mmdebstrap
    mkdir -p "$roots_dir"
    exec 8>"$roots_dir/.lock"
    flock 8
    if ! [ -d "$target" ] || [ "$(cat "$target.packages" 2>/dev/null)" != "$wanted" ]; then
        ROOT_VARIANT=extract make_root "$arch" "$suite" "$target" "$@"
        echo "$wanted" >"$target.packages"
    fi
    exec 8>&-
}

# qemu-aarch64-static, as binfmt_misc takes it: the magic and mask of its package's entry, the
# program itself (F: opened now, so that it runs in any root), without its Debian wrapper.
QEMU=/usr/bin/qemu-aarch64-static
qemu_entry()
{
    local name type offset magic mask
    IFS=: read -r _ name type offset magic mask _ </usr/lib/binfmt.d/qemu-aarch64.conf
    printf ':%s:%s:%s:%s:%s:%s:F' "$name" "$type" "$offset" "$magic" "$mask" "$QEMU"
}

# COMMAND in a user namespace of its own that maps this machine's first 65536 users to
# themselves, and a mount namespace, with a binfmt_misc of the namespace's own that runs arm64
# programs through qemu; with --pid, in a process namespace too (for a fresh /proc). Every step
# execs the next, so without --pid COMMAND has this process's id. The namespace's maps can only
# be written from outside it, once it is there: a helper waits for that, writes them, and lets
# the namespace's first program go on, which starts afresh (emulate-mapped) to have its rights
# there.
emulate()
{
    local pid_options=()
    if [ "${1:-}" = --pid ]; then pid_options=(--pid --fork); shift; fi
    bash "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh" roots qemu-user-static
    local fifo me=$$
    fifo=$(mktemp -u)
    mkfifo -m 600 "$fifo"
    ( (
        own=$(readlink /proc/self/ns/user)
        for _ in $(seq 1000); do
            [ "$(readlink "/proc/$me/ns/user" 2>/dev/null)" != "$own" ] && break
            sleep 0.01
        done
        answer=unmapped
        { echo "0 0 65536" >"/proc/$me/uid_map" && echo "0 0 65536" >"/proc/$me/gid_map"; } 2>/dev/null && answer=mapped
        # No one reads when the namespace could not be made.
        # shellcheck disable=SC2016 # the inner shell's words
        timeout 20 sh -c 'echo "$1" >"$2"' answer "$answer" "$fifo"
        rm -f "$fifo"
    ) & )
    # shellcheck disable=SC2016 # the inner shell's words
    exec unshare --user --mount --propagation private "${pid_options[@]}" -- \
        bash -c 'read -r mapped <"$1"; shift; [ "$mapped" = mapped ] && exec "$@"
            echo "roots: error: a user namespace cannot have this machine'"'"'s users here: no arm64 program runs" >&2
            exit 1' \
        emulate "$fifo" bash "$roots_self" emulate-mapped "${#pid_options[@]}" "$@"
}

# The rest of emulate, in the namespace: a fresh /proc where the process namespace is new, the
# namespace's own binfmt_misc with qemu in it, then COMMAND.
emulate_mapped()
{
    local fresh_proc=$1
    shift
    # Never in this machine's own user namespace, which maps every user: that binfmt_misc is the
    # machine's.
    [ "$(awk '{ print $3 }' /proc/self/uid_map)" != 4294967295 ] || roots_die "emulate-mapped runs only in emulate's namespace"
    [ "$fresh_proc" = 0 ] || mount -t proc proc /proc
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
        roots_die "this kernel gives a user namespace no binfmt_misc of its own: no arm64 program runs here"
    qemu_entry >/proc/sys/fs/binfmt_misc/register
    export ROOTS_EMULATED=1
    exec "$@"
}

# COMMAND in ROOT, in a mount namespace of its own, so that nothing stays mounted when it ends;
# every step execs the next, so COMMAND has this process's id and gives its exit status. The X
# sockets and the name server come from this machine.
run_in_root()
{
    local root=$1
    shift
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    # An arm64 root's programs (its env an ELF program for machine 0xb7, AArch64) run under
    # emulation; in its user namespace, /proc is this machine's.
    if [ "$(od -An -tx1 -j18 -N2 "$root/usr/bin/env" | tr -d ' ')" = b700 ] && [ "$(uname -m)" != aarch64 ] &&
        [ -z "${ROOTS_EMULATED:-}" ]; then
        exec bash "$roots_self" emulate bash "$roots_self" run "$root" "$@"
    fi
    exec unshare --mount --propagation private -- bash -c '
        root=$1; shift
        mount -t proc proc "$root/proc" 2>/dev/null || mount --rbind /proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mkdir -p "$root/tmp/.X11-unix"
        [ -d /tmp/.X11-unix ] && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
        exec chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
            HOME=/root LC_ALL=C.UTF-8 ${DISPLAY:+DISPLAY=$DISPLAY} \
            ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH} "$@"
    ' run_in_root "$root" "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    # shellcheck source=scripts/usage.sh
    source "$(dirname "${BASH_SOURCE[0]}")/usage.sh"
    case "${1:-}" in
        -h | --help) usage_print ;;
        "") roots_die "usage: bash scripts/roots.sh build | SUITE... | run ROOT COMMAND..." ;;
        run) shift; run_in_root "$@" ;;
        emulate) shift; emulate "$@" ;;
        emulate-mapped) shift; emulate_mapped "$@" ;;
        can-emulate) shift; emulate true ;;
        libs) shift; make_libs "$@" ;;
        *)
            for name in "$@"; do [[ $name =~ ^[a-z][a-z0-9-]*$ ]] || usage_error "unknown argument '$name': not a root's name"; done
            ensure_roots "$@"
            ;;
    esac
fi
