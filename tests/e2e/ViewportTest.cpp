// The window's content is 800 x 600 pixels filled by the grid, and the viewport and the
// cursor mapping follow the window when it is resized.
#include "ProgramSession.h"

#include <gtest/gtest.h>

namespace {

TEST(Viewport, FollowsAResizedWindowAndTheCursorMappingWithIt)
{
    // A Windows program learns of a new size from Wine, which under Wine 10 takes none
    // from the X server until a window manager has shown the window (set its WM_STATE).
    // A Windows desktop always has one; the window is resized through it as its user
    // would. The Linux program is resized on a display without one, where GLFW takes
    // the X server's word.
    LaunchOptions options;
    options.windowManager = Tested().Windows();
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    // The size asked for is that of the content: a window frame, such as Windows
    // draws, must not take it from the grid.
    const auto first = session.AwaitPicture(
        [](const Picture& p) { return p.width == 800 && p.height == 600 && ShowsParticles(p); },
        "an 800 x 600 picture of the particle grid");
    ASSERT_TRUE(first) << session.Describe();

    session.Resize(1000, 700);
    // The grid fills the viewport. With the viewport left at 800 x 600 (bottom left),
    // the top 100 rows and the right 200 columns would stay black.
    const int corners[][2] = {{5, 5}, {995, 5}, {995, 695}, {5, 695}, {500, 5}, {995, 350}};
    const auto grown = session.AwaitPicture(
        [&corners](const Picture& p) {
            if (p.width != 1000 || p.height != 700 || !ShowsParticles(p))
                return false;
            for (const auto& corner : corners) {
                const Rgb c = p.At(corner[0], corner[1]);
                if (c.r == 0 && c.g == 0 && c.b == 0)
                    return false;
            }
            return true;
        },
        "a 1000 x 700 picture filled with particles up to its corners");
    ASSERT_TRUE(grown) << session.Describe();

    // Mapped with the old size, this point would land off the window to the right.
    EXPECT_TRUE(session.PointAt(900, 650)) << session.Describe();
}

}  // namespace
