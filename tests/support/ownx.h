#pragma once

// Starts a virtual X server for this test process alone and points DISPLAY at it, so that tests
// running side by side never share a window focus or a pointer. The server ends with the process.
void StartOwnXServer();

// Ends that server now, as if the display had gone away.
void StopOwnXServer();
