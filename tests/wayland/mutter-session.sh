#!/usr/bin/env bash
# Inside a D-Bus session of its own (dbus-run-session), as the player: PipeWire and WirePlumber,
# which mutter's screen casts go through, then a headless mutter on one virtual monitor.
#   mutter-session.sh FOLDER WIDTHxHEIGHT
# Writes the session bus's address to FOLDER/bus once mutter runs; ends when mutter does.
folder=$1 size=$2
pipewire >"$folder/pipewire.log" 2>&1 &
wireplumber >"$folder/wireplumber.log" 2>&1 &
mutter --wayland --headless --no-x11 --virtual-monitor "$size" --wayland-display wayland-0 &
mutter_pid=$!
echo "$DBUS_SESSION_BUS_ADDRESS" >"$folder/bus.new"
mv "$folder/bus.new" "$folder/bus"
wait "$mutter_pid"
status=$?
kill %1 %2 2>/dev/null
wait
exit "$status"
