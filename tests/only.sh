# The filter the Windows, web and release runners take to run one check, or a few:
#   --only PATTERN    only the checks whose name (as the check's line prints it, after "ok" or
#                     "FAIL") the extended regular expression PATTERN matches
# A group of checks none of whose names can match is not run at all; in a group that runs, a check
# the filter does not want is left out of the counts when it passes, while a failure always counts
# (it may be what kept a wanted check from running). Sourced, not run.
#
#   only_parse ARGS...  takes --only PATTERN (or --only=PATTERN) from ARGS: sets `only` and leaves
#                       the other arguments in `only_rest`; stops on a missing or broken PATTERN
#   only_wants NAME     whether the filter wants the check NAME (always, with no filter)
#   only_may_run FUNCTION
#                       whether one of the names FUNCTION's checks are given (in FUNCTION and
#                       the functions it calls, as the script writes them, the variables set now
#                       filled in and what the checks measure left empty) matches
#   only_group FUNCTION [ARGS...]
#                       runs FUNCTION when only_may_run says so; otherwise adds its checks to
#                       `only_left_out`
#   only_may_want_prefix PREFIX
#                       whether a check whose name starts "PREFIX: " may be wanted, for a part whose
#                       checks are known only by running it
#   only_summary        ", N left out by --only" for a summary line (nothing with no filter)
# A check is a call of `check NAME ...` or `pass NAME` (tests/outside/scenes.sh).

only=
only_rest=()
only_left_out=0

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

# The names FUNCTION gives its checks, one a line, with those of the functions it calls.
declare -gA only_names_of=()
only_names()
{
    local function=$1 depth=${2:-0} body word
    if [ -z "${only_names_of[$function]+known}" ]; then
        body=$(declare -f "$function" | tail -n +2)
        only_names_of[$function]=$(
            grep -oE '(^|[^[:alnum:]_-])(check|pass) "([^"\\]|\\.)*"' <<<"$body" | sed -E 's/^.*(check|pass) "//; s/"$//; s/\\"/"/g'
            [ "$depth" -lt 8 ] || exit 0
            # The words outside quotes: what a string says is not called.
            for word in $(sed -E "s/'[^']*'//g; s/\"([^\"\\\\]|\\\\.)*\"//g" <<<"$body" | grep -oE '[[:alpha:]_][[:alnum:]_]*'); do
                case $word in check | pass | fail | "$function") continue ;; esac
                [ "$(type -t "$word")" = function ] && printf '@%s\n' "$word"
            done
        )
    fi
    while IFS= read -r name; do
        case $name in
            "") ;;
            @*) only_names "${name#@}" $((depth + 1)) ;;
            *) only_fill "$name" ;;
        esac
    done <<<"${only_names_of[$function]}"
}

# NAME as the check would print it: $VAR and ${VAR} as they are now (empty when unset), and
# anything a command would print left out.
only_fill()
{
    local name=${1%%\$(*} filled="" var
    while [[ $name =~ ^([^\$]*)\$\{?([[:alpha:]_][[:alnum:]_]*)\}?(.*)$ ]]; do
        var=${BASH_REMATCH[2]}
        filled+=${BASH_REMATCH[1]}${!var-}
        name=${BASH_REMATCH[3]}
    done
    printf '%s\n' "$filled$name"
}

# Whether the filter may want one of the checks of FUNCTION; sets only_group_size to how many
# checks it has.
only_may_run()
{
    local names name
    only_group_size=0
    [ -n "$only" ] || return 0
    names=$(only_names "$1")
    while IFS= read -r name; do
        [ -n "$name" ] || continue
        only_wants "$name" && return 0
        only_group_size=$((only_group_size + 1))
    done <<<"$names"
    return 1
}

only_group()
{
    if only_may_run "$1"; then
        "$@"
    else
        only_left_out=$((only_left_out + only_group_size))
    fi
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
