# A headless mutter (GNOME's compositor) for the GNOME walk-through. Sourced, not run.
#   start_mutter FOLDER WIDTH HEIGHT SCALE [mutter|gnome-shell]
# starts, as a player (nobody: a desktop session is never root's) in a D-Bus session of its own,
# PipeWire, WirePlumber and mutter (or gnome-shell, its overview hidden) on one virtual monitor of WIDTHxHEIGHT device pixels, then
# mutter_remote.py on that session, which sets the monitor's SCALE and opens a screen cast of it
# with a remote desktop session tied to it. Its runtime folder, logs and pictures are in FOLDER
# (which nobody must be able to enter). Exports WAYLAND_DISPLAY (a full path, which any user's
# client can reach) and sets mutter_session (the session's process group), the coprocess
# `remote` and grabs (the folder the pictures go to). Returns 1, having printed the logs, when
# the session does not start. The caller ends it with end_mutter.
start_mutter()
{
    local folder=$1 width=$2 height=$3 scale=$4 compositor=${5:-mutter}
    local run=$folder/run-$compositor-$scale
    grabs=$folder/grabs-$compositor-$scale
    mkdir -p "$run" "$grabs"
    chown nobody "$run" "$grabs"
    chmod 700 "$run"
    local player=(setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$folder"
        XDG_RUNTIME_DIR="$run" PATH=/usr/bin:/bin GSETTINGS_BACKEND=memory)
    # A process group of its own, ended whole: D-Bus, PipeWire, WirePlumber and mutter.
    (cd "$folder" && exec setsid "${player[@]}" dbus-run-session -- \
        bash "$root/tests/wayland/mutter-session.sh" "$run" "${width}x$height" "$compositor") \
        >"$folder/mutter-$scale.log" 2>&1 &
    mutter_session=$!
    for _ in $(seq 400); do
        [ -s "$run/bus" ] && [ -S "$run/wayland-0" ] && break
        kill -0 "$mutter_session" 2>/dev/null || break
        sleep 0.05
    done
    if ! [ -S "$run/wayland-0" ]; then
        tail -n 20 "$folder/mutter-$scale.log" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=$run/wayland-0
    coproc remote { exec "${player[@]}" DBUS_SESSION_BUS_ADDRESS="$(cat "$run/bus")" \
        /usr/bin/python3 "$root/tests/wayland/mutter_remote.py" 2>"$folder/remote-$scale.log"; }
    # mutter 43 makes its virtual keyboard and pointer on their first event: a key and a move
    # spent before the checks.
    # gnome-shell starts in its overview, over the windows.
    if [ "$compositor" == gnome-shell ] && ! remote overview; then
        tail -n 20 "$folder/mutter-$scale.log" "$folder/remote-$scale.log" >&2
        return 1
    fi
    if ! { remote scale "$scale" && remote start && remote key 42 1 && remote key 42 0 && remote move 0 0; }; then
        tail -n 20 "$folder/mutter-$scale.log" "$folder/remote-$scale.log" >&2
        return 1
    fi
}

# One command to mutter_remote.py (see there); returns 1, saying why, when it did not do it.
remote()
{
    local answer=
    echo "$*" >&"${remote[1]}" && read -r answer <&"${remote[0]}"
    [ "$answer" == ok ] && return
    echo "mutter_remote: $*: ${answer:-no answer}" >&2
    return 1
}

# Whether a process of the session's group PGID is still running (one ended but not yet reaped
# is not).
session_left() { ps -eo pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'; }

end_mutter()
{
    # The helper may be waiting on the screen cast: ended, not asked to.
    if [ -n "${remote_PID:-}" ]; then
        local helper=$remote_PID
        kill "$helper" 2>/dev/null
        wait "$helper" 2>/dev/null
    fi
    if [ -n "${mutter_session:-}" ]; then
        kill -- "-$mutter_session" 2>/dev/null
        # Until the last of the group has gone: the next session starts with none of it left.
        # gnome-shell asked to end may go on drawing for good: what is left after a while is
        # killed.
        local tries
        for tries in $(seq 100); do
            session_left "$mutter_session" || break
            sleep 0.05
        done
        session_left "$mutter_session" && kill -KILL -- "-$mutter_session" 2>/dev/null
        wait "$mutter_session" 2>/dev/null
        while session_left "$mutter_session"; do sleep 0.05; done
    fi
    mutter_session=
}
