// skitterdrift-check itself, run as a person runs it on shader files: the shipped file,
// a typo in each block, format errors, a renamed captured output, a removed or
// mistyped uniform, files that cannot be read, no context at all, and names that
// would rewrite a terminal. Each is judged by the exact lines on standard error and
// the exit code. The tests run in a virtual X display, where the checker takes GLFW's
// hidden window; those that unset DISPLAY take EGL's surfaceless context.
#include "ShaderBlocks.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

struct CheckRun {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the checker in folder on the arguments, with the environment changed by the
// shell words in environment ("-u DISPLAY", "NAME=VALUE"), through env(1).
CheckRun RunChecker(const TempFolder& folder, const std::vector<std::string>& arguments,
                    const std::string& environment = "", const std::string& prefix = "")
{
    std::string command = "cd " + Quoted(folder.path) + " && env " + environment + " " + prefix + " " +
                          Quoted(SKITTERDRIFT_CHECK_EXE);
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    command += " >" + Quoted(folder.path + "/check.out") + " 2>" + Quoted(folder.path + "/check.err");
    CheckRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(folder.path + "/check.out");
    run.err = ReadFile(folder.path + "/check.err");
    return run;
}

// The shipped shader file, and where each of its blocks lies in it, read by the loader.
class CheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Ok());
        shipped = ReadFile(std::string(SOURCE_DIR) + "/glsl/Skitterdrift.glsl");
        ASSERT_FALSE(shipped.empty());
        lines = LinesOf(shipped);
        GlShaderMgr::ForgetAllBlocks();
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(GlShaderMgr::LoadShaderSource(std::string(SOURCE_DIR) + "/glsl/Skitterdrift.glsl"));
        ::testing::internal::GetCapturedStderr();
    }
    void TearDown() override { GlShaderMgr::ForgetAllBlocks(); }

    // The line of the shipped file right after the last line of the block's text.
    long LineAfterBlock(const std::string& name) const
    {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(GlShaderMgr::FindShdrInfo(name));
        long count = 0;
        for (const char c : block.sourceCode)
            count += c == '\n';
        return block.firstLine + count;
    }

    // The shipped file with text put in as its line number `at`, the lines from there on moved down.
    std::string WithLineInserted(long at, const std::string& text) const
    {
        std::string out;
        for (long n = 1; n <= static_cast<long>(lines.size()); ++n) {
            if (n == at)
                out += text + "\n";
            out += lines[static_cast<std::size_t>(n - 1)] + "\n";
        }
        return out;
    }

    // The shipped file with every whole-word from replaced by to.
    std::string WithWordReplaced(const std::string& from, const std::string& to) const
    {
        std::string out = shipped;
        const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
            const bool starts = at == 0 || !isWord(out[at - 1]);
            const bool ends = at + from.size() == out.size() || !isWord(out[at + from.size()]);
            if (starts && ends)
                out.replace(at, from.size(), to);
            else
                at += 1;
        }
        return out;
    }

    // Checks text as Skitterdrift.glsl of the test's folder.
    CheckRun Check(const std::string& text, const std::string& environment = "")
    {
        folder.Write("Skitterdrift.glsl", text);
        return RunChecker(folder, {"Skitterdrift.glsl"}, environment);
    }

    TempFolder folder{"skitterdrift_checker"};
    std::string shipped;
    std::vector<std::string> lines;
};

TEST_F(CheckerTest, ShippedFileRunsAndPrintsNothing)
{
    for (const std::string environment : {"", "-u DISPLAY -u WAYLAND_DISPLAY"}) {
        const CheckRun run = Check(shipped, environment);
        EXPECT_EQ(run.exitCode, 0) << environment << "\n" << run.err;
        EXPECT_EQ(run.err, "") << environment;
        EXPECT_EQ(run.out, "") << environment;
    }
}

// A typo on a known line of each block that the program compiles is an error there,
// in a hidden window and in a surfaceless context alike; in a block it does not
// compile, a warning, and the file still runs.
TEST_F(CheckerTest, TypoInABlockIsReportedAtItsLineOfTheFile)
{
    const std::string typo = "float brokenOnPurpose = undeclaredName;";
    struct Case {
        std::string block;
        std::string file;
        long line;
        int exitCode;
        std::string severity;
    };
    const long afterVertex = LineAfterBlock("vs1_SKD");
    const long afterFragment = LineAfterBlock("fragmentShader_ColorOnly");
    const std::string extra = "#beginglsl fragmentshader spareBlock\n#version 130\nout vec4 c;\n" + typo +
                              "\nvoid main() { c = vec4(1.0); }\n#endglsl\n";
    const std::vector<Case> cases = {
        {"vs1_SKD", WithLineInserted(afterVertex, typo), afterVertex, 1, "error"},
        {"fragmentShader_ColorOnly", WithLineInserted(afterFragment, typo), afterFragment, 1, "error"},
        {"spareBlock", shipped + extra, static_cast<long>(lines.size()) + 4, 0, "warning"},
    };
    for (const Case& c : cases) {
        for (const std::string environment : {"", "-u DISPLAY -u WAYLAND_DISPLAY"}) {
            SCOPED_TRACE(c.block + " " + environment);
            const CheckRun run = Check(c.file, environment);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            const std::vector<std::string> printed = LinesOf(run.err);
            ASSERT_FALSE(printed.empty());
            EXPECT_NE(printed[0].find("undeclaredName"), std::string::npos) << printed[0];
            EXPECT_NE(printed[0].find("undeclared"), std::string::npos) << printed[0];
            // Every line of the driver's is at the typo's line, with its severity and block.
            const std::string place = "Skitterdrift.glsl:" + std::to_string(c.line) + ":";
            for (const std::string& line : printed) {
                EXPECT_EQ(line.rfind(place, 0), 0u) << line;
                EXPECT_NE(line.find(": " + c.severity + ": "), std::string::npos) << line;
                EXPECT_EQ(line.substr(line.size() - c.block.size() - 3), " [" + c.block + "]") << line;
            }
        }
    }
}

// Problems that the checker words itself, and those it passes on from the shader
// manager: each line exactly.
TEST_F(CheckerTest, FormatAndContractProblemsAreReportedInTheirOwnWords)
{
    struct Case {
        const char* label;
        std::string file;
        int exitCode;
        std::vector<std::string> err;  // exactly these lines
    };
    std::string withoutEnd = shipped;
    withoutEnd.erase(withoutEnd.rfind("#endglsl"));
    const long endOfFile = static_cast<long>(LinesOf(withoutEnd).size()) + 1;
    const std::string duplicate = shipped + "#beginglsl codeblock vs1_SKD\n#endglsl\n";
    const std::vector<Case> cases = {
        {"a missing #endglsl", withoutEnd, 1,
         {"Skitterdrift.glsl:" + std::to_string(endOfFile) +
          ": error: GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl."}},
        {"a duplicate name", duplicate, 1,
         {"Skitterdrift.glsl:" + std::to_string(lines.size() + 1) +
          ": error: GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `vs1_SKD'."}},
        {"a removed uniform", WithWordReplaced("uniform vec2 mousePos;", "const vec2 mousePos = vec2(0.0);"), 0,
         {"Skitterdrift.glsl: warning: the linked program has no uniform mousePos (vec2), so the value the program "
          "sets there is lost"}},
        {"a uniform of another type",
         WithWordReplaced("uniform int ParticlePointSize;", "uniform float ParticlePointSize;"), 1,
         {"Skitterdrift.glsl: error: the uniform ParticlePointSize is declared float, but the program sets it as "
          "int, which OpenGL refuses (GL_INVALID_OPERATION)"}},
        {"no blocks the program compiles", "#beginglsl codeblock helpers\nfloat f();\n#endglsl\n", 1,
         {"Skitterdrift.glsl: error: no block named vs1_SKD, which the program compiles as its vertex shader (a "
          "vertexshader block)",
          "Skitterdrift.glsl: error: no block named fragmentShader_ColorOnly, which the program compiles as its "
          "fragment shader (a fragmentshader block)"}},
    };
    for (const Case& c : cases) {
        const CheckRun run = Check(c.file);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.label << "\n" << run.err;
        EXPECT_EQ(LinesOf(run.err), c.err) << c.label;
    }
}

// A captured output renamed in the vertex block: every block compiles, and the link
// fails with the driver's words, at no line.
TEST_F(CheckerTest, RenamedCapturedOutputFailsTheLink)
{
    const CheckRun run = Check(WithWordReplaced("posX", "positionX"));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::vector<std::string> printed = LinesOf(run.err);
    ASSERT_FALSE(printed.empty());
    for (const std::string& line : printed)
        EXPECT_EQ(line.rfind("Skitterdrift.glsl: error: ", 0), 0u) << line;
    EXPECT_NE(run.err.find("posX"), std::string::npos) << run.err;
}

// Files that cannot be read, and no context: exit code 2, one line that says which.
TEST_F(CheckerTest, WhatCannotBeCheckedSaysWhyWithExitCode2)
{
    const CheckRun missing = RunChecker(folder, {"nowhere.glsl"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "nowhere.glsl: error: cannot be read: No such file or directory\n");

    const CheckRun folderRun = RunChecker(folder, {"."});
    EXPECT_EQ(folderRun.exitCode, 2);
    EXPECT_EQ(folderRun.err, ".: error: cannot be read: Is a directory\n");

    // Without read permission. Root reads every file, so as root the checker runs
    // without the capabilities that pass over the file's mode, as itself otherwise.
    folder.Write("locked.glsl", shipped);
    ASSERT_EQ(::chmod((folder.path + "/locked.glsl").c_str(), 0), 0);
    const std::string withoutOverride =
        ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search" : "";
    const CheckRun locked = RunChecker(folder, {"locked.glsl"}, "", withoutOverride);
    EXPECT_EQ(locked.exitCode, 2) << locked.err;
    EXPECT_EQ(locked.err, "locked.glsl: error: cannot be read: Permission denied\n");

    // No display and no EGL driver: no context.
    folder.Write("Skitterdrift.glsl", shipped);
    const CheckRun noContext = RunChecker(folder, {}, "-u DISPLAY -u WAYLAND_DISPLAY __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json");
    EXPECT_EQ(noContext.exitCode, 2) << noContext.err;
    EXPECT_EQ(noContext.err, "skitterdrift-check: cannot check Skitterdrift.glsl: no OpenGL context (GLFW: no display "
                             "(neither DISPLAY nor WAYLAND_DISPLAY is set); EGL: no surfaceless platform "
                             "(EGL_MESA_platform_surfaceless))\n");
    // A display that does not answer: GLFW's own reason, and nothing of the window
    // system's libraries but that line.
    const CheckRun noAnswer = RunChecker(folder, {}, "DISPLAY=:9999 WAYLAND_DISPLAY=nowhere-9999 XDG_RUNTIME_DIR= "
                                                     "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json");
    EXPECT_EQ(noAnswer.exitCode, 2) << noAnswer.err;
    EXPECT_EQ(noAnswer.err.rfind("skitterdrift-check: cannot check Skitterdrift.glsl: no OpenGL context (GLFW: ", 0), 0u)
        << noAnswer.err;
    EXPECT_EQ(LinesOf(noAnswer.err).size(), 1u) << noAnswer.err;
}

// A shared file whose block name holds terminal commands, and markup: the commands are
// written out, the markup is plain text.
TEST_F(CheckerTest, NamesCannotRewriteTheTerminal)
{
    // A name ends at white space, so the markup holds none.
    const std::string name = "evil\x1b]0;owned\x07<img/src=x/onerror=alert(1)>";
    const CheckRun run = Check(shipped + "#beginglsl fragmentshader " + name +
                               "\n#version 130\nout vec4 c;\nvoid main() { c = vec4(\x1b[2J); }\n#endglsl\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_FALSE(run.err.empty());
    for (const char c : run.err)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "a control character reached the terminal";
    EXPECT_NE(run.err.find(" [evil\\x1b]0;owned\\x07<img/src=x/onerror=alert(1)>]"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("Skitterdrift.glsl:" + std::to_string(lines.size() + 4) + ":", 0), 0u) << run.err;
}

TEST_F(CheckerTest, ArgumentsAndHelp)
{
    const CheckRun help = RunChecker(folder, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: skitterdrift-check [FILE]\n", 0), 0u) << help.out;
    const CheckRun version = RunChecker(folder, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "skitterdrift-check " SKITTERDRIFT_VERSION "\n");
    const CheckRun twoFiles = RunChecker(folder, {"a.glsl", "b.glsl"});
    EXPECT_EQ(twoFiles.exitCode, 2);
    EXPECT_EQ(twoFiles.err, "skitterdrift-check: unexpected argument 'b.glsl'; 'skitterdrift-check --help' says more\n");
    // After "--", a file whose name begins with a hyphen.
    folder.Write("-odd.glsl", shipped);
    const CheckRun odd = RunChecker(folder, {"--", "-odd.glsl"});
    EXPECT_EQ(odd.exitCode, 0) << odd.err;
}

}  // namespace
