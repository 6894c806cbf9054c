#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_CAPTURE
#include "rooms/room.h"

// The files the capture keys write: which folder, which number, and a screenshot's name given
// only once its picture is whole.

#include <string>

// Creates the first free NAME###.EXT in the capture folder, never replacing a file there, and
// returns its descriptor with `path` set to its name; or returns -1 after a warning. Where the
// capture folder cannot be written, the file goes to the player's pictures folder, with a
// warning naming both. A recording is written under its name from the start: it is a whole GIF
// after every image.
int CreateCaptureFile(const char *name, const char *extension, std::string *path);

// The same for a screenshot, whose picture is encoded into a part file beside the name it
// claims, `path` + ".part", until PublishScreenshot names it. The part file holds the number:
// another screenshot, from this game or another one in the same folder, takes the next.
int CreateScreenshotFile(std::string *path);

// The file a screenshot is encoded into before it gets its name.
std::string PartFile(const std::string &path);

// Gives the whole picture in PartFile(`path`) its name. Where a file of that name has appeared
// meanwhile (written by something else), the picture takes the next free number instead and
// `path` follows. Returns why it failed, the part file removed, or an empty string.
std::string PublishScreenshot(std::string *path);
