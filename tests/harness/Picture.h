// Pictures of the program's window: parsing the PPM that grim writes, comparing,
// finding what the shipped shader draws, and saving PNG files that a failure message
// can point to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

struct Picture {
    int width = 0;              // pixels
    int height = 0;             // pixels
    std::vector<uint8_t> rgb;   // rows from the top, 3 bytes a pixel

    bool Empty() const { return width == 0 || height == 0; }
    Rgb At(int x, int y) const;
};

bool operator==(const Picture& a, const Picture& b);
inline bool operator!=(const Picture& a, const Picture& b) { return !(a == b); }

// A binary PPM (P6, maximum 255), as "grim -t ppm" writes it; an empty picture
// when the bytes are anything else.
Picture ParsePpm(const std::string& bytes);

// Writes picture as an 8-bit RGB PNG file; false when the file cannot be written.
bool WritePng(const Picture& picture, const std::string& path);

// Pixels of which some channel differs by more than levels between two pictures of the
// same size; -1 when the sizes differ.
long CountDifferingPixels(const Picture& a, const Picture& b, int levels = 0);

// Share of pixels that are not pure black, 0 to 1.
double CoveredFraction(const Picture& picture);

// Share of pixels of exactly the colour, 0 to 1.
double ShareOfColour(const Picture& picture, Rgb colour);

// The particles fill the whole viewport with colour at start-up and at rest, while
// GLFW's own first frame and the window's background are black: true when at least
// 99 % of the pixels are coloured.
bool ShowsParticles(const Picture& picture);

// The cursor marker is a square of pure white points, kMarkerSide pixels a side,
// centred on the cursor; nothing else the shipped shader draws is pure white. True
// when the kMarkerCheckedSide x kMarkerCheckedSide pixels around (x, y) are all pure
// white (Expectations.h).
bool ShowsMarkerAt(const Picture& picture, int x, int y);

// Particles heated by speed are drawn orange to white; resting ones never have a red
// channel above 128. Hot pixels have red of at least kHotRedAtLeast and are not pure white (the
// marker).
struct HotSpot {
    long count = 0;   // hot pixels
    double x = 0.0;   // their centroid, window pixels from the left
    double y = 0.0;   // and from the top
};
HotSpot FindHotPixels(const Picture& picture);
