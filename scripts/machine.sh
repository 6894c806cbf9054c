#!/usr/bin/env bash
# What this machine offers the test command, and what it leaves out without it: a container or a
# chroot may refuse namespaces, lack FUSE or a writable /dev/shm, or be short of disk. Prints one
# line for each part or check the test command cannot run here, "WHAT<TAB>WHY", and nothing when
# it can run them all.
#   bash scripts/machine.sh [--help]
# Sourced too (its probes), by tests/release/run.sh.

# The Debian roots, the release's builds and a second clone: about this much free in the clone's
# file system before the first run.
RELEASE_DISK_KB=$((4 * 1024 * 1024))

machine_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Each probe prints why it fails, or nothing.
no_mount_namespace()
{
    # The roots play in a mount namespace of their own, its mounts private (scripts/roots.sh run).
    unshare --mount --propagation private true 2>/dev/null || echo "no mount namespace with private mounts"
}
no_user_namespace()
{
    unshare --user true 2>/dev/null || echo "no user namespaces"
}
no_own_binfmt_misc()
{
    # Linux 6.7 on gives a user namespace a binfmt_misc of its own.
    unshare --user --map-root-user --mount sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' \
        >/dev/null 2>&1 || echo "no binfmt_misc of a user namespace's own (Linux 6.7 or later has it)"
}
no_writable_shm()
{
    local probe
    if probe=$(mktemp -p /dev/shm 2>/dev/null); then rm -f "$probe"; else echo "no writable /dev/shm"; fi
}
no_fuse()
{
    { [ -c /dev/fuse ] && : 2>/dev/null <>/dev/fuse; } || echo "no FUSE (/dev/fuse)"
}
short_of_disk()
{
    [ -d "$machine_root/.deps/roots" ] && return
    local free
    free=$(df -Pk "$machine_root" | awk 'NR == 2 { print $4 }')
    [ "${free:-0}" -ge "$RELEASE_DISK_KB" ] ||
        echo "$((free / 1024)) MB free for the Debian roots, which need about $((RELEASE_DISK_KB / 1024)) MB"
}

# "WHAT<TAB>WHY" for each part or check left out here.
left_out_here()
{
    local why
    if why=$(no_mount_namespace) && [ -n "$why" ]; then
        printf 'release\t%s\n' "$why"
    elif why=$(short_of_disk) && [ -n "$why" ]; then
        printf 'release\t%s\n' "$why"
    else
        if why=$(no_user_namespace) && [ -n "$why" ]; then
            printf 'arm64 install\t%s\n' "$why"
        elif why=$(no_own_binfmt_misc) && [ -n "$why" ]; then
            printf 'arm64 install\t%s\n' "$why"
        fi
        if why=$(no_fuse) && [ -n "$why" ]; then printf 'second build in another order\t%s\n' "$why"; fi
    fi
    if why=$(no_writable_shm) && [ -n "$why" ]; then printf 'Wayland walk-through\t%s\n' "$why"; fi
    return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    case "${1:-}" in
        "") left_out_here ;;
        -h | --help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//' ;;
        *) printf 'machine: error: unknown argument %s (usage: bash scripts/machine.sh [--help])\n' "'$1'" >&2; exit 2 ;;
    esac
fi
