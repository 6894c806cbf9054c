// The Linux desktop: captures go to the working directory; frames need no hand-back.

#include "../../platform.h"

std::string CaptureFolder()
{
    return ".";
}

void CaptureSaved(const std::string &) {}

void FramePresented() {}

bool EncoderHasThread()
{
    return true;
}
