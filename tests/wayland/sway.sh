# A headless sway for the Wayland walk-through and the benchmark's Wayland rows. Sourced, not run.
#   start_sway FOLDER WIDTH HEIGHT SCALE
# starts sway as a player (nobody: sway will not run as root) with one output of WIDTHxHEIGHT
# device pixels at SCALE (1.5 too) and no XWayland, its configuration, log and runtime folder in FOLDER
# (which nobody must be able to enter), and exports WAYLAND_DISPLAY (a full path, which any user's
# client can reach), XDG_RUNTIME_DIR and SWAYSOCK, and sets sway_pid, output_width and
# output_height (the output's size in points). Returns 1, having printed sway's log, when sway
# does not start. The caller kills $sway_pid.
start_sway()
{
    local folder=$1 width=$2 height=$3 scale=$4
    local run=$folder/run-$scale config=$folder/sway-$scale.conf
    mkdir -p "$run"
    chown nobody "$run"
    chmod 700 "$run"
    # No borders: the output's picture of a window is the window's own.
    printf '%s\n' "xwayland disable" "output HEADLESS-1 resolution ${width}x$height scale $scale" \
        "default_border none" "default_floating_border none" >"$config"
    chmod 644 "$config"
    (cd "$folder" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$folder" \
        XDG_RUNTIME_DIR="$run" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        PATH=/usr/bin:/bin sway -c "$config") >"$folder/sway-$scale.log" 2>&1 &
    sway_pid=$!
    local socket=
    for _ in $(seq 400); do
        socket=$(ls "$run"/sway-ipc.*.sock 2>/dev/null | head -n1)
        [ -n "$socket" ] && [ -S "$run/wayland-1" ] && break
        socket=
        kill -0 "$sway_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$socket" ]; then
        tail -n 20 "$folder/sway-$scale.log" >&2
        return 1
    fi
    export SWAYSOCK=$socket WAYLAND_DISPLAY=$run/wayland-1 XDG_RUNTIME_DIR=$run
    output_width=$(awk -v a="$width" -v s="$scale" 'BEGIN { print int(a / s) }')
    output_height=$(awk -v a="$height" -v s="$scale" 'BEGIN { print int(a / s) }')
}
