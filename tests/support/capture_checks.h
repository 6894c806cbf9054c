#pragma once

// What the capture tests share: reading the files back (giflib for recordings, raylib for
// screenshots), the frame's pixels to compare them with, and the capture keys pressed as real keys.

#include "harness.h"

#include <string>
#include <vector>

const Rgb black = RgbOf(BLACK);
const Rgb maroon = RgbOf(MAROON);

// Where the blinking mark sits in a 450-pixel-high window: the circle's centre, and a box
// around the circle and the text.
const int markX = 30, markY = 430;
const Box markBox{ 18, 403, 150, 441 };

// A recording's images, each as the whole window after it is drawn (RGB rows from the top).
struct Recording
{
    bool read = false;
    int width = 0, height = 0;
    std::vector<std::vector<unsigned char>> images;
    std::vector<int> delays; // centiseconds
    int loops = -1;          // the NETSCAPE2.0 block's loop count, 0 for forever; -1 without one
    int TotalDelay() const
    {
        int sum = 0;
        for (int d : delays)
            sum += d;
        return sum;
    }
    Rgb Pixel(size_t image, int x, int y) const
    {
        const unsigned char *p = images[image].data() + 3 * ((size_t)y * width + x);
        return Rgb{ p[0], p[1], p[2] };
    }
};

// The GIF at `path`, each image drawn over the ones before; not `read` when unreadable.
Recording ReadGif(const std::string &path);

// The frame's, or a recorded image's, pixels outside the mark's box, to compare the two.
std::vector<unsigned char> OutsideMark(Frame &f);
std::vector<unsigned char> OutsideMark(const Recording &r, size_t image);

// The whole frame, RGB rows from the top.
std::vector<unsigned char> Whole(Frame &f);

// A screenshot's file, read with raylib, as RGB rows from the top; empty when unreadable.
// `opaque` tells whether every pixel's alpha is 255.
std::vector<unsigned char> ReadPng(const std::string &path, bool *opaque = nullptr);

size_t Digest(const std::vector<unsigned char> &pixels);

// F12, or Ctrl+F12 with `control`, pressed and released as real keys.
void PressCapture(Frame &f, bool control);
void ReleaseCapture(Frame &f);

// Ctrl+F12 held for two frames from the scene's frame `start` and again from `stop`: a recording
// of the frames between.
void RecordBetween(Frame &f, int start, int stop);

int Occurrences(const std::string &text, const std::string &what);
