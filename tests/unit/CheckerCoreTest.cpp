// The checker's parts that need no OpenGL: the drivers' compile logs read in each form
// they come in, the lines put at lines of the file, the diagnostics printed safe for a
// terminal, the loader's messages at their lines, and the rewrite for WebGL 2. The
// fuzzer's inputs go through the mapping and the rewrite, so that the sanitizer build
// runs them too.
#include "Diagnostics.h"
#include "DriverLog.h"
#include "LoaderMessages.h"
#include "LoaderSupport.h"
#include "RegistryFixture.h"
#include "WebGL2Rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Feeds fixed texts to the parsing, formatting and rewriting functions and compares the results
// with values written out by hand. Most tests are tables of input and expected output, walked by a
// loop that puts the driver or the input in the failure text. The file-based tests share a fixture
// that holds a temporary folder, and they also depend on the global block registry of GlShaderMgr,
// which has to be empty before a load for block counts to mean anything. The last test has no
// literals to compare with: it loads a file, copies what the registry holds, rewrites the file,
// loads the result and compares the two loads.
struct LogCase {
    const char* driver;
    std::string line;
    std::optional<LogEntry> expected;  // none: passed on whole
};

// A failed ASSERT leaves only this helper, so the caller's loop still goes on to the remaining
// rows. ASSERT also needs a function that returns void.
void ExpectEntry(const LogCase& c)
{
    const std::optional<LogEntry> entry = ReadLogLine(c.line);
    ASSERT_EQ(entry.has_value(), c.expected.has_value()) << c.driver << ": " << c.line;
    // Past the ASSERT both sides agree on having a value, so this return covers rows that expect
    // none, and below it c.expected can be dereferenced too.
    if (!entry)
        return;
    EXPECT_EQ(entry->line, c.expected->line) << c.driver;
    EXPECT_EQ(entry->column, c.expected->column) << c.driver;
    EXPECT_EQ(entry->severity, c.expected->severity) << c.driver;
    EXPECT_EQ(entry->message, c.expected->message) << c.driver;
}

// In "0:46(11): error: ..." the 0 is the source string, 46 the line and 11 the column. The source
// string is dropped, as the row with "1:5(2)" shows, and a form without a column gives column 0.
TEST(DriverLog, ReadsEveryFormSeenInPractice)
{
    const auto error = Severity::kError;
    const auto warning = Severity::kWarning;
    const std::vector<LogCase> cases = {
        {"Mesa", "0:46(11): error: `inVertIDx' undeclared", LogEntry{46, 11, error, "`inVertIDx' undeclared"}},
        {"Mesa, quoted as the issue has it", "0:46(11): error: 'inVertIDx' undeclared",
         LogEntry{46, 11, error, "'inVertIDx' undeclared"}},
        {"Mesa warning", "0:12(8): warning: `x' used uninitialized", LogEntry{12, 8, warning, "`x' used uninitialized"}},
        {"Mesa preprocessor", "0:3(10): preprocessor error: syntax error, unexpected IDENTIFIER",
         LogEntry{3, 10, error, "syntax error, unexpected IDENTIFIER"}},
        {"Mesa, CRLF", "0:2(1): error: x\r", LogEntry{2, 1, error, "x"}},
        {"ANGLE (Chromium, Firefox)", "ERROR: 0:46: 'inVertIDx' : undeclared identifier",
         LogEntry{46, 0, error, "'inVertIDx' : undeclared identifier"}},
        {"ANGLE warning", "WARNING: 0:7: 'f' : extension is deprecated", LogEntry{7, 0, warning, "'f' : extension is deprecated"}},
        {"NVIDIA", "0(46) : error C1008: undefined variable \"inVertIDx\"",
         LogEntry{46, 0, error, "C1008: undefined variable \"inVertIDx\""}},
        {"NVIDIA warning", "0(3) : warning C7532: global type sampler2D requires \"#version 130\" or later",
         LogEntry{3, 0, warning, "C7532: global type sampler2D requires \"#version 130\" or later"}},
        {"AMD", "ERROR: 0:46: error(#143) Undeclared identifier: inVertIDx",
         LogEntry{46, 0, error, "error(#143) Undeclared identifier: inVertIDx"}},
        {"a second source string", "1:5(2): error: x", LogEntry{5, 2, error, "x"}},
        {"line 0, as a driver may name the end", "ERROR: 0:0: '' : syntax error", LogEntry{0, 0, error, "'' : syntax error"}},
        {"ANGLE summary", "ERROR: 2 compilation errors.  No code generated.", std::nullopt},
        {"AMD summary", "ERROR: error(#273) 1 compilation errors.  No code generated", std::nullopt},
        {"Mesa, no place", "error: linking with uncompiled/unspecialized shader", std::nullopt},
        {"a number too long to be a line", "0:12345678901(1): error: x", std::nullopt},
        {"no number", "0:(1): error: x", std::nullopt},
        {"an empty line", "", std::nullopt},
    };
    for (const LogCase& c : cases)
        ExpectEntry(c);
}

// The arguments are the line in the log, the file line of the block's first text line and the
// number of text lines. The result is first + line - 1, held between first - 1 and first + count -
// 1.
TEST(DriverLog, PutsALineOfABlockAtItsLineOfTheFile)
{
    // A block whose begin line is line 13: its text is lines 14 to 119.
    EXPECT_EQ(FileLineOf(1, 14, 106), 14);
    // 14 + 47 - 1 = 60.
    EXPECT_EQ(FileLineOf(47, 14, 106), 60);
    EXPECT_EQ(FileLineOf(106, 14, 106), 119);
    // Outside the text: the nearest end of the block.
    EXPECT_EQ(FileLineOf(0, 14, 106), 13);
    // Unclamped this would be 14 - 3 - 1 = 10, a line before the block.
    EXPECT_EQ(FileLineOf(-3, 14, 106), 13);
    // Unclamped this would be 120, one past the last text line.
    EXPECT_EQ(FileLineOf(107, 14, 106), 119);
    // A block without text lines: its begin line.
    EXPECT_EQ(FileLineOf(1, 5, 0), 4);
}

// Parts that are not known are left out along with their punctuation: column 0 drops the column,
// and an empty block name drops the brackets.
TEST(Diagnostics, PrintTheFormEditorsRead)
{
    EXPECT_EQ(FormatDiagnostic("Skitterdrift.glsl", {Severity::kError, 60, 11, "'inVertIDx' undeclared", "vs1_SKD"}),
              "Skitterdrift.glsl:60:11: error: 'inVertIDx' undeclared [vs1_SKD]");
    EXPECT_EQ(FormatDiagnostic("a/b.glsl", {Severity::kWarning, 3, 0, "unused", "other"}),
              "a/b.glsl:3: warning: unused [other]");
    EXPECT_EQ(FormatDiagnostic("Skitterdrift.glsl", {Severity::kError, 7, 0, "GlShaderMgr::LoadShaderSource: x.", ""}),
              "Skitterdrift.glsl:7: error: GlShaderMgr::LoadShaderSource: x.");
    // Without a line the column means nothing, so the 5 is not printed either.
    EXPECT_EQ(FormatDiagnostic("Skitterdrift.glsl", {Severity::kError, 0, 5, "link failed", ""}),
              "Skitterdrift.glsl: error: link failed");
}

// A terminal obeys the C0 and C1 control characters and DEL; each is written out, and so
// is every byte that is not UTF-8, while UTF-8 text and markup stay as they are.
TEST(Diagnostics, WriteOutWhatATerminalWouldObey)
{
    // Some literals are split, as in "\x9b" "2J", because a hex escape takes in every hex digit
    // that follows and would swallow the 2. The NUL is appended to a std::string, since a
    // conversion from a plain literal would stop at it. U+009B is valid UTF-8 but a C1 control, so
    // its two bytes are written out, while U+00A0, the first character after that range, stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain text", "plain text"},
        {"\x1b]0;owned\x07title", "\\x1b]0;owned\\x07title"},
        {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
        {"tab\tnewline\ncarriage\rnul"s + '\0', "tab\\x09newline\\x0acarriage\\x0dnul\\x00"},
        {"del\x7f", "del\\x7f"},
        {"C1 CSI \xc2\x9b" "2J", "C1 CSI \\xc2\\x9b2J"},
        {"8-bit CSI \x9b" "2J", "8-bit CSI \\x9b2J"},
        {"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80"},
        {"no-break space \xc2\xa0", "no-break space \xc2\xa0"},
        {"overlong \xc0\xaf, surrogate \xed\xa0\x80, cut \xe2\x9c", "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80, cut \\xe2\\x9c"},
        {"<img src=x onerror=alert(1)>", "<img src=x onerror=alert(1)>"},
    };
    // PrintToString escapes the input, so a failure message does not send the control characters
    // to the terminal itself.
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(TerminalSafe(text), shown) << ::testing::PrintToString(text);
    // The file name, the message and the block name can each carry control characters, so all
    // three are checked.
    EXPECT_EQ(FormatDiagnostic("f\x1b.glsl", {Severity::kError, 2, 0, "bad \x1b[31m", "b\x07"}),
              "f\\x1b.glsl:2: error: bad \\x1b[31m [b\\x07]");
}

// The loader prints a message and then an indented line with the place. The two become one
// diagnostic, which takes its line number, here 12, from the second.
TEST(LoaderMessages, PutEachMessageAtTheLineOfItsErrorLine)
{
    const std::string file = "dir/Skitterdrift.glsl";
    const std::vector<Diagnostic> format = LoaderDiagnostics(
        "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `a'.\n"
        "     Error on line 12 of dir/Skitterdrift.glsl.\n",
        file);
    // An ASSERT, since the next check indexes the first element.
    ASSERT_EQ(format.size(), 1u);
    EXPECT_EQ(FormatDiagnostic(file, format[0]),
              "dir/Skitterdrift.glsl:12: error: GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `a'.");
    // An error line of another file, or with more than a number, is a message itself.
    const std::vector<Diagnostic> odd = LoaderDiagnostics(
        "m\n     Error on line 3 of other.glsl.\n     Error on line 3x of dir/Skitterdrift.glsl.\n", file);
    // Neither error line is accepted, so they count as messages beside "m", and "m" is left
    // without a line, which is 0.
    ASSERT_EQ(odd.size(), 3u);
    EXPECT_EQ(odd[0].line, 0);
    // The open failure has no error line.
    const std::vector<Diagnostic> open = LoaderDiagnostics(kOpenFailure + file + ".\n", file);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].line, 0);
    // No output means no diagnostics; the seed test below relies on this to tell a successful
    // load.
    EXPECT_TRUE(LoaderDiagnostics("", file).empty());
}

// ---------------------------------------------------------------------------------------
// The rewrite for WebGL 2.

TEST(WebGL2Rewrite, RewritesTheVersionAndExtensionLinesAndNothingElse)
{
    const std::vector<std::pair<std::pair<std::string, long>, std::string>> cases = {
        {{"#version 130", 1}, "#version 300 es\nprecision highp float; precision highp int;\n#line 2"},
        {{"#version 130 \t\r", 1}, "#version 300 es\nprecision highp float; precision highp int;\n#line 2"},
        {{"#version 130", 5}, "#version 300 es\nprecision highp float; precision highp int;\n#line 6"},
        {{"#extension GL_ARB_explicit_attrib_location : require", 2}, ""},
        {{"#version 1300", 1}, "#version 1300"},
        {{"#version 330 core", 1}, "#version 330 core"},
        {{"  #version 130", 1}, "  #version 130"},
        {{"#extension GL_ARB_gpu_shader5 : require", 2}, "#extension GL_ARB_gpu_shader5 : require"},
        {{"out vec4 fragColor; // #version 130", 3}, "out vec4 fragColor; // #version 130"},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(WebGL2Line(input.first, input.second), output) << input.first;
    EXPECT_EQ(WebGL2Block("#version 130\n#extension GL_ARB_explicit_attrib_location : require\nin vec2 p;\n"),
              "#version 300 es\nprecision highp float; precision highp int;\n#line 2\n\nin vec2 p;\n");
    // An empty block gets no version line.
    EXPECT_EQ(WebGL2Block(""), "");
}

class WebGL2File : public EmptyRegistryTest {
protected:
    // Writes the bytes to a file, rewrites it and reads the result back. Each call reuses the same
    // two file names in the folder.
    std::string Rewritten(const std::string& bytes)
    {
        const std::string in = dir.Write("in.glsl", bytes);
        const std::string out = dir.path + "/out.glsl";
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(WriteWebGL2File(in, out));
        // Binary mode keeps carriage returns as they are on Windows, where text mode would hide a
        // difference in line ends.
        std::ifstream file(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    TempFolder dir{"skitterdrift_webgl2"};
};

// Only the lines inside blocks change: commentary that looks like a version line stays,
// CRLF lines stay CRLF, and a file with a format error keeps it.
TEST_F(WebGL2File, RewritesTheLinesOfBlocksAlone)
{
    EXPECT_EQ(Rewritten("#version 130\n#beginglsl vertexshader v\n#version 130\nvoid main() {}\n#endglsl\n"
                        "#version 130\n"),
              "#version 130\n#beginglsl vertexshader v\n#version 300 es\nprecision highp float; precision highp int;\n"
              "#line 2\nvoid main() {}\n#endglsl\n#version 130\n");
    // The lines put in end in a plain line feed even in a CRLF file; the untouched lines around
    // them keep their carriage returns.
    EXPECT_EQ(Rewritten("c\r\n#beginglsl fragmentshader f\r\n#version 130\r\nout vec4 c;\r\n#endglsl\r\n"),
              "c\r\n#beginglsl fragmentshader f\r\n#version 300 es\nprecision highp float; precision highp int;\n"
              "#line 2\nout vec4 c;\r\n#endglsl\r\n");
    // The block is never closed and its last line has no line break; the rewrite adds neither.
    EXPECT_EQ(Rewritten("#beginglsl vertexshader v\n#version 130\nx"),
              "#beginglsl vertexshader v\n#version 300 es\nprecision highp float; precision highp int;\n#line 2\nx");
    EXPECT_EQ(GlShaderMgr::NumShdrInfos(), 0u) << "the rewrite leaves the registry empty";
}

TEST_F(WebGL2File, CannotRewriteWhatCannotBeRead)
{
    // A failed read must not leave an output file behind, which the next line checks.
    EXPECT_FALSE(WriteWebGL2File(dir.path + "/missing.glsl", dir.path + "/out.glsl"));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/out.glsl"));
    // This input can be read, so the failure below comes from the output's missing folder alone.
    const std::string in = dir.Write("in.glsl", "#beginglsl vertexshader v\n#endglsl\n");
    EXPECT_FALSE(WriteWebGL2File(in, dir.path + "/no/such/folder/out.glsl"));
}

// Every seed of the loader's fuzzer and the shipped file: the loader's messages are
// mapped one for one, at the lines of its error lines, and print as terminal-safe
// lines; the rewritten file holds the same blocks, each one's text WebGL2Block of the
// original's, and fails where the original fails, with the same message.
TEST_F(WebGL2File, FuzzerSeedsGoThroughTheMappingAndTheRewrite)
{
    std::vector<std::filesystem::path> files{std::filesystem::path(SOURCE_DIR) / "glsl" / "Skitterdrift.glsl"};
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SOURCE_DIR) / "fuzz" / "corpus"))
        files.push_back(entry.path());
    // Guards against a missing or nearly empty corpus, with which the loop would pass having
    // checked little: the shipped file and at least 20 seeds are needed.
    ASSERT_GT(files.size(), 20u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string path = file.string();
        // The previous round ends with the blocks of its rewritten file still in the registry;
        // without this they would be counted with this file's.
        GlShaderMgr::ForgetAllBlocks();
        bool loaded = false;
        const std::string printed = LoadCapturingStderr(path, loaded);
        // Copies, because the rewrite empties the registry before the comparison.
        std::vector<std::pair<int32_t, std::string>> blocks;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfos(); ++i) {
            blocks.emplace_back(GlShaderMgr::GetShdrInfo(i).shaderType, GlShaderMgr::GetShdrInfo(i).name);
            texts.push_back(WebGL2Block(GlShaderMgr::GetShdrInfo(i).sourceCode));
        }
        const std::vector<Diagnostic> diagnostics = LoaderDiagnostics(printed, path);
        // A load fails exactly when it printed something that maps to a diagnostic.
        EXPECT_EQ(diagnostics.empty(), loaded);
        for (const Diagnostic& diagnostic : diagnostics) {
            EXPECT_GT(diagnostic.line, 0) << diagnostic.message;
            const std::string line = FormatDiagnostic(path, diagnostic);
            // Escaping a line that is already escaped changes nothing, so equality shows that no
            // unsafe byte is left.
            EXPECT_EQ(line, TerminalSafe(line));
            // Where char is signed, the bytes of UTF-8 text are negative, and without c >= 0 they
            // would count as control characters.
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return c >= 0 && c < 0x20; }));
        }

        const std::string rewritten = dir.path + "/rewritten.glsl";
        ASSERT_TRUE(WriteWebGL2File(path, rewritten));
        // The second load has to start from an empty registry, or the count below would include
        // the first load's blocks.
        ASSERT_EQ(GlShaderMgr::NumShdrInfos(), 0u);
        const std::string printedAgain = LoadCapturingStderr(rewritten, loaded);
        ASSERT_EQ(GlShaderMgr::NumShdrInfos(), blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(GlShaderMgr::GetShdrInfo(i).shaderType, blocks[i].first);
            EXPECT_EQ(GlShaderMgr::GetShdrInfo(i).name, blocks[i].second);
            EXPECT_TRUE(SameBytes(GlShaderMgr::GetShdrInfo(i).sourceCode, texts[i]));
        }
        const std::vector<Diagnostic> again = LoaderDiagnostics(printedAgain, rewritten);
        ASSERT_EQ(again.size(), diagnostics.size());
        // Messages can name the file, so the path is put back before comparing. Line numbers are
        // not compared, since each replaced version line moves the lines after it down by two.
        for (std::size_t i = 0; i < again.size(); ++i)
            EXPECT_EQ(Substitute(again[i].message, rewritten, path), diagnostics[i].message);
    }
}

}  // namespace
