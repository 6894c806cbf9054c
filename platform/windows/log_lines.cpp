#include "platform/windows/log_lines.h"

#include <raylib.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Longer than any line raylib or the game logs.
static const int longestLogLine = 1024;

static std::FILE *logStream = nullptr;

static const char *LevelOf(int logType)
{
    switch (logType)
    {
    case LOG_TRACE: return "TRACE: ";
    case LOG_DEBUG: return "DEBUG: ";
    case LOG_INFO: return "INFO: ";
    case LOG_WARNING: return "WARNING: ";
    case LOG_ERROR: return "ERROR: ";
    case LOG_FATAL: return "FATAL: ";
    default: return "";
    }
}

// Each line in one write, so that a game that crashes leaves every line before.
static void WriteLogLine(int logType, const char *text, va_list args)
{
    char line[longestLogLine];
    const int level = std::snprintf(line, sizeof line, "%s", LevelOf(logType));
    std::vsnprintf(line + level, sizeof line - level - 1, text, args);
    std::strcat(line, "\n");
    std::fputs(line, logStream);
    // raylib ends the program after a fatal line it writes itself, not after one it hands over.
    if (logType == LOG_FATAL) std::exit(EXIT_FAILURE);
}

void WriteLogTo(std::FILE *stream)
{
    logStream = stream;
    SetTraceLogCallback(WriteLogLine);
}
