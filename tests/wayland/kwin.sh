# A headless KWin (KDE Plasma's compositor) for the KDE walk-through. Sourced, not run.
#   start_kwin FOLDER WIDTH HEIGHT SCALE
# starts, as a player (nobody) in a D-Bus session of its own, kwin_wayland on one virtual output
# of WIDTHxHEIGHT points at SCALE, then kwinput (INPUT: the fake input client, built by the
# walk-through) and kwin_remote.py on its display and bus. Its runtime folder, log and pictures
# are in FOLDER (which nobody must be able to enter). Exports WAYLAND_DISPLAY (a full path) and
# sets kwin_session (the session's process group), grabs (the folder the pictures go to), and
# opens descriptor 5 onto kwinput and 8 and 9 onto kwin_remote.py (`remote`). Returns 1, having
# printed the logs, when the session does not start. The caller ends it with end_kwin.
start_kwin()
{
    local folder=$1 width=$2 height=$3 scale=$4
    local run=$folder/run-$scale home=$folder/home-$scale
    grabs=$folder/grabs-$scale
    mkdir -p "$run" "$grabs" "$home/.config"
    chown nobody "$run" "$grabs" "$home" "$home/.config"
    chmod 700 "$run"
    # /usr/bin/kwin_wayland carries cap_sys_resource, which a container may refuse to exec; a
    # copy carries none.
    [ -x "$folder/kwin_wayland" ] || install -m 755 /usr/bin/kwin_wayland "$folder/kwin_wayland"
    local player=(setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$home"
        XDG_RUNTIME_DIR="$run" PATH=/usr/bin:/bin)
    local log=$folder/kwin-$scale.log
    : >"$log"
    chown nobody "$log"
    # A process group of its own, ended whole. Its scripts' lines (kwin_remote.py's window list)
    # go to its log.
    (cd "$folder" && exec setsid "${player[@]}" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES=kwin_scripting.debug=true \
        dbus-run-session -- bash -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0/bus.new" && mv "$0/bus.new" "$0/bus" &&
            exec "$1" --virtual --width "$2" --height "$3" --scale "$4" --no-lockscreen --socket wayland-0' \
        "$run" "$folder/kwin_wayland" "$width" "$height" "$scale") >>"$log" 2>&1 &
    kwin_session=$!
    for _ in $(seq 400); do
        [ -s "$run/bus" ] && [ -S "$run/wayland-0" ] && break
        kill -0 "$kwin_session" 2>/dev/null || break
        sleep 0.05
    done
    if ! [ -S "$run/wayland-0" ]; then
        tail -n 20 "$log" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=$run/wayland-0
    # KWin offers its fake input to a client of its own user only (it identifies the client by
    # its executable). The seat has a pointer while kwinput is connected: it stays for the run.
    rm -f "$folder/input-$scale"
    mkfifo -m 666 "$folder/input-$scale"
    "${player[@]}" WAYLAND_DISPLAY=wayland-0 "$INPUT" <"$folder/input-$scale" >"$folder/kwinput-$scale.log" 2>&1 &
    input_pid=$!
    exec 5>"$folder/input-$scale"
    # Through FIFOs on descriptors 8 and 9, which every subshell of the walk-through has (a
    # coprocess's are closed in a pipeline's commands).
    rm -f "$folder/remote-in-$scale" "$folder/remote-out-$scale"
    mkfifo -m 666 "$folder/remote-in-$scale" "$folder/remote-out-$scale"
    "${player[@]}" DBUS_SESSION_BUS_ADDRESS="$(cat "$run/bus")" KWIN_LOG="$log" KWIN_SCRIPTS="$grabs" \
        /usr/bin/python3 "$root/tests/wayland/kwin_remote.py" <"$folder/remote-in-$scale" \
        >"$folder/remote-out-$scale" 2>"$folder/remote-$scale.log" 5>&- &
    remote_pid=$!
    exec 8>"$folder/remote-in-$scale" 9<"$folder/remote-out-$scale"
    if ! remote_answer windows >/dev/null; then
        tail -n 20 "$log" "$folder/remote-$scale.log" "$folder/kwinput-$scale.log" >&2
        return 1
    fi
}

# One command to kwin_remote.py; prints its answer, or returns 1 saying why it had none.
remote_answer()
{
    local answer
    if ! { echo "$*" >&8 && read -r answer <&9; }; then
        echo "kwin_remote: $*: no answer" >&2
        return 1
    fi
    case "$answer" in error:*) echo "kwin_remote: $*: $answer" >&2; return 1;; esac
    echo "$answer"
}
remote() { remote_answer "$@" >/dev/null; }

end_kwin()
{
    if [ -n "${remote_pid:-}" ]; then
        kill "$remote_pid" 2>/dev/null
        wait "$remote_pid" 2>/dev/null
    fi
    remote_pid=
    exec 5>&- 8>&- 9<&-
    [ -n "${input_pid:-}" ] && wait "$input_pid" 2>/dev/null
    input_pid=
    if [ -n "${kwin_session:-}" ]; then
        kill -- "-$kwin_session" 2>/dev/null
        wait "$kwin_session" 2>/dev/null
        # Until the last of the group has gone.
        while kill -0 -- "-$kwin_session" 2>/dev/null; do sleep 0.05; done
    fi
    kwin_session=
}
