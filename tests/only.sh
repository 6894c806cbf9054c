# The filter the Windows, web and release runners take to run one check, or a few:
#   --only PATTERN    only the checks whose name (as the check's line prints it, after "ok" or
#                     "FAIL") the extended regular expression PATTERN matches
# A group of checks none of whose names can match is not run at all; in a group that runs, a check
# the filter does not want is left out of the counts when it passes, while a failure always counts
# (it may be what kept a wanted check from running). Sourced, not run.
#
# Each group is a function, FUNCTION, beside a table of the names its checks print: the function
# FUNCTION_checks, which takes FUNCTION's arguments and prints one name a line, with `*` for a
# part only the check itself knows (what it measured). While a group runs, a check whose name is
# not in its table fails, so that the table cannot drift from what the group prints.
#
#   only_parse ARGS...  takes --only PATTERN (or --only=PATTERN) from ARGS: sets `only` and leaves
#                       the other arguments in `only_rest`; stops on a missing or broken PATTERN
#   only_wants NAME     whether the filter wants the check NAME (always, with no filter)
#   only_may_run FUNCTION [ARGS...]
#                       whether the filter may want one of the names in FUNCTION's table (a `*`
#                       part read as empty); sets only_group_size to how many it holds
#   only_group FUNCTION [ARGS...]
#                       runs FUNCTION when only_may_run says so, holding its checks to its table;
#                       otherwise adds its checks to `only_left_out`
#   only_named NAME     whether NAME is in the table of the group running now (always outside
#                       a group); sets only_unnamed to the group's name when it is not
#   only_may_want_prefix PREFIX
#                       whether a check whose name starts "PREFIX: " may be wanted, for a part whose
#                       checks are known only by running it
#   only_summary        ", N left out by --only" for a summary line (nothing with no filter)
# A check is a call of `check NAME ...` or `pass NAME` (tests/outside/scenes.sh), which ask
# only_named.

only=
only_rest=()
only_left_out=0
only_running=
only_table=()

only_parse()
{
    only_rest=()
    while [ $# -gt 0 ]; do
        case $1 in
            --only)
                [ $# -ge 2 ] || { echo "--only needs a PATTERN (an extended regular expression)" >&2; exit 2; }
                only=$2
                shift 2
                ;;
            --only=*)
                only=${1#--only=}
                shift
                ;;
            *)
                only_rest+=("$1")
                shift
                ;;
        esac
    done
    if [ -n "$only" ]; then
        grep -qE -- "$only" </dev/null 2>/dev/null
        [ $? -ne 2 ] || { echo "--only '$only' is not an extended regular expression" >&2; exit 2; }
    fi
}

only_wants() { [ -z "$only" ] || [[ $1 =~ $only ]]; }

only_summary() { [ -z "$only" ] || printf ', %s left out by --only' "$only_left_out"; }

# The table of FUNCTION called with ARGS, one name a line; a group without one stops the runner,
# which would otherwise skip it unseen.
only_table_of()
{
    if [ "$(type -t "$1_checks")" != function ]; then
        echo "only: the group $1 has no table of its checks ($1_checks)" >&2
        exit 2
    fi
    "$1_checks" "${@:2}"
}

only_may_run()
{
    local names name
    only_group_size=0
    [ -n "$only" ] || return 0
    names=$(only_table_of "$@") || exit 2
    while IFS= read -r name; do
        [ -n "$name" ] || continue
        only_wants "${name//\*/}" && return 0
        only_group_size=$((only_group_size + 1))
    done <<<"$names"
    return 1
}

only_group()
{
    if only_may_run "$@"; then
        local outer=$only_running outer_table=("${only_table[@]}") names
        names=$(only_table_of "$@") || exit 2
        # Each name as a regular expression matching it whole, its `*` parts matching anything.
        mapfile -t only_table < <(sed -E 's/[][\.^$+?(){}|/]/\\&/g; s/\*/.*/g; s/^/^/; s/$/$/' <<<"$names")
        only_running=$1
        "$@"
        only_running=$outer
        only_table=("${outer_table[@]}")
    else
        only_left_out=$((only_left_out + only_group_size))
    fi
}

only_named()
{
    local name
    only_unnamed=
    [ -n "$only_running" ] || return 0
    for name in "${only_table[@]}"; do [[ $1 =~ $name ]] && return 0; done
    only_unnamed=$only_running
    return 1
}

# Whether the filter may want a check whose name starts "PREFIX: " (a part of a runner whose
# checks can only be known by running it): not when PATTERN is anchored to another start.
only_may_want_prefix()
{
    [ -n "$only" ] && [[ $only == ^* ]] && [[ $only != *"|"* ]] || return 0
    local literal='^([^][\\.*+?(){}^$]*)(.*)$' head rest prefix="$1: "
    [[ ${only#^} =~ $literal ]]
    head=${BASH_REMATCH[1]} rest=${BASH_REMATCH[2]}
    # A character a quantifier follows may be absent.
    [[ $rest =~ ^[?*{] ]] && head=${head%?}
    [[ $prefix == "$head"* || $head == "$prefix"* ]]
}
