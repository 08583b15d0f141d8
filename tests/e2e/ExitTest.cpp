// How the program ends: the keys and the close button that end it with exit code 0,
// and the one start-up failure that ends it with -1 (255 to the parent).
#include "ProgramSession.h"

#include <gtest/gtest.h>

namespace {

// Starts the program with the real shader file and waits until it draws the grid, so
// that its callbacks are registered and its main loop runs.
void StartDrawing(ProgramSession& session)
{
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    ASSERT_TRUE(session.AwaitPicture(ShowsParticles, "the particle grid")) << session.Describe();
}

class ClosingKey : public ::testing::TestWithParam<const char*> {};

TEST_P(ClosingKey, EndsTheProgramWithExitCodeZero)
{
    ProgramSession session;
    StartDrawing(session);
    session.Key(GetParam());
    EXPECT_EQ(0, session.WaitForExit()) << session.Describe();
    EXPECT_EQ(4 + kHelpLines.size(), SplitLines(session.Stdout()).size()) << session.Describe();
    EXPECT_EQ("", session.Stderr()) << session.Describe();
}

// X is typed with Shift held; the program does not look at modifiers.
INSTANTIATE_TEST_SUITE_P(Keys, ClosingKey, ::testing::Values("Escape", "x", "X"));

TEST(Closing, CloseButtonEndsTheProgramWithExitCodeZero)
{
    ProgramSession session;
    StartDrawing(session);
    // What a window manager sends when its close button is clicked.
    ASSERT_TRUE(session.RequestClose()) << session.Describe();
    EXPECT_EQ(0, session.WaitForExit()) << session.Describe();
    EXPECT_EQ("", session.Stderr()) << session.Describe();
}

TEST(Closing, WithoutADisplayOnlyTheWindowFailureIsPrintedAndTheExitCodeIsMinusOne)
{
    LaunchOptions options;
    options.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    ProgramSession session(options);
    EXPECT_EQ(255, session.WaitForExit()) << session.Describe();
    EXPECT_EQ("Failed to create GLFW window!\n", session.Stdout());
    EXPECT_EQ("", session.Stderr());
}

}  // namespace
