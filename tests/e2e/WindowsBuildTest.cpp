// The Windows build, run through Wine on the same OpenGL driver, draws the very pictures
// that this build's own program draws: the initial grid with the cursor marker, whose
// particle state the program computes itself, and the grid one step later, pulled
// towards the cursor.
#include "ProgramSession.h"

#include <gtest/gtest.h>

namespace {

// Where the pointer rests; a step from rest heats the particles around it.
const int kCursorX = 200;
const int kCursorY = 150;

struct Pictures {
    Picture initial;  // the initial grid with the cursor marker
    Picture stepped;  // after one step
};

// The two pictures from a run that then ends with Escape; empty ones from where the
// run went wrong, with the session's notes saying why.
Pictures GridAndOneStep(ProgramSession& session)
{
    Pictures pictures;
    if (!session.WaitForWindow() || !session.AwaitPicture(ShowsParticles, "the particle grid"))
        return pictures;
    const auto initial = session.PointAt(kCursorX, kCursorY);
    if (!initial)
        return pictures;
    pictures.initial = *initial;
    session.Key("s");
    const auto stepped = session.AwaitPicture([&](const Picture& p) { return p != *initial; }, "a change after s");
    if (stepped)
        pictures.stepped = *stepped;
    session.Key("Escape");
    return pictures;
}

TEST(WindowsBuild, DrawsWhatThisBuildDrawsAtStartAndAfterAStep)
{
    if (!Tested().Windows())
        GTEST_SKIP() << "compares the Windows build with this build's program; "
                        "runs when the tests drive the Windows build";

    // One after the other, as the tests find the window by its title.
    ProgramSession windowsBuild;
    const Pictures windows = GridAndOneStep(windowsBuild);
    ASSERT_FALSE(windows.stepped.Empty()) << windowsBuild.Describe();
    ASSERT_EQ(0, windowsBuild.WaitForExit()) << windowsBuild.Describe();

    LaunchOptions options;
    options.ownBuild = true;
    ProgramSession ownBuild(options);
    const Pictures own = GridAndOneStep(ownBuild);
    ASSERT_FALSE(own.stepped.Empty()) << ownBuild.Describe();

    EXPECT_TRUE(windows.initial == own.initial)
        << CountDifferingPixels(windows.initial, own.initial) << " pixels of the initial grid differ between "
        << windowsBuild.SavePicture(windows.initial, "windows") << " and " << ownBuild.SavePicture(own.initial, "own");
    EXPECT_TRUE(windows.stepped == own.stepped)
        << CountDifferingPixels(windows.stepped, own.stepped) << " pixels of the stepped grid differ between "
        << windowsBuild.SavePicture(windows.stepped, "windows") << " and " << ownBuild.SavePicture(own.stepped, "own");
}

}  // namespace
