#!/usr/bin/env bash
# Fetches Debian's source packages of the libraries the game builds from and unpacks each into
# .deps/src/NAME, one tree that every target (Linux, Windows, the browser) builds its own copy from.
#   bash scripts/sources.sh [--update-lock] [NAME...]     NAME: glfw, raylib, giflib (default: all)
# deps.lock names the version of each and the SHA-256 of every file it is made of; the files are
# checked against it as well as against the archive's signed index. When a locked version has left
# the archive, the newest version of the same series takes its place, with a line saying so, and
# the lock stays as it is; --update-lock records what the trees were unpacked from. Only the
# suites the lock names are read while its versions are there; the fallback suites are read
# when one has gone, and one of them that cannot be read is passed over with a line.
# apt runs with its own configuration under .deps/apt, from the Debian mirror this machine's apt
# names. Trees already there are kept.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
lock="$root/deps.lock"

# name, Debian source package, and the series a replacement for the locked version must belong
# to: its major version and the lowest version the game builds with.
KNOWN=(
    "glfw glfw3 3 3.4"
    "raylib raylib 6 6.0"
    "giflib giflib 5 5.0"
)
# Where to look after the suite the lock names, in this order.
FALLBACK_SUITES=(trixie trixie-backports forky sid)

say() { printf 'sources: %s\n' "$*"; }
die() { printf 'sources: error: %s\n' "$*" >&2; exit 1; }

# Sets package, major and lowest for NAME from the table above.
read_known()
{
    local entry
    for entry in "${KNOWN[@]}"; do
        # shellcheck disable=SC2086
        set -- $entry
        if [ "$1" = "$name" ]; then
            package=$2 major=$3 lowest=$4
            return
        fi
    done
    die "unknown source '$name' (known: glfw, raylib, giflib)"
}

# --- the lock file ---------------------------------------------------------------------------
# One line per file: name, package, suite, version, SHA-256, file name. '#' starts a comment.

# Stops on a line that is not six plain fields, so that a mistyped lock is noticed at once.
check_lock_syntax()
{
    [ -f "$lock" ] || return 0
    local bad
    bad=$(awk '/^[[:space:]]*(#|$)/ { next }
               NF != 6 || $1 !~ /^[a-z0-9]+$/ || $2 !~ /^[a-z0-9.+-]+$/ || $3 !~ /^[a-z0-9-]+$/ ||
               $4 !~ /^[A-Za-z0-9.+~:-]+$/ || length($5) != 64 || $5 ~ /[^0-9a-f]/ || $6 !~ /^[A-Za-z0-9._+~-]+$/ {
                   print FILENAME ":" FNR ": " $0; exit }' "$lock")
    [ -z "$bad" ] || die "expected 'name package suite version sha256 file' at $bad"
}

# The lock's lines for NAME, without comments.
locked_lines()
{
    [ -f "$lock" ] || return 0
    awk -v name="$1" '$1 == name && $1 !~ /^#/' "$lock"
}

# Sets locked_suite and locked_version for NAME (empty when the lock does not name it).
read_lock()
{
    local lines
    lines=$(locked_lines "$name")
    locked_suite="" locked_version=""
    [ -n "$lines" ] || return 0
    local p suites versions
    p=$(awk '{ print $2 }' <<<"$lines" | sort -u)
    suites=$(awk '{ print $3 }' <<<"$lines" | sort -u)
    versions=$(awk '{ print $4 }' <<<"$lines" | sort -u)
    [ "$p" = "$package" ] || die "deps.lock names package '$p' for $name, expected $package"
    if [ "$(wc -l <<<"$suites")" -ne 1 ] || [ "$(wc -l <<<"$versions")" -ne 1 ]; then
        die "deps.lock names more than one suite or version for $name"
    fi
    locked_suite=$suites locked_version=$versions
}

# Writes the lock again with the lines in each NAME's .unpacked marker, keeping the other names'.
write_lock()
{
    local updated=" $* " entry n
    {
        echo "# Debian source packages the game builds from, and the SHA-256 of every file fetched."
        echo "# Written by 'bash scripts/setup.sh --update-lock'; scripts/sources.sh checks against it."
        for entry in "${KNOWN[@]}"; do
            n=${entry%% *}
            if [[ "$updated" == *" $n "* ]]; then
                cat "$deps/src/$n/.unpacked"
            else
                locked_lines "$n"
            fi
        done | in_columns
    } >"$lock.new"
    mv "$lock.new" "$lock"
    say "wrote $lock"
}

# Lines of six fields in aligned columns, under a commented header.
in_columns()
{
    awk 'BEGIN { split("# name,package,suite,version,sha256,file", head, ",")
                 for (i = 1; i <= 6; i++) width[i] = length(head[i]) }
         { for (i = 1; i <= 6; i++) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
         END {
             for (i = 1; i <= 6; i++) cell[0, i] = head[i]
             for (r = 0; r <= NR; r++) {
                 for (i = 1; i < 6; i++) printf "%-*s ", width[i], cell[r, i]
                 print cell[r, 6]
             }
         }'
}

# --- the archive -----------------------------------------------------------------------------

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

# The apt source line for SUITE's source packages.
source_line()
{
    echo "deb-src [signed-by=$keyring] $mirror $1 main"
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

# The suites whose signed source indexes have been read, in the order they were. The lock's own
# suites are read first, and alone while the locked versions are found there: the fallback
# suites are read only when a locked version has gone from its suite (read_fallback_suites).
all_suites=()
apt_ready=""
prepare_private_apt()
{
    [ -n "$apt_ready" ] && return
    read_machine_mirror
    mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
    apt_ready=yes
    # shellcheck disable=SC2046 # the suites are words
    read_suites required $(awk '!/^[[:space:]]*#/ && NF { print $3 }' "$lock" 2>/dev/null)
}

read_fallback_suites() { read_suites optional "${FALLBACK_SUITES[@]}"; }

# Reads the indexes of the SUITEs not read yet, besides those read. A suite the lock names that
# cannot be read stops the run (NEED: required); a fallback suite (optional) is skipped with a
# line saying why, and the run goes on with the others.
read_suites()
{
    local need=$1 suite new=()
    shift
    for suite in "$@"; do
        [[ " ${all_suites[*]} " == *" $suite "* || " ${new[*]} " == *" $suite "* ]] || new+=("$suite")
    done
    [ ${#new[@]} -gt 0 ] || return 0
    if [ "$need" = required ]; then
        say "reading source indexes for ${new[*]} from $mirror"
        update_suites "${all_suites[@]}" "${new[@]}" || {
            cat "$deps/apt/update.log" >&2
            die "cannot read the signed source indexes of ${new[*]} from $mirror"
        }
        all_suites+=("${new[@]}")
    else
        say "reading source indexes for ${new[*]} from $mirror: a locked version is not in its suite"
        for suite in "${new[@]}"; do
            if update_suites "${all_suites[@]}" "$suite"; then
                all_suites+=("$suite")
            else
                say "skipping $suite: its signed source index cannot be read ($(grep -m1 '^[EW]:' "$deps/apt/update.log" | cut -c1-160))"
            fi
        done
        # apt's sources as its lists are: the suites read, none that could not be.
        for suite in "${all_suites[@]}"; do source_line "$suite"; done >"$deps/apt/sources.list"
    fi
    for suite in "${new[@]}"; do
        [[ " ${all_suites[*]} " != *" $suite "* ]] || offers[$suite]=$(known_offers "$suite")
    done
}

# apt's lists made afresh for the SUITEs alone.
update_suites()
{
    local suite
    for suite in "$@"; do source_line "$suite"; done >"$deps/apt/sources.list"
    private_apt update >"$deps/apt/update.log" 2>&1
}

# What each suite's index offers of the packages KNOWN names, as "package version" lines: each
# index is read once, for every library fetched after it.
declare -gA offers=()
known_offers()
{
    local suite=$1 index entry packages=""
    for entry in "${KNOWN[@]}"; do packages+=" $(cut -d' ' -f2 <<<"$entry")"; done
    # shellcheck disable=SC2016 # apt fills in $(FILENAME)
    index=$(private_apt indextargets --format '$(FILENAME)' 'Created-By: Sources' "Release: $suite")
    [ -n "$index" ] && [ -f "$index" ] || return 0
    /usr/lib/apt/apt-helper cat-file "$index" |
        awk -v known="$packages " '/^Package:/ { here = index(known, " " $2 " ") ? $2 : "" }
                                   here != "" && /^Version:/ { print here, $2 }' |
        sort -u
}

# The versions of PACKAGE that SUITE's index offers, newest first.
suite_versions()
{
    local package=$1 suite=$2
    awk -v p="$package" '$1 == p { print $2 }' <<<"${offers[$suite]-}" | newest_first
}

# Sorts version lines the way Debian compares versions, newest first.
newest_first()
{
    local versions=() v i j
    while read -r v; do versions+=("$v"); done
    for ((i = 1; i < ${#versions[@]}; i++)); do
        v=${versions[i]}
        for ((j = i - 1; j >= 0; j--)); do
            dpkg --compare-versions "${versions[j]}" lt "$v" || break
            versions[j + 1]=${versions[j]}
        done
        versions[j + 1]=$v
    done
    [ ${#versions[@]} -eq 0 ] || printf '%s\n' "${versions[@]}"
}

# Whether VERSION belongs to the series a replacement must come from.
in_series()
{
    local upstream=${1#*:}
    upstream=${upstream%-*}
    [[ "$upstream" =~ ^([0-9]+)\. ]] || return 1
    [ "${BASH_REMATCH[1]}" = "$major" ] && dpkg --compare-versions "$upstream" ge "$lowest"
}

# Sets search_suites: the suite the lock names for NAME, then the others in order.
search_order()
{
    local suite
    search_suites=()
    [ -z "$locked_suite" ] || search_suites+=("$locked_suite")
    for suite in "${all_suites[@]}"; do
        [[ " ${search_suites[*]} " == *" $suite "* ]] || search_suites+=("$suite")
    done
}

# "suite version" pairs worth trying, best first: the locked version wherever a suite offers it,
# then suite by suite the versions of the series, newest first.
candidates()
{
    local suite v
    local -A offered
    if [ -n "$locked_version" ]; then
        for suite in "${search_suites[@]}"; do
            offered[$suite]=$(suite_versions "$package" "$suite")
            if grep -qxF -- "$locked_version" <<<"${offered[$suite]}"; then echo "$suite $locked_version"; fi
        done
    fi
    for suite in "${search_suites[@]}"; do
        [ -n "${offered[$suite]+read}" ] || offered[$suite]=$(suite_versions "$package" "$suite")
        while read -r v; do
            if [ -n "$v" ] && [ "$v" != "$locked_version" ] && in_series "$v"; then echo "$suite $v"; fi
        done <<<"${offered[$suite]}"
    done
}

# --- fetching and checking -------------------------------------------------------------------

# Downloads PACKAGE=VERSION into DIR, its files checked against the signed index. Fails when the
# archive does not have it (not listed, or listed but its files are gone); stops on other faults.
download()
{
    local version=$1 dir=$2 log="$deps/apt/$package.log"
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && private_apt source --download-only "$package=$version") </dev/null >"$log" 2>&1 && return 0
    if grep -qE '404 +Not Found|File not found|Unable to find a source package|Can not find version' "$log"; then
        return 1
    fi
    cat "$log" >&2
    die "cannot download Debian source package $package=$version from $mirror"
}

# Lock lines for what DIR holds: the .dsc of PACKAGE=VERSION and every file it lists.
describe_download()
{
    local suite=$1 version=$2 dir=$3
    local dsc="${package}_${version#*:}.dsc" file
    [ -f "$dir/$dsc" ] || die "no $dsc in $dir"
    for file in "$dsc" $(awk '/^Checksums-Sha256:/ { on = 1; next } on && /^ / { print $3; next } { on = 0 }' "$dir/$dsc"); do
        [ -f "$dir/$file" ] || die "$dsc lists $file, which was not downloaded"
        printf '%s %s %s %s %s %s\n' "$name" "$package" "$suite" "$version" \
            "$(sha256sum "$dir/$file" | cut -d' ' -f1)" "$file"
    done
}

# Stops when the files of the locked version differ from the lock: another SHA-256, a file the
# lock does not list, or one it lists that is missing.
check_against_lock()
{
    local fetched=$1 file sum locked_sum
    while read -r _ _ _ _ sum file; do
        locked_sum=$(locked_lines "$name" | awk -v f="$file" '$6 == f { print $5 }')
        [ -n "$locked_sum" ] ||
            die "$file of $package $locked_version is not in deps.lock; the upload has changed"
        [ "$sum" = "$locked_sum" ] ||
            die "checksum of $file differs from deps.lock ($package $locked_version): locked $locked_sum, fetched $sum"
    done <<<"$fetched"
    while read -r _ _ _ _ _ file; do
        awk -v f="$file" '$6 == f { found = 1 } END { exit !found }' <<<"$fetched" ||
            die "$file of $package $locked_version in deps.lock was not fetched; the upload has changed"
    done < <(locked_lines "$name")
}

# Tells why the version fetched is not the locked one.
report_replacement()
{
    local suite=$1 version=$2
    if [ -z "$locked_version" ]; then
        say "$name: deps.lock names no version; using $package $version ($suite)" \
            "- 'bash scripts/setup.sh --update-lock' records it"
    else
        say "$name: locked $package $locked_version ($locked_suite) is no longer in the archive;" \
            "using $version ($suite) instead - 'bash scripts/setup.sh --update-lock' records it"
    fi
}

unpack()
{
    local dir=$1 dsc=$2 log="$deps/apt/$package.unpack.log"
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    # The uploader's signature on the .dsc cannot be checked without debian-keyring; the files
    # have been checked against the signed index and the lock.
    dpkg-source -x --no-copy "$dsc" "$dir" </dev/null >/dev/null 2>"$log" || {
        cat "$log" >&2
        die "cannot unpack $dsc"
    }
}

# Fetches NAME's best candidate, checks it and unpacks it into .deps/src/NAME. The .unpacked
# marker holds the lock lines of what the tree was unpacked from.
fetch_source()
{
    local name=$1 package major lowest locked_suite locked_version
    local dir="$deps/src/$1" downloads="$deps/apt/downloads/$1"
    read_known
    if tree_is_kept "$dir/.unpacked"; then
        return
    fi
    read_lock
    prepare_private_apt
    local search_suites tried=""
    # The locked version from the suites read so far, then, only when it is not there, from the
    # fallback suites too, with the newest of its series after it.
    search_order
    if [ -n "$locked_version" ] && fetch_one < <(candidates | awk -v v="$locked_version" '$2 == v'); then return; fi
    read_fallback_suites
    search_order
    if fetch_one < <(candidates); then return; fi
    die "found no $package source package to build from: looked for" \
        "${locked_version:+$locked_version, then for }the newest $major.x at $lowest or later" \
        "in ${search_suites[*]} at $mirror"
}

# Fetches the first of the "suite version" lines read that can be fetched, checks it and unpacks
# it; false when none could. Lines tried before (in `tried`) are passed over.
fetch_one()
{
    local suite version fetched
    while read -r suite version; do
        [[ "$tried" != *"|$suite $version|"* ]] || continue
        tried+="|$suite $version|"
        say "downloading Debian source package $package=$version ($suite)"
        if ! download "$version" "$downloads"; then
            say "$package $version is in the index of $suite but cannot be fetched"
            continue
        fi
        fetched=$(describe_download "$suite" "$version" "$downloads")
        if [ "$version" = "$locked_version" ]; then
            check_against_lock "$fetched"
        else
            report_replacement "$suite" "$version"
        fi
        unpack "$dir" "$downloads/${package}_${version#*:}.dsc"
        echo "$fetched" >"$dir/.unpacked"
        return 0
    done
    return 1
}

# A tree already unpacked is kept; to update the lock its marker must say what it came from
# (trees unpacked before the lock existed have an empty one).
tree_is_kept()
{
    local marker=$1
    [ -f "$marker" ] || return 1
    [ -z "$update_lock" ] || [ -s "$marker" ]
}

update_lock=""
main()
{
    local wanted=() entry name
    # shellcheck source=scripts/usage.sh
    source "$root/scripts/usage.sh"
    usage_help "$@"
    if [ "${1:-}" = "--update-lock" ]; then
        update_lock=yes
        shift
    fi
    wanted=("$@")
    for name in "${wanted[@]}"; do
        for entry in "${KNOWN[@]}" ""; do [ "${entry%% *}" != "$name" ] || break; done
        [ -n "$entry" ] || usage_error "unknown source '$name' (known: glfw, raylib, giflib)"
    done
    [ ${#wanted[@]} -gt 0 ] || for entry in "${KNOWN[@]}"; do wanted+=("${entry%% *}"); done
    check_lock_syntax
    # The test command builds Windows and the browser side by side, and both fetch: one fetch at
    # a time, so that neither sees the other's apt lists mid-update or its tree half unpacked.
    mkdir -p "$deps"
    exec 9>"$deps/sources.lock"
    flock 9
    for name in "${wanted[@]}"; do
        fetch_source "$name"
    done
    [ -z "$update_lock" ] || write_lock "${wanted[@]}"
}

# The tests source this file to run its functions against a local archive.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    main "$@"
fi
