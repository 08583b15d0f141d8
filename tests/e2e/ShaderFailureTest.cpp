// A shader file that fails: the shader library's messages on stderr, a program that
// keeps running, and the OpenGL errors that follow on stdout.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

namespace {

// A vertex block named as the program needs it. Without vertID, one of the outputs
// that the program captures is missing and the link must fail.
std::string VertexBlock(bool writesVertID)
{
    return std::string("#beginglsl vertexshader vs1_SKD\n"
                       "#version 130\n"
                       "in vec2 inPos;\n"
                       "out float posX;\n"
                       "out float posY;\n"
                       "out float velX;\n"
                       "out float velY;\n") +
           (writesVertID ? "flat out int vertID;\n" : "") +
           "void main()\n"
           "{\n"
           "    posX = inPos.x;\n"
           "    posY = inPos.y;\n"
           "    velX = 0.0;\n"
           "    velY = 0.0;\n" +
           (writesVertID ? "    vertID = 0;\n" : "") +
           "    gl_Position = vec4(inPos, 0.0, 1.0);\n"
           "}\n"
           "#endglsl\n";
}

// A fragment block named as the program needs it, whose colour is the given expression.
std::string FragmentBlock(const std::string& colour)
{
    return "#beginglsl fragmentshader fragmentShader_ColorOnly\n"
           "#version 130\n"
           "out vec4 fragColor;\n"
           "void main()\n"
           "{\n"
           "    fragColor = " + colour + ";\n"
           "}\n"
           "#endglsl\n";
}

struct FailingShaderFile {
    const char* name;                      // test name
    std::optional<std::string> text;       // the shader file; none: no file at all
    std::string stderrStart;               // stderr begins exactly with this
    std::vector<std::string> stderrParts;  // then holds these, in this order
    bool linkReportMayFollow;              // else anything may follow the parts
};

void PrintTo(const FailingShaderFile& file, std::ostream* out)
{
    *out << file.name;
}

// Files whose program cannot be used, so that every frame's OpenGL calls fail.
const FailingShaderFile kUnusableFiles[] = {
    {"CapturedOutputMissing",
     VertexBlock(false) + FragmentBlock("vec4(1.0)"),
     "GlShaderMgr linking: Shader program link failed!\n",
     {"vertID"},  // the driver's link log names the missing output
     false},
    // A program with no shader attached may link in a compatibility context, which
    // the link check then does not report; the frames fail either way.
    {"NoShaderFile",
     std::nullopt,
     "GlShaderMgr::LoadShaderSource: Failed to open shader source file Skitterdrift.glsl.\n"
     "GlShaderMgr::CompileShader: No shader with name 'vs1_SKD'.\n"
     "GlShaderMgr::CompileShader: No shader with name 'fragmentShader_ColorOnly'.\n",
     {},
     true},
};

const char* const kLinkFailure = "GlShaderMgr linking: Shader program link failed!\n";

// The lines after the banner.
std::vector<std::string> ErrorLines(const std::string& stdoutText)
{
    std::vector<std::string> lines = SplitLines(stdoutText);
    const size_t banner = 4 + kHelpLines.size();
    return lines.size() > banner ? std::vector<std::string>(lines.begin() + banner, lines.end())
                                 : std::vector<std::string>();
}

// Empty when every line after the banner is an OpenGL error line, else the first other.
std::string FirstNonErrorLine(const std::string& stdoutText)
{
    const std::regex errorLine("OpenGL ERROR: GL_[A-Z_]+\\.");
    for (const std::string& line : ErrorLines(stdoutText)) {
        if (!std::regex_match(line, errorLine))
            return "\"" + line + "\"";
    }
    return "";
}

// Waits until stdout holds more than count lines after the banner; their number
// then, or 0 on timeout.
size_t AwaitMoreErrorLines(ProgramSession& session, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kPatience));
    while (std::chrono::steady_clock::now() < deadline && session.Running()) {
        const size_t now = ErrorLines(session.Stdout()).size();
        if (now > count)
            return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    session.Note("no more OpenGL error lines after the first " + std::to_string(count));
    return 0;
}

class UnusableShader : public ::testing::TestWithParam<FailingShaderFile> {};

TEST_P(UnusableShader, IsReportedOnStderrAndEveryFrameReportsOpenGLErrors)
{
    const FailingShaderFile& file = GetParam();
    LaunchOptions options;
    options.shaderText = file.text;
    options.withShaderFile = file.text.has_value();
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();

    // Frames keep coming, and they keep reporting errors: the count keeps growing.
    size_t count = AwaitMoreErrorLines(session, 0);
    for (int more = 0; more < 3 && count > 0; ++more)
        count = AwaitMoreErrorLines(session, count);
    EXPECT_GT(count, 0u) << session.Describe();

    const std::string errors = session.Stderr();
    EXPECT_EQ(0u, errors.rfind(file.stderrStart, 0)) << session.Describe();
    size_t at = file.stderrStart.size();
    for (const std::string& part : file.stderrParts) {
        at = errors.find(part, at);
        ASSERT_NE(std::string::npos, at) << "missing, or out of order: " << part << "\n" << session.Describe();
        at += part.size();
    }
    if (file.linkReportMayFollow && errors.size() > at) {
        EXPECT_EQ(at, errors.find(kLinkFailure, at)) << "only a link report may follow\n" << session.Describe();
    }

    session.Key("Escape");
    EXPECT_EQ(0, session.WaitForExit()) << session.Describe();
    EXPECT_EQ("", DescribeLineEndProblems(session.StderrBytes(), session.LineEnd())) << session.Describe();
    EXPECT_EQ("", DescribeLineEndProblems(session.StdoutBytes(), session.LineEnd())) << session.Describe();
    const std::string output = session.Stdout();
    EXPECT_EQ("", DescribeBannerProblems(SplitLines(output))) << session.Describe();
    EXPECT_EQ("", FirstNonErrorLine(output)) << session.Describe();
    EXPECT_NE(std::string::npos, output.find("\nOpenGL ERROR: GL_INVALID_OPERATION.\n")) << session.Describe();
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableShader, ::testing::ValuesIn(kUnusableFiles),
                         [](const ::testing::TestParamInfo<FailingShaderFile>& info) {
                             return std::string(info.param.name);
                         });

TEST(FailingShader, FragmentBlockThatDoesNotCompileIsReportedAndTheProgramDrawsOn)
{
    LaunchOptions options;
    options.shaderText = VertexBlock(true) + FragmentBlock("vec4(1.0) +");
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    // A program of a vertex shader alone links in a compatibility context and draws
    // with the fixed fragment stage: the points come out white.
    ASSERT_TRUE(session.AwaitPicture(ShowsParticles, "points drawn over the whole window")) << session.Describe();

    const std::string errors = session.Stderr();
    const std::string compileFailure = "GlShaderMgr compilation::Shader compilation failed!\n";
    const std::string trailer = "\n   Above errors from compiling: fragmentShader_ColorOnly.\n";
    EXPECT_EQ(0u, errors.rfind(compileFailure, 0)) << session.Describe();
    const size_t trailerAt = errors.find(trailer, compileFailure.size());
    ASSERT_NE(std::string::npos, trailerAt) << session.Describe();
    // Between them, the driver's compile log.
    EXPECT_LT(compileFailure.size(), trailerAt) << session.Describe();

    session.Key("Escape");
    EXPECT_EQ(0, session.WaitForExit()) << session.Describe();
    // Attaching the failed shader, 0, is the one error; the frames make none.
    EXPECT_EQ(std::vector<std::string>{"OpenGL ERROR: GL_INVALID_VALUE."}, ErrorLines(session.Stdout()))
        << session.Describe();
}

}  // namespace
