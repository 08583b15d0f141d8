// A build for another processor, run through an emulator on the same OpenGL driver (the
// ARM64 build under qemu-user, on Mesa's llvmpipe for ARM64): its banner, its first
// frame, which must be the very picture this build's own program draws, and its end on
// Escape. Under qemu a frame takes several seconds, against half a second natively, so
// the test waits for no frame but the first, and the one after whose end Escape is read.
#include "ProgramSession.h"
#include "X11Desktop.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// What a run of the program gave: the first picture of the grid it drew, and how it printed and
// ended.
struct Outcome {
    std::optional<Picture> firstFrame;
    std::string bannerProblems;
    std::optional<int> exitCode;
};

Outcome FirstFrameThenEscape(ProgramSession& session)
{
    Outcome run;
    if (!session.WaitForWindow())
        return run;
    run.firstFrame = session.AwaitPicture(ShowsParticles, "the first frame of the grid");
    const std::vector<std::string> lines = SplitLines(session.Stdout());
    run.bannerProblems = DescribeBannerProblems(lines);
    if (lines.size() != 4 + kHelpLines.size())
        run.bannerProblems += std::to_string(lines.size()) + " lines in all";
    session.Key("Escape");
    run.exitCode = session.WaitForExit();
    return run;
}

TEST(EmulatedBuild, PrintsTheBannerDrawsThisBuildsFirstFrameAndEndsOnEscape)
{
    if (!Tested().Emulated())
        GTEST_SKIP() << "compares a build run through an emulator with this build's program; runs when the "
                        "tests drive such a build (SKITTERDRIFT_E2E_EMULATOR)";
    if (OnWayland())
        GTEST_SKIP() << "parks the pointer on the X screen";

    // Frames draw the cursor marker where the last cursor event put it. Parked in the
    // screen's far corner, away from the window at its top left, the pointer gives the
    // program no event however its GLFW treats a window that opens under the pointer, so
    // every frame of both runs draws the marker in the middle.
    int screenWidth = 0;
    int screenHeight = 0;
    ASSERT_TRUE(X11ScreenSize(screenWidth, screenHeight));
    ASSERT_EQ("", X11MovePointerOnScreen(screenWidth - 1, screenHeight - 1));

    // One after the other, as the tests find the window by its title.
    ProgramSession emulatedBuild;
    const Outcome emulated = FirstFrameThenEscape(emulatedBuild);
    ASSERT_TRUE(emulated.firstFrame) << emulatedBuild.Describe();
    EXPECT_EQ("", emulated.bannerProblems) << emulatedBuild.Describe();
    EXPECT_EQ("", emulatedBuild.Stderr()) << emulatedBuild.Describe();
    EXPECT_EQ(0, emulated.exitCode) << emulatedBuild.Describe();

    LaunchOptions options;
    options.ownBuild = true;
    ProgramSession ownBuild(options);
    const Outcome own = FirstFrameThenEscape(ownBuild);
    ASSERT_TRUE(own.firstFrame) << ownBuild.Describe();

    EXPECT_TRUE(*emulated.firstFrame == *own.firstFrame)
        << CountDifferingPixels(*emulated.firstFrame, *own.firstFrame) << " pixels of the first frame differ between "
        << emulatedBuild.SavePicture(*emulated.firstFrame, "emulated") << " and "
        << ownBuild.SavePicture(*own.firstFrame, "own");
}

}  // namespace
