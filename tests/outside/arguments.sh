# The command line's answers, given before any window opens: checked with no display at all, so
# that a game that opened its window instead would fail to start (status 1). Shared by the Linux
# test (command_line.sh) and the Windows walk-through under wine. Sourced after scenes.sh, with
# `work` set.
#
#   check_arguments WHERE VERSION COMMAND...
#       runs COMMAND --help, COMMAND --version and COMMAND with an argument it does not know;
#       WHERE starts each check's name
#   check_arguments_checks WHERE VERSION
#       the names those checks print (tests/only.sh)

# What the usage must tell a player: what the game is, its keys, where captures go, the statuses.
USAGE_LINES=(
    "Usage: zephlit [--help | --version]"
    "Zephlit is a small single-player arcade game: the bird, a green square, falls under"
    "  Down, Up    in the menu and on the score board, outline the next or previous button"
    "  Enter       press the outlined button (Space and the keypad's Enter too)"
    "  Up          in play, jump; on the pause screen, resume"
    "  Esc         pause; on the pause screen, quit; on the score board, back to the menu"
    "  F12         save a screenshot, screenshotNNN.png"
    "  Ctrl+F12    start recording an animated GIF; again, save it as screenrecNNN.gif"
    "  F11         fullscreen and back (Alt+Enter too)"
    "Captures go into the folder the game runs in or, where it cannot write there, into the"
    "  --help      show this help and exit"
    "  --version   show the version and exit"
    "Exit status:"
    "  0  the player left through Exit Game or the pause screen, or the game was asked to end"
    "  1  the game could not start (no display, or no OpenGL it can use), after a FATAL line"
    "  2  an argument it does not know"
)

# Runs COMMAND... with no display; its output in $work/out and $work/err, without Windows' line
# ends, and its status in `status`.
run_without_display()
{
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" >"$work/out.raw" 2>"$work/err.raw"
    status=$?
    tr -d '\r' <"$work/out.raw" >"$work/out"
    tr -d '\r' <"$work/err.raw" >"$work/err"
}

check_arguments_checks()
{
    printf '%s\n' \
        "$1: --version prints 'zephlit $2' alone and ends with status 0" \
        "$1: --help prints the usage (the game, its keys, the captures, the statuses) and ends with status 0" \
        "$1: an unknown argument is named on one line with a pointer to --help, status 2"
}

check_arguments()
{
    local where=$1 version=$2 line missing
    shift 2
    run_without_display "$@" --version
    check "$where: --version prints 'zephlit $version' alone and ends with status 0" "zephlit $version|0|" \
        "$(cat "$work/out")|$status|$(cat "$work/err")"

    run_without_display "$@" --help
    missing=""
    for line in "${USAGE_LINES[@]}"; do
        grep -qxF -- "$line" "$work/out" || missing="$missing [$line]"
    done
    check "$where: --help prints the usage (the game, its keys, the captures, the statuses) and ends with status 0" \
        "0||" "$status|$missing|$(cat "$work/err")"

    run_without_display "$@" --fly-faster
    check "$where: an unknown argument is named on one line with a pointer to --help, status 2" \
        "2|zephlit: unknown argument '--fly-faster' (zephlit --help lists the arguments)|" \
        "$status|$(cat "$work/err")|$(cat "$work/out")"
}
