#pragma once

// Starts a virtual X server for this test process alone and points DISPLAY at it, so that tests
// running side by side never share a window focus or a pointer. The server ends with the process.
void StartOwnXServer();
