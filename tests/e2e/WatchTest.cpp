// skitterdrift --watch from an installed tree, as a person uses it while editing the
// shader file: a good save starts the program again with it, a bad one prints the
// checker's lines and leaves the running program drawing, a save that renames a new
// file over the old one is seen, Escape ends the watch with the program's exit code,
// and SIGTERM leaves no process behind.
#include "ProgramSession.h"
#include "ShaderBlocks.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The build installed, as `cmake --install` installs it, into a folder of this test
// process's own, removed when it ends; the watches of tests side by side are told
// apart by it.
struct Installation {
    Installation()
    {
        const std::string folder = testing::TempDir() + "skitterdrift-watch-" + std::to_string(::getpid());
        const std::string command = std::string("'") + CMAKE_COMMAND_PATH + "' --install '" + BINARY_DIR +
                                    "' --prefix '" + folder + "' >/dev/null";
        if (RunCommand(command) == 0)
            prefix = folder;
    }
    ~Installation()
    {
        std::error_code ignored;
        if (!prefix.empty())
            fs::remove_all(prefix, ignored);
    }
    std::string prefix;
};

const std::string& InstalledPrefix()
{
    static const Installation installation;
    return installation.prefix;
}

// The shipped file with the fragment block's text replaced: every particle drawn in
// one colour, pure red, which the shipped file never draws.
std::string AllRedFile(const std::string& shipped)
{
    GlShaderMgr::ForgetAllBlocks();
    const std::string path = std::string(SOURCE_DIR) + "/glsl/Skitterdrift.glsl";
    testing::internal::CaptureStderr();
    GlShaderMgr::LoadShaderSource(path);
    testing::internal::GetCapturedStderr();
    const std::size_t position = GlShaderMgr::FindShdrInfo("fragmentShader_ColorOnly");
    if (position == GlShaderMgr::NumShdrInfos())
        return {};
    const ShdrInfo& block = GlShaderMgr::GetShdrInfo(position);
    std::istringstream in(shipped);
    std::string out;
    std::string line;
    const long last = block.firstLine + static_cast<long>(std::count(block.sourceCode.begin(), block.sourceCode.end(), '\n'));
    for (long n = 1; std::getline(in, line); ++n) {
        if (n == block.firstLine)
            out += "#version 130\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
        if (n < block.firstLine || n >= last)
            out += line + "\n";
    }
    GlShaderMgr::ForgetAllBlocks();
    return out;
}

bool AllRed(const Picture& picture)
{
    return ShareOfColour(picture, Rgb{255, 0, 0}) >= 0.95;
}

// How many programs the watch has started so far: each prints its banner.
std::size_t BannersIn(const std::string& output)
{
    std::size_t count = 0;
    for (std::size_t at = output.find("Renderer: "); at != std::string::npos; at = output.find("Renderer: ", at + 1))
        ++count;
    return count;
}

// Waits until condition holds, polling; false after seconds.
bool AwaitCondition(const std::function<bool()>& condition, double seconds = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

class Watch : public ::testing::Test {
protected:
    // The installed program runs, started by this test's watch.
    static bool ProgramRuns()
    {
        // The command starts it by a path relative to its own folder, bin/../libexec/.
        return RunCommand("pgrep -f '^" + InstalledPrefix() + "/.*libexec/skitterdrift/skitterdrift$' >/dev/null") == 0;
    }

    void SetUp() override
    {
        if (Tested().Windows())
            GTEST_SKIP() << "--watch belongs to the installed command on Linux";
        ASSERT_FALSE(InstalledPrefix().empty()) << "cmake --install of the build failed";
        shipped = ReadFile(std::string(SOURCE_DIR) + "/glsl/Skitterdrift.glsl");
        ASSERT_FALSE(shipped.empty());
    }

    LaunchOptions Watching() const
    {
        LaunchOptions options;
        options.shaderText = shipped;
        options.command = {InstalledPrefix() + "/bin/skitterdrift", "--shader-dir", ".", "--watch"};
        return options;
    }

    std::string shipped;
};

TEST_F(Watch, StartsAgainOnAGoodSaveAndKeepsTheRunningProgramOnABadOne)
{
    ProgramSession session(Watching());
    const std::string file = session.Directory() + "/Skitterdrift.glsl";
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    ASSERT_TRUE(session.AwaitPicture(ShowsParticles, "the particle grid")) << session.Describe();

    // A bad save, written in place: the checker's lines, and the old program draws on.
    std::string broken = shipped;
    broken.erase(broken.rfind("#endglsl"));
    WriteFile(file, broken);
    ASSERT_TRUE(AwaitCondition([&] { return session.Stderr().find("the running program goes on") != std::string::npos; }))
        << session.Describe();
    EXPECT_NE(session.Stderr().find("Skitterdrift.glsl:"), std::string::npos) << session.Describe();
    EXPECT_NE(session.Stderr().find(": error: GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl."),
              std::string::npos)
        << session.Describe();
    EXPECT_TRUE(session.PointAt(200, 150)) << "the old program no longer draws\n" << session.Describe();
    EXPECT_EQ(BannersIn(session.Stdout()), 1u) << session.Describe();

    // A good save, as editors make it: a new file renamed over the old one.
    const std::string red = AllRedFile(shipped);
    ASSERT_FALSE(red.empty());
    WriteFile(file + ".saving", red);
    fs::rename(file + ".saving", file);
    ASSERT_TRUE(AwaitCondition([&] { return BannersIn(session.Stdout()) == 2; })) << session.Describe();
    EXPECT_NE(session.Stderr().find("skitterdrift: Skitterdrift.glsl changed; starting again\n"), std::string::npos)
        << session.Describe();
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    EXPECT_TRUE(session.AwaitPicture(AllRed, "every particle in the saved file's red")) << session.Describe();

    // The person ends the program: the watch ends with its exit code.
    session.Key("Escape");
    EXPECT_EQ(0, session.WaitForExit()) << session.Describe();
}

// A save in several writes, a third of a second apart at most, starts the program once;
// a deleted file is waited for; SIGTERM to the watch ends both it and the program.
TEST_F(Watch, StartsOnceForASaveInSeveralWritesAndEndsWithAllOnSigterm)
{
    ProgramSession session(Watching());
    const std::string file = session.Directory() + "/Skitterdrift.glsl";
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();

    const std::string red = AllRedFile(shipped);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (std::size_t at = 0; at < red.size(); at += red.size() / 4 + 1) {
            out << red.substr(at, red.size() / 4 + 1) << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(AwaitCondition([&] { return BannersIn(session.Stdout()) >= 2; })) << session.Describe();
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    ASSERT_TRUE(session.AwaitPicture(AllRed, "every particle in the saved file's red")) << session.Describe();
    EXPECT_EQ(BannersIn(session.Stdout()), 2u) << "a save in several writes started the program more than once\n"
                                               << session.Describe();

    fs::remove(file);
    ASSERT_TRUE(AwaitCondition([&] { return session.Stderr().find("waiting for it to come back") != std::string::npos; }))
        << session.Describe();
    EXPECT_TRUE(session.AwaitPicture(AllRed, "the running program, still drawing")) << session.Describe();

    // SIGTERM to the watch alone: it ends the program itself.
    ASSERT_TRUE(ProgramRuns()) << session.Describe();
    ASSERT_EQ(0, RunCommand("pkill -TERM -f '" + InstalledPrefix() + "/bin/skitterdrift --shader-dir [.] --watch$'"))
        << session.Describe();
    EXPECT_EQ(143, session.WaitForExit()) << session.Describe();
    EXPECT_TRUE(AwaitCondition([&] { return !ProgramRuns(); }, 5)) << "the program outlived the watch";
}

// Ctrl+C in a terminal sends SIGINT to the watch and the program together; the program,
// started in the background of a script, does not take it, and the watch ends it.
TEST_F(Watch, CtrlCEndsTheWatchAndTheProgram)
{
    ProgramSession session(Watching());
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    ASSERT_TRUE(ProgramRuns()) << session.Describe();
    session.Signal(SIGINT);
    EXPECT_EQ(130, session.WaitForExit()) << session.Describe();
    EXPECT_TRUE(AwaitCondition([&] { return !ProgramRuns(); }, 5)) << "the program outlived the watch";
}

}  // namespace
