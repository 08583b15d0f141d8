// The banner and key help on standard output: their exact text with the platform's
// line ends, and that they are complete in a file while the program runs and after it
// is killed.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

TEST(Banner, IsCompleteInTheStdoutFileWhileRunningAndAfterSigkill)
{
    ProgramSession session;
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    ASSERT_TRUE(session.AwaitPicture(ShowsParticles, "the particle grid")) << session.Describe();

    // The program is in its main loop now and stdout is a file, not a terminal.
    const std::string whileRunning = session.Stdout();
    const std::vector<std::string> lines = SplitLines(whileRunning);
    EXPECT_EQ("", DescribeBannerProblems(lines)) << session.Describe();
    // Nothing else: in particular no OpenGL error line with the real shader file.
    EXPECT_EQ(4 + kHelpLines.size(), lines.size()) << session.Describe();
    EXPECT_EQ('\n', whileRunning.empty() ? '\0' : whileRunning.back()) << session.Describe();
    EXPECT_EQ("", DescribeLineEndProblems(session.StdoutBytes(), session.LineEnd())) << session.Describe();
    EXPECT_EQ("", session.Stderr()) << session.Describe();

    session.Signal(SIGKILL);
    EXPECT_EQ(-SIGKILL, session.WaitForExit()) << session.Describe();
    EXPECT_EQ(whileRunning, session.Stdout()) << session.Describe();
}

}  // namespace
