#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// The files the captures go into, named in UTF-8 (a pictures folder may have any letters in its
// path; Windows opens such names only through its wide calls).

#include <string>

// The folder the capture keys (F12, Ctrl+F12) write to.
std::string CaptureFolder();

// Where captures go when that folder cannot be written: a Zephlit folder in the player's
// pictures folder, made when missing. Empty where there is none (the browser).
std::string PicturesCaptureFolder();

// Creates a file that must not exist yet and returns its descriptor, or -1 with errno set
// (EEXIST when it exists).
int CreateNewFile(const std::string &path);
bool FileExistsAt(const std::string &path);
void RemoveFile(const std::string &path);
// Gives the closed file `from` the name `to` in one step, unless a file already has that name.
// Returns 0, or an errno value: EEXIST when the name is taken.
int RenameWithoutReplacing(const std::string &from, const std::string &to);

// A capture file at `path` is complete. The browser hands it to the player as a download.
void CaptureSaved(const std::string &path);
