#!/usr/bin/env bash
# Runs the functions of scripts/sources.sh against a small archive made here: tiny source
# packages built with dpkg-source and a Sources index per suite in a temporary folder, which
# apt reads as a trusted file: source. Real apt-get and dpkg-source, no network. Covers the
# locked version present (only the lock's suites read), a locked version gone (the newest of its
# series takes its place, the lock stays, --update-lock records it), a fallback suite that cannot
# be read, no suitable version, and files that differ from the lock.
#
#   lock_test.sh
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sources_script=$here/../../scripts/sources.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive=$work/archive
failures=0
pass() { printf 'ok    %s\n' "$*"; }
fail() { printf 'FAIL  %s\n' "$*"; failures=$((failures + 1)); }
expect() { if [ "$1" = "$2" ]; then pass "$3"; else fail "$3: got '$1', expected '$2'"; fi; }
expect_in() { if grep -qF -- "$2" <<<"$1"; then pass "$3"; else fail "$3: no '$2' in: $1"; fi; }

SUITES=(bookworm trixie trixie-backports forky sid)

# --- the archive ---------------------------------------------------------------------------

# Builds a 3.0 (quilt) source package PACKAGE=VERSION into pool/SUITE/PACKAGE/VERSION: an orig
# tarball, a debian tarball and the .dsc. Its tree holds a file VERSION that names it.
make_package()
{
    local suite=$1 package=$2 version=$3
    local upstream=${version%-*}
    local build=$work/build/$suite/$package/$version pool=$archive/pool/$suite/$package/$version
    local tree=$build/$package-$upstream
    mkdir -p "$tree" "$pool"
    echo "$package $version" >"$tree/VERSION"
    tar -C "$build" -cJf "$build/${package}_$upstream.orig.tar.xz" "$package-$upstream"
    mkdir -p "$tree/debian/source"
    echo "3.0 (quilt)" >"$tree/debian/source/format"
    printf 'Source: %s\nMaintainer: Test <test@example.invalid>\n\nPackage: %s-test\nArchitecture: all\nDescription: test\n' \
        "$package" "$package" >"$tree/debian/control"
    printf '%s (%s) %s; urgency=medium\n\n  * Test.\n\n -- Test <test@example.invalid>  Mon, 21 Dec 2026 10:00:00 +0000\n' \
        "$package" "$version" "$suite" >"$tree/debian/changelog"
    (cd "$build" && dpkg-source -b "$package-$upstream") >"$build/log" 2>&1 || { cat "$build/log"; exit 1; }
    mv "$build"/*.dsc "$build"/*.tar.* "$pool/"
}

# Writes each suite's Sources index and a Release file naming it (unsigned: the test's apt line
# trusts it).
index_archive()
{
    local suite dir
    for suite in "${SUITES[@]}"; do
        dir=$archive/dists/$suite/main/source
        mkdir -p "$dir" "$archive/pool/$suite"
        (cd "$archive" && dpkg-scansources "pool/$suite" 2>/dev/null) >"$dir/Sources"
        {
            printf 'Suite: %s\nCodename: %s\nComponents: main\nArchitectures: source\n' "$suite" "$suite"
            printf 'Date: Mon, 21 Dec 2026 10:00:00 UTC\nSHA256:\n'
            printf ' %s %s main/source/Sources\n' "$(sha256sum <"$dir/Sources" | cut -d' ' -f1)" "$(stat -c %s "$dir/Sources")"
        } >"$archive/dists/$suite/Release"
    done
}

make_package bookworm giflib 5.2.1-2
make_package bookworm glfw3 3.3.8-1
make_package trixie glfw3 3.4-3
make_package trixie giflib 5.2.2-1
make_package trixie raylib 6.1-1
make_package forky raylib 6.2-1
make_package forky giflib 6.1-1
make_package sid raylib 6.0+ds-2
make_package sid raylib 7.0-1
make_package sid glfw3 3.5-1
index_archive
# Listed in their suites' indexes, but their .dsc files are gone from the pool.
rm "$archive"/pool/trixie/giflib/5.2.2-1/*.dsc "$archive"/pool/trixie/raylib/6.1-1/*.dsc

# Lock lines for PACKAGE=VERSION as the pool holds it in SUITE, under NAME (and LOCKED_SUITE
# when the lock is to name another suite).
pool_lines()
{
    local name=$1 suite=$2 package=$3 version=$4 locked_suite=${5:-$2} f
    for f in "$archive/pool/$suite/$package/$version"/*; do
        echo "$name $package $locked_suite $version $(sha256sum <"$f" | cut -d' ' -f1) $(basename "$f")"
    done
}

# Runs scripts/sources.sh with ARGS in DEPS against LOCK, reading only the local archive (where
# the suite `unreadable` names has no index at all, as an expired or missing one reads).
# Prints its output; fails as it fails.
unreadable=""

run_sources()
{
    local deps_dir=$1 lock_file=$2
    shift 2
    # shellcheck disable=SC1090,SC2034,SC2317 # variables and functions of the script sourced
    (
        source "$sources_script"
        deps=$deps_dir
        lock=$lock_file
        read_machine_mirror() { mirror=file:$archive; }
        source_line()
        {
            if [ "$1" = "$unreadable" ]; then
                echo "deb-src [trusted=yes] file:$archive/gone $1 main"
            else
                echo "deb-src [trusted=yes] file:$archive $1 main"
            fi
        }
        main "$@"
    ) 2>&1
}

tree_version() { cat "$1/src/$2/VERSION" 2>/dev/null; }
fallback_line() { grep 'is no longer in the archive' <<<"$1"; }
reading_lines() { grep 'reading source indexes' <<<"$1" | sed "s|from file:$archive.*||"; }

# --- the locked versions are there -----------------------------------------------------------
case_dir=$work/present
mkdir -p "$case_dir"
{
    pool_lines glfw trixie glfw3 3.4-3
    pool_lines raylib sid raylib 6.0+ds-2
    pool_lines giflib bookworm giflib 5.2.1-2
} >"$case_dir/deps.lock"
cp "$case_dir/deps.lock" "$case_dir/deps.lock.before"
out=$(run_sources "$case_dir/deps" "$case_dir/deps.lock" glfw raylib giflib)
expect "$?" 0 "locked versions: sources.sh succeeds"
expect "$(fallback_line "$out")" "" "locked versions: no replacement is announced"
expect "$(reading_lines "$out")" "sources: reading source indexes for trixie sid bookworm " \
    "locked versions: only the lock's suites' indexes are read"
expect "$(tree_version "$case_dir/deps" glfw)" "glfw3 3.4-3" "locked versions: glfw tree is glfw3 3.4-3"
expect "$(tree_version "$case_dir/deps" raylib)" "raylib 6.0+ds-2" "locked versions: raylib tree is 6.0+ds-2, not 7.0-1"
expect "$(tree_version "$case_dir/deps" giflib)" "giflib 5.2.1-2" "locked versions: giflib tree is 5.2.1-2 from bookworm"
expect "$(cat "$case_dir"/deps/src/{glfw,raylib,giflib}/.unpacked | sort)" "$(sort "$case_dir/deps.lock")" \
    "locked versions: the .unpacked markers hold the lock's lines"
cmp -s "$case_dir/deps.lock" "$case_dir/deps.lock.before" && pass "locked versions: lock unchanged" || fail "locked versions: lock changed"
out=$(run_sources "$case_dir/deps" "$case_dir/deps.lock")
expect "$?/$(grep -c downloading <<<"$out")" "0/0" "locked versions: a second run keeps the trees"

# --- a locked version has left the archive ---------------------------------------------------
# name | package | what the lock names (suite version) | what must take its place (suite version)
FALLBACKS=(
    "raylib raylib sid 6.0+ds-1 sid 6.0+ds-2"    # the lock's suite first: sid's 6.x before forky's newer 6.2, never 7.0
    "raylib raylib trixie 6.1-1 forky 6.2-1"     # listed in trixie but its .dsc is gone
    "glfw glfw3 bookworm 3.4-1 trixie 3.4-3"     # bookworm's 3.3.8 is below 3.4
)
for row in "${FALLBACKS[@]}"; do
    read -r name package locked_suite locked_version suite version <<<"$row"
    label="$name $locked_version gone"
    case_dir=$work/gone-$name-$locked_version
    mkdir -p "$case_dir"
    # The files of a version that has left the archive: any checksums do.
    sed "s/^/$name $package $locked_suite $locked_version /" >"$case_dir/deps.lock" <<EOF
$(printf '%064d' 1) ${package}_$locked_version.dsc
$(printf '%064d' 2) ${package}_${locked_version%-*}.orig.tar.xz
EOF
    cp "$case_dir/deps.lock" "$case_dir/deps.lock.before"
    out=$(run_sources "$case_dir/deps" "$case_dir/deps.lock" "$name")
    expect "$?" 0 "$label: sources.sh succeeds"
    expect "$(fallback_line "$out")" \
        "sources: $name: locked $package $locked_version ($locked_suite) is no longer in the archive; using $version ($suite) instead - 'bash scripts/setup.sh --update-lock' records it" \
        "$label: one line names both versions"
    expect "$(tree_version "$case_dir/deps" "$name")" "$package $version" "$label: tree is $version from $suite"
    cmp -s "$case_dir/deps.lock" "$case_dir/deps.lock.before" && pass "$label: lock unchanged" || fail "$label: lock changed"

    out=$(run_sources "$case_dir/deps" "$case_dir/deps.lock" --update-lock "$name")
    expect "$?" 0 "$label: --update-lock succeeds"
    expect "$(grep -v '^#' "$case_dir/deps.lock" | awk '{ $1 = $1; print }' | sort)" \
        "$(pool_lines "$name" "$suite" "$package" "$version" | sort)" \
        "$label: --update-lock records $suite $version with its checksums"
    out=$(run_sources "$case_dir/deps-again" "$case_dir/deps.lock" "$name")
    expect "$?/$(fallback_line "$out")" "0/" "$label: the updated lock is used as it is"
done

# --- a fallback suite that cannot be read -----------------------------------------------------
# Nothing reads it while the locked versions are found; once one is gone, it is passed over with
# a line and the others are read. A suite the lock names that cannot be read stops the run.
case_dir=$work/unreadable-unused
mkdir -p "$case_dir"
pool_lines glfw trixie glfw3 3.4-3 >"$case_dir/deps.lock"
out=$(unreadable=forky run_sources "$case_dir/deps" "$case_dir/deps.lock" glfw)
expect "$?/$(grep -c 'forky' <<<"$out")" "0/0" "unreadable forky, locked glfw there: succeeds, forky never read"
case_dir=$work/unreadable-needed
mkdir -p "$case_dir"
echo "glfw glfw3 bookworm 3.4-1 $(printf '%064d' 1) glfw3_3.4-1.dsc" >"$case_dir/deps.lock"
out=$(unreadable=trixie-backports run_sources "$case_dir/deps" "$case_dir/deps.lock" glfw)
expect "$?" 0 "unreadable trixie-backports, locked glfw gone: sources.sh succeeds"
expect_in "$out" "sources: skipping trixie-backports: its signed source index cannot be read" \
    "unreadable trixie-backports, locked glfw gone: a line says it is skipped"
expect "$(tree_version "$case_dir/deps" glfw)" "glfw3 3.4-3" "unreadable trixie-backports, locked glfw gone: tree is 3.4-3 from trixie"
case_dir=$work/unreadable-locked
mkdir -p "$case_dir"
pool_lines glfw trixie glfw3 3.4-3 >"$case_dir/deps.lock"
out=$(unreadable=trixie run_sources "$case_dir/deps" "$case_dir/deps.lock" glfw)
expect "$?" 1 "the lock's own suite unreadable: sources.sh stops"
expect_in "$out" "sources: error: cannot read the signed source indexes of trixie" "the lock's own suite unreadable: the stop names it"

# --- nothing suitable ------------------------------------------------------------------------
# name | what the lock names (suite version, or none) | what the stop must name
NOTHING=(
    "giflib trixie 5.2.0-1|looked for 5.2.0-1, then for the newest 5.x at 5.0 or later in trixie trixie-backports forky sid at file:$archive"
    "giflib none none|looked for the newest 5.x at 5.0 or later in trixie trixie-backports forky sid at file:$archive"
)
for row in "${NOTHING[@]}"; do
    read -r name locked_suite locked_version <<<"${row%%|*}"
    message=${row#*|}
    label="$name $locked_version: nothing suitable"
    case_dir=$work/nothing-$locked_version
    mkdir -p "$case_dir"
    if [ "$locked_version" != none ]; then
        echo "$name giflib $locked_suite $locked_version $(printf '%064d' 3) giflib_$locked_version.dsc" >"$case_dir/deps.lock"
    fi
    out=$(run_sources "$case_dir/deps" "$case_dir/deps.lock" "$name")
    expect "$?" 1 "$label: sources.sh stops"
    expect_in "$out" "sources: error: found no giflib source package to build from: $message" "$label: the stop names what and where"
    [ ! -e "$case_dir/deps/src/$name" ] && pass "$label: no tree" || fail "$label: a tree was unpacked"
done

# --- files that differ from the lock ---------------------------------------------------------
# what is changed | the change made to a correct lock for raylib 6.0+ds-2 | what the stop must name
CHANGED=(
    "tarball checksum|s/^\(.* \)[0-9a-f]\{64\}\( raylib_6.0+ds.orig.tar.xz\)$/\1$(printf '%064d' 4)\2/|checksum of raylib_6.0+ds.orig.tar.xz differs from deps.lock"
    ".dsc checksum|s/^\(.* \)[0-9a-f]\{64\}\( raylib_6.0+ds-2.dsc\)$/\1$(printf '%064d' 5)\2/|checksum of raylib_6.0+ds-2.dsc differs from deps.lock"
    "file missing from the lock|/raylib_6.0+ds-2.debian.tar.xz$/d|raylib_6.0+ds-2.debian.tar.xz of raylib 6.0+ds-2 is not in deps.lock"
    "file missing from the archive|\$a raylib raylib sid 6.0+ds-2 $(printf '%064d' 6) raylib_6.0+ds-2.extra.tar.xz|raylib_6.0+ds-2.extra.tar.xz of raylib 6.0+ds-2 in deps.lock was not fetched"
)
changed=0
for row in "${CHANGED[@]}"; do
    IFS='|' read -r what change message <<<"$row"
    label="lock differs, $what"
    changed=$((changed + 1))
    case_dir=$work/changed-$changed
    mkdir -p "$case_dir"
    pool_lines raylib sid raylib 6.0+ds-2 | sed "$change" >"$case_dir/deps.lock"
    out=$(run_sources "$case_dir/deps" "$case_dir/deps.lock" raylib)
    expect "$?" 1 "$label: sources.sh stops"
    expect_in "$out" "sources: error: $message" "$label: the stop names the file"
    [ ! -e "$case_dir/deps/src/raylib" ] && pass "$label: no tree" || fail "$label: a tree was unpacked"
done

# --- a lock that is not six fields a line ------------------------------------------------------
case_dir=$work/malformed
mkdir -p "$case_dir"
echo "raylib raylib sid 6.0+ds-2 raylib_6.0+ds-2.dsc" >"$case_dir/deps.lock"
out=$(run_sources "$case_dir/deps" "$case_dir/deps.lock" raylib)
expect "$?" 1 "malformed lock: sources.sh stops"
expect_in "$out" "expected 'name package suite version sha256 file' at $case_dir/deps.lock:1" "malformed lock: the stop names the line"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
