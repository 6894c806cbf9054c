/*
 * Brings recordings, screenshots and live frames into one form, packed RGB bytes in rows from the
 * top, so that a test can compare any two with plain vector equality or by digest. Recordings are
 * decoded whole by ReadGif and then cut by OutsideMark; live frames go through Frame's cached
 * read-back. The key helpers work from inside a frame hook and send real key events, which reach
 * the game at a later poll. Nothing here keeps state between calls.
 */
#include "capture_checks.h"

#include <gif_lib.h>

#include <cstring>
#include <functional>

Recording ReadGif(const std::string &path)
{
    Recording r;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return r;
    if (DGifSlurp(gif) != GIF_OK)
    {
        DGifCloseFile(gif, &error);
        return r;
    }
    r.width = gif->SWidth;
    r.height = gif->SHeight;
    // One canvas lives through the whole loop, because an image may cover just part of the window
    // and relies on what earlier ones left. Each recorded image is a copy of it at that point.
    std::vector<unsigned char> canvas((size_t)r.width * r.height * 3, 0);
    for (int i = 0; i < gif->ImageCount; i++)
    {
        const SavedImage &image = gif->SavedImages[i];
        const GifImageDesc &d = image.ImageDesc;
        // An image's own colour table takes precedence over the file's shared one.
        const ColorMapObject *map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; y++)
            for (int x = 0; x < d.Width; x++)
            {
                const GifColorType &c = map->Colors[image.RasterBits[y * d.Width + x]];
                // In an 800-wide GIF, pixel (5, 1) of an image placed at Left 10, Top 2 lands at 3
                // * (3 * 800 + 15) = 7245.
                unsigned char *p = canvas.data() + 3 * ((size_t)(d.Top + y) * r.width + d.Left + x);
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        // giflib hands the blocks before an image to that image: the loop count comes first.
        for (int b = 0; b + 1 < image.ExtensionBlockCount; b++)
        {
            // The name and its data are neighbouring blocks, so they are matched in pairs. The
            // count is little-endian: data bytes 1, 44, 1 give 44 + 256 = 300.
            const ExtensionBlock &app = image.ExtensionBlocks[b];
            const ExtensionBlock &data = image.ExtensionBlocks[b + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1)
                r.loops = data.Bytes[1] | data.Bytes[2] << 8;
        }
        GraphicsControlBlock control;
        DGifSavedExtensionToGCB(gif, i, &control);
        r.delays.push_back(control.DelayTime);
        r.images.push_back(canvas);
    }
    // Set last, so a failed open or decode returns with it still false.
    r.read = true;
    DGifCloseFile(gif, &error);
    return r;
}

// The frame's pixels outside the mark's box, to compare with a recorded image.
std::vector<unsigned char> OutsideMark(Frame &f)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < f.Height(); y++)
        for (int x = 0; x < f.Width(); x++)
        {
            // The bounds are inclusive, and both overloads must skip the same pixels in the same
            // order, or the vectors stop lining up.
            if (x >= markBox.left && x <= markBox.right && y >= markBox.top && y <= markBox.bottom) continue;
            Rgb c = f.Pixel(x, y);
            out.insert(out.end(), { (unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b });
        }
    return out;
}

std::vector<unsigned char> OutsideMark(const Recording &r, size_t image)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < r.height; y++)
        for (int x = 0; x < r.width; x++)
        {
            if (x >= markBox.left && x <= markBox.right && y >= markBox.top && y <= markBox.bottom) continue;
            Rgb c = r.Pixel(image, x, y);
            out.insert(out.end(), { (unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b });
        }
    return out;
}

// The whole frame, RGB rows from the top.
std::vector<unsigned char> Whole(Frame &f)
{
    std::vector<unsigned char> out;
    out.reserve((size_t)f.Width() * f.Height() * 3);
    for (int y = 0; y < f.Height(); y++)
        for (int x = 0; x < f.Width(); x++)
        {
            Rgb c = f.Pixel(x, y);
            out.insert(out.end(), { (unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b });
        }
    return out;
}

// A screenshot's file, read with raylib, as RGB rows from the top; empty when unreadable.
// `opaque` tells whether every pixel's alpha is 255.
std::vector<unsigned char> ReadPng(const std::string &path, bool *opaque)
{
    Image image = LoadImage(path.c_str());
    std::vector<unsigned char> out;
    // Any other pixel format also gives an empty result, and then `opaque` is left untouched.
    if (image.data != nullptr && image.format == PIXELFORMAT_UNCOMPRESSED_R8G8B8A8)
    {
        const unsigned char *p = (const unsigned char *)image.data;
        bool allOpaque = true;
        for (int i = 0; i < image.width * image.height; i++, p += 4)
        {
            out.insert(out.end(), { p[0], p[1], p[2] });
            allOpaque = allOpaque && p[3] == 255;
        }
        if (opaque != nullptr) *opaque = allOpaque;
    }
    UnloadImage(image);
    return out;
}

// Good for comparing images within one process; std::hash does not promise the same value in
// another run.
size_t Digest(const std::vector<unsigned char> &pixels)
{
    return std::hash<std::string>()(std::string(pixels.begin(), pixels.end()));
}

void PressCapture(Frame &f, bool control)
{
    // Control goes down first so that it is already held when F12 arrives.
    if (control) f.RealKeyDown(KEY_LEFT_CONTROL);
    f.RealKeyDown(KEY_F12);
}

void ReleaseCapture(Frame &f)
{
    f.RealKeyUp(KEY_F12);
    f.RealKeyUp(KEY_LEFT_CONTROL);
}

// Ctrl+F12 held for two frames from the scene's frame `start` and again from `stop`: a recording
// of the frames between.
void RecordBetween(Frame &f, int start, int stop)
{
    // Meant to be called on every frame: with start 10 and stop 50 the keys go down at 10 and 50
    // and up at 12 and 52.
    const int n = f.sceneFrame;
    if (n == start || n == stop) PressCapture(f, true);
    if (n == start + 2 || n == stop + 2) ReleaseCapture(f);
}

int Occurrences(const std::string &text, const std::string &what)
{
    int n = 0;
    // The search resumes one character on, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}
