// No include guard: every header of the game includes this once it has named its room, so that
// each include is checked.
//
// The game's rooms, from the top: the scenes, the button and the bird at the root; the edge, whose
// edge/window.h is the one door the scenes have; the captures; the platforms. A file is built with
// ZEPHLIT_ROOM set to its room (CMakeLists.txt) and includes the headers of its own room and of
// the rooms below it alone; the scenes only the door. Built without ZEPHLIT_ROOM (the tests, the
// benchmark), a file may include any of them.
//
//   #define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_EDGE
//   #include "rooms/room.h"

#define ZEPHLIT_ROOM_PLATFORM 1
#define ZEPHLIT_ROOM_CAPTURE 2
#define ZEPHLIT_ROOM_EDGE 3
// edge/window.h: the edge's face to the game, which the edge implements.
#define ZEPHLIT_ROOM_DOOR 4
#define ZEPHLIT_ROOM_GAME 5

#ifndef ZEPHLIT_HEADER_ROOM
#error "a header names its room before it includes rooms/room.h"
#endif

#ifdef ZEPHLIT_ROOM
#if ZEPHLIT_ROOM == ZEPHLIT_ROOM_GAME && ZEPHLIT_HEADER_ROOM < ZEPHLIT_ROOM_DOOR
#error                                                                                                       \
    "a scene reads input from raylib and reaches the window through edge/window.h alone: devices, captures and platforms stay behind the edge"
#elif ZEPHLIT_ROOM < ZEPHLIT_HEADER_ROOM &&                                                                  \
    !(ZEPHLIT_ROOM == ZEPHLIT_ROOM_EDGE && ZEPHLIT_HEADER_ROOM == ZEPHLIT_ROOM_DOOR)
#error                                                                                                       \
    "nothing behind the edge reaches up: a room includes its own headers and those of the rooms below it alone"
#endif
#endif

#undef ZEPHLIT_HEADER_ROOM
