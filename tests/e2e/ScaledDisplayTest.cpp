// On a display at scale 2, as a compositor sets for a high-density screen, the 800 x 600
// window has a framebuffer of 1600 x 1200 pixels: the grid fills all of it at full
// density, one framebuffer pixel a screen pixel, and the cursor marker lands where the
// pointer is.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The bounding box of the pure white pixels within reach of (x, y): the cursor marker,
// if it is drawn there.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Box WhiteBoxNear(const Picture& picture, int x, int y, int reach)
{
    Box box{picture.width, picture.height, -1, -1};
    for (int py = std::max(0, y - reach); py <= std::min(picture.height - 1, y + reach); ++py) {
        for (int px = std::max(0, x - reach); px <= std::min(picture.width - 1, x + reach); ++px) {
            const Rgb c = picture.At(px, py);
            if (c.r == 255 && c.g == 255 && c.b == 255) {
                box.left = std::min(box.left, px);
                box.right = std::max(box.right, px);
                box.top = std::min(box.top, py);
                box.bottom = std::max(box.bottom, py);
            }
        }
    }
    return box;
}

// The marker is kMarkerSide framebuffer pixels a side (Expectations.h); drawn into a
// framebuffer of the window's size in screen coordinates and enlarged by the
// compositor, it would be twice that.

TEST(ScaledDisplay, GridFillsTheDoubledFramebufferAtFullDensityAndTheMarkerLandsOnThePointer)
{
    ProgramSession session;
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    const double scale = session.OnDesktop().Scale();
    if (scale != 2.0)
        GTEST_SKIP() << "needs a display at scale 2; this " << session.OnDesktop().Name() << " one is at "
                     << scale;

    // With the viewport left at 800 x 600, only the bottom-left quarter would be drawn.
    const int spots[][2] = {{4, 4}, {1595, 4}, {1595, 1195}, {4, 1195}, {800, 4}, {1595, 600}, {800, 600}};
    const auto filled = session.AwaitPicture(
        [&spots](const Picture& p) {
            if (p.width != 1600 || p.height != 1200 || !ShowsParticles(p))
                return false;
            return std::all_of(std::begin(spots), std::end(spots), [&p](const int* spot) {
                const Rgb c = p.At(spot[0], spot[1]);
                return c.r != 0 || c.g != 0 || c.b != 0;
            });
        },
        "a 1600 x 1200 picture filled with particles up to its corners");
    ASSERT_TRUE(filled) << session.Describe();

    // Pointer places in screen coordinates: near the corners and the middle.
    const int places[][2] = {{100, 80}, {700, 520}, {400, 300}};
    for (const auto& place : places) {
        const int x = place[0];
        const int y = place[1];
        const auto shown = session.PointAt(x, y);
        ASSERT_TRUE(shown) << session.Describe();
        const Box marker = WhiteBoxNear(*shown, 2 * x, 2 * y, 3 * kMarkerSide);
        ASSERT_FALSE(marker.Empty()) << session.Describe();
        EXPECT_EQ(kMarkerSide, marker.Width()) << "a marker " << marker.Width() << " pixels wide at " << x << ", "
                                               << y << ": " << session.SavePicture(*shown, "marker");
        EXPECT_EQ(kMarkerSide, marker.Height()) << session.SavePicture(*shown, "marker");
        // The marker's centre, twice the pointer's place, within one pixel.
        const double centreX = (marker.left + marker.right) / 2.0;
        const double centreY = (marker.top + marker.bottom) / 2.0;
        EXPECT_LE(std::abs(centreX - 2 * x), 1.0) << "marker centre x " << centreX << " for pointer x " << x;
        EXPECT_LE(std::abs(centreY - 2 * y), 1.0) << "marker centre y " << centreY << " for pointer y " << y;
    }

    session.Key("Escape");
    EXPECT_EQ(0, session.WaitForExit()) << session.Describe();
    EXPECT_EQ("", session.Stderr()) << session.Describe();
}

}  // namespace
