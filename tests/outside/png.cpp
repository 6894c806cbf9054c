/*
 * Wraps the caller's RGBA pixels, uncopied, in an Image that raylib exports.
 */
#include <raylib.h>

bool WritePng(const char *path, const unsigned char *rgba, int width, int height)
{
    SetTraceLogLevel(LOG_WARNING);
    Image image = { (void *)rgba, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 };
    return ExportImage(image, path);
}
