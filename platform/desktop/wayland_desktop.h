#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// The Wayland desktops that need the game's window handled their own way.

// GNOME's compositor (mutter, gnome-shell), as the session names its desktop in
// XDG_CURRENT_DESKTOP ("GNOME", "ubuntu:GNOME", "GNOME-Classic:GNOME"). mutter 43 shows nothing
// of a window hidden and shown again (its title bar and shadow, not its picture).
bool OnGnomeDesktop();
