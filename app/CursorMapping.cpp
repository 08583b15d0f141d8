// The cursor's position as the shader takes it: window coordinates mapped to
// normalized device coordinates.
#include "CursorMapping.h"

namespace {

// 2 * position / (extent - 1) for one axis of the cursor mapping; extent is the
// framebuffer size along that axis in pixels, of which the first and last sit at NDC -1 and 1.
float AxisRatio(float position, uint32_t extent)
{
    return 2.0f * position / static_cast<float>(extent - 1u);
}

// Window coordinates to framebuffer pixels along one axis.
double ToPixels(double position, uint32_t fbExtent, int winExtent)
{
    if (winExtent <= 0 || static_cast<uint32_t>(winExtent) == fbExtent)
        return position;
    return position * static_cast<double>(fbExtent) / static_cast<double>(winExtent);
}

}  // namespace

NdcPoint CursorToNdc(double x, double y, uint32_t fbWidth, uint32_t fbHeight, int winWidth,
                     int winHeight)
{
    const float pixelX = static_cast<float>(ToPixels(x, fbWidth, winWidth));
    const float pixelY = static_cast<float>(ToPixels(y, fbHeight, winHeight));
    // An axis of 0 or 1 pixel has no extent to map onto: its centre is the only sensible place.
    const float ndcX = fbWidth > 1 ? AxisRatio(pixelX, fbWidth) - 1.0f : 0.0f;
    const float ndcY = fbHeight > 1 ? 1.0f - AxisRatio(pixelY, fbHeight) : 0.0f;
    return NdcPoint{ndcX, ndcY};
}
