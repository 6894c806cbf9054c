#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// Every call a platform implements, by job: the Linux desktop, Windows and the browser each
// implement all of them in platform/<name>/, the desktop's two sharing what GLFW does alike in
// platform/desktop/. platform/README.md lists which file holds each call on each platform: a new
// platform starts from that table. The scenes, the button and the bird never see any of it; the
// edge and the captures call it.

#include "platform/end_requests.h" // a request from outside to end the game
#include "platform/files.h"        // files, folders and the finished captures
#include "platform/frames.h"       // when frames are shown, and reading them back
#include "platform/input.h"        // input a platform reads itself, and what it shows beside the game
#include "platform/log_output.h"   // where the log goes
#include "platform/presentation.h" // the window, and the frame shown in it
#include "platform/screenshots.h"  // encoding screenshots away from the frame
#include "platform/steady_clock.h" // the clock frames are scheduled on
