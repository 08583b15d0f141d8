// The cursor's position as the shader takes it: window coordinates mapped to
// normalized device coordinates.
#pragma once

#include <cstdint>

// A cursor position in normalized device coordinates, y up.
struct NdcPoint {
    float x;
    float y;
};

// Maps a cursor position in window coordinates (origin top left) to normalized device
// coordinates of a framebuffer of fbWidth x fbHeight pixels. When the window measures
// winWidth x winHeight screen units and that differs from the framebuffer, the cursor
// is first scaled to pixels. An axis of 0 or 1 pixel maps to its centre, 0.
NdcPoint CursorToNdc(double x, double y, uint32_t fbWidth, uint32_t fbHeight, int winWidth,
                     int winHeight);
