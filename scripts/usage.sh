# What every script does with its arguments before any work: --help (or -h) prints the script's
# own header, which says how to use it, and exits 0; an argument it does not take ends it with one
# line and exit 2. Sourced first thing by the script, which then says what it takes:
#   source "$root/scripts/usage.sh"
#   usage_help "$@"                          --help answered
#   usage_error "unknown argument '$1'"      one line, exit 2
#   usage_none "$@"                          for a script that takes no arguments

usage_script=${BASH_SOURCE[1]:-$0}
# The name its lines start with: the part's for a tests/PART/run.sh, bench's for bench/run.sh.
usage_name=$(basename "$usage_script" .sh)
[ "$usage_name" != run ] || [ "$(basename "$(dirname "$usage_script")")" = scripts ] ||
    usage_name=$(basename "$(dirname "$usage_script")")

# The header: the comment lines after the first line, up to the first line that is not one.
usage_print() { awk 'NR == 1 && /^#!/ { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$usage_script"; }

usage_help()
{
    local arg
    for arg in "$@"; do
        case $arg in
            -h | --help) usage_print; exit 0 ;;
        esac
    done
}

usage_error()
{
    case $* in
        *usage:*) printf '%s: error: %s\n' "$usage_name" "$*" >&2 ;;
        *) printf '%s: error: %s (see: bash %s --help)\n' "$usage_name" "$*" "$usage_script" >&2 ;;
    esac
    exit 2
}

usage_none()
{
    usage_help "$@"
    [ $# -eq 0 ] || usage_error "unknown argument '$1': it takes none"
}

# Run rather than sourced, it answers as the scripts do.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then usage_none "$@"; fi
