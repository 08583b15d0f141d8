// The installed program as a user meets it: the command skitterdrift started from a
// folder without a shader file, the desktop entry started as a desktop's launcher
// starts it, a person's own copy of the shader file, and the command's help. The
// installation lies under SKITTERDRIFT_INSTALLED_PREFIX, /usr by default, as the
// Debian package puts it.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Prefix()
{
    const char* prefix = std::getenv("SKITTERDRIFT_INSTALLED_PREFIX");
    return prefix != nullptr && *prefix != '\0' ? prefix : "/usr";
}

std::string Command() { return Prefix() + "/bin/skitterdrift"; }

// The desktop's launcher finds the command on the PATH, as the entry names it bare.
LaunchOptions FindingTheCommand()
{
    LaunchOptions options;
    const char* path = std::getenv("PATH");
    options.environment.push_back({"PATH", Prefix() + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin")});
    return options;
}

std::string InstalledShaderText()
{
    std::ifstream in(Prefix() + "/share/skitterdrift/Skitterdrift.glsl", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every pixel of the particles pure green: what the installed shader file, which
// colours them by place and speed, never draws.
bool AllGreen(const Picture& picture)
{
    return ShareOfColour(picture, Rgb{0, 255, 0}) >= 0.99;
}

// The window, the banner and nothing else on either stream, the picture the condition
// asks for, then Escape ending the program with exit code 0.
void ExpectAWholeRun(ProgramSession& session, bool (*shows)(const Picture&), const std::string& what)
{
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    ASSERT_TRUE(session.AwaitPicture(shows, what)) << session.Describe();
    const std::vector<std::string> lines = SplitLines(session.Stdout());
    EXPECT_EQ("", DescribeBannerProblems(lines)) << session.Describe();
    EXPECT_EQ(4 + kHelpLines.size(), lines.size()) << session.Describe();
    EXPECT_EQ("", session.Stderr()) << session.Describe();
    session.Key("Escape");
    EXPECT_EQ(0, session.WaitForExit()) << session.Describe();
}

TEST(Installed, CommandRunsFromAFolderWithoutAShaderFile)
{
    LaunchOptions options;
    options.command = {Command()};
    ProgramSession session(options);
    ASSERT_FALSE(std::ifstream(session.Directory() + "/Skitterdrift.glsl").good());
    ExpectAWholeRun(session, ShowsParticles, "the particle grid");
}

TEST(Installed, DesktopEntryStartsItAsALauncherDoes)
{
    LaunchOptions options = FindingTheCommand();
    options.command = {"gio", "launch", Prefix() + "/share/applications/org.skitterdrift.Skitterdrift.desktop"};
    options.detaches = true;
    ProgramSession session(options);
    ExpectAWholeRun(session, ShowsParticles, "the particle grid");
}

TEST(Installed, RunsAPersonsOwnShaderFileWhenAskedTo)
{
    std::string text = InstalledShaderText();
    const std::string colour = "fragColor = vec4(particleColor, 1.0);";
    const size_t at = text.find(colour);
    ASSERT_NE(std::string::npos, at) << "the installed shader file no longer sets the colour this way";
    text.replace(at, colour.size(), "fragColor = vec4(0.0, 1.0, 0.0, 1.0);");

    LaunchOptions options;
    options.shaderText = text;
    options.command = {Command(), "--shader-dir", "."};
    ProgramSession session(options);
    ExpectAWholeRun(session, AllGreen, "particles in the changed file's green");
}

// The command answers these itself, without a display to open a window on.
struct Answer {
    std::string arguments;
    int exitCode;
    std::string stdoutStart;  // what standard output begins with
    std::string stderrText;   // all of standard error
};

// Runs the command with each answer's arguments, with neither an X nor a Wayland
// display, and checks its exit code and output.
template <std::size_t count>
void ExpectAnswers(const Answer (&answers)[count])
{
    const std::string errors = testing::TempDir() + "/installed-stderr.txt";
    for (const Answer& answer : answers) {
        std::string out;
        const int code = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY '" + Command() + "' " + answer.arguments +
                                        " 2>'" + errors + "'",
                                    &out);
        std::ifstream in(errors);
        std::ostringstream err;
        err << in.rdbuf();
        EXPECT_EQ(answer.exitCode, code) << answer.arguments;
        EXPECT_EQ(answer.stdoutStart, out.substr(0, answer.stdoutStart.size())) << answer.arguments;
        EXPECT_EQ(answer.stderrText, err.str()) << answer.arguments;
    }
}

TEST(Installed, CommandAnswersWithoutOpeningAWindow)
{
    const Answer answers[] = {
        {"--help", 0, "Usage: skitterdrift [--shader-dir FOLDER] [--watch]\n", ""},
        {"--version", 0, "skitterdrift " SKITTERDRIFT_VERSION "\n", ""},
        {"--shader-dir /nonexistent", 1, "", "skitterdrift: there is no Skitterdrift.glsl in '/nonexistent'\n"},
        {"--shader-dir", 2, "", "skitterdrift: --shader-dir needs a folder\n"},
        {"--frobnicate", 2, "",
         "skitterdrift: unknown argument '--frobnicate'; 'skitterdrift --help' lists the options\n"},
    };
    ExpectAnswers(answers);
}

// --check, without a display to open a window on: the installed file passes, in the
// folder that --shader-dir names or by its path; a broken copy fails at its line.
TEST(Installed, CommandChecksShaderFiles)
{
    const std::string folder = testing::TempDir() + "installed-check";
    ASSERT_EQ(0, RunCommand("mkdir -p '" + folder + "'"));
    std::string broken = InstalledShaderText();
    ASSERT_FALSE(broken.empty());
    broken.erase(broken.rfind("#endglsl"));
    long lines = 1;
    for (const char c : broken)
        lines += c == '\n';
    std::ofstream(folder + "/Skitterdrift.glsl", std::ios::binary) << broken;
    std::ofstream(folder + "/good.glsl", std::ios::binary) << InstalledShaderText();

    const Answer answers[] = {
        {"--check", 0, "", ""},
        {"--check '" + folder + "/good.glsl'", 0, "", ""},
        {"--shader-dir '" + folder + "' --check", 1, "",
         folder + "/Skitterdrift.glsl:" + std::to_string(lines) +
             ": error: GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.\n"},
        {"--check '" + folder + "/none.glsl'", 2, "", folder + "/none.glsl: error: cannot be read: No such file or directory\n"},
    };
    ExpectAnswers(answers);
}

}  // namespace
