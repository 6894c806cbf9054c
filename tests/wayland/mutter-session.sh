#!/usr/bin/env bash
# Inside a D-Bus session of its own (dbus-run-session), as the player: PipeWire and WirePlumber,
# which mutter's screen casts go through, then a headless mutter, or gnome-shell (mutter with
# GNOME's shell), on one virtual monitor.
#   mutter-session.sh FOLDER WIDTHxHEIGHT [mutter|gnome-shell]
# Writes the session bus's address to FOLDER/bus once the compositor runs; ends when it does.
folder=$1 size=$2 compositor=${3:-mutter}
pipewire >"$folder/pipewire.log" 2>&1 &
wireplumber >"$folder/wireplumber.log" 2>&1 &
if [ "$compositor" == gnome-shell ]; then
    # gnome-shell asks logind for its seat once /run/systemd/seats exists: a system bus of its
    # own, empty, where it finds none.
    dbus-daemon --session --nofork --print-address=3 3>"$folder/system-bus" >/dev/null 2>&1 &
    until [ -s "$folder/system-bus" ]; do sleep 0.05; done
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$folder/system-bus") gnome-shell --wayland --headless --no-x11 \
        --unsafe-mode --virtual-monitor "$size" --wayland-display wayland-0 &
else
    mutter --wayland --headless --no-x11 --virtual-monitor "$size" --wayland-display wayland-0 &
fi
mutter_pid=$!
echo "$DBUS_SESSION_BUS_ADDRESS" >"$folder/bus.new"
mv "$folder/bus.new" "$folder/bus"
wait "$mutter_pid"
status=$?
kill $(jobs -p) 2>/dev/null
wait
exit "$status"
