// Linux and the browser: the log stays on standard output, which reaches the terminal or the
// session's journal, and the browser's console.

#include "platform/log_output.h"

PlayerStreams SendLogWherePlayerReadsIt()
{
    return { stdout, stderr };
}
