// The shader source file loader: markers, tokens, the text kept for each block, the
// line numbers of format errors, and loading several files one after another.
#include "LoaderSupport.h"
#include "RegistryFixture.h"

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using GlShaderMgr::GetShdrInfo;
using GlShaderMgr::NumShdrInfos;

// Gives text written with bare newlines CRLF line ends, so one literal can serve both forms of a
// file. It puts a carriage return before every newline without looking at what precedes it: "a\nb"
// becomes "a\r\nb", but "a\r\n" would become "a\r\r\n", so the input must not hold CRLF already. A
// last line without a newline stays without one.
std::string WithCrlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// One file per row.

const std::string kWellFormed =
    "Commentary before the first block is ignored.\n"
    "#beginglsl vertexshader vs1_SKD\n"
    "#version 330\n"
    "void main() {}\n"
    "#endglsl\n"
    "Free text between blocks.\n"
    "#beginglsl fragmentshader fragmentShader_ColorOnly\n"
    "out vec4 color;\n"
    "#endglsl\n"
    "Trailing commentary.\n";
// Expected for both the LF and the CRLF form of kWellFormed, since the loader drops a carriage
// return directly before a newline. The leading number is the shader type: 0 vertexshader, 1
// fragmentshader, 2 geometryshader, 3 codeblock. This and kWellFormed must stay above kFileCases,
// which copies them while the file's globals are initialized in order.
const std::vector<Block> kWellFormedBlocks = {
    {0, "vs1_SKD", "#version 330\nvoid main() {}\n"},
    {1, "fragmentShader_ColorOnly", "out vec4 color;\n"},
};

const FileCase kFileCases[] = {
    // Markers.
    {"well_formed_file", kWellFormed, true, kWellFormedBlocks, ""},
    {"begin_marker_with_letters_attached", "#beginglslXYZ vertexshader a\nx\n#endglsl\n", true,
     {{0, "a", "x\n"}}, ""},
    {"indented_begin_and_end_lines", " \t #beginglsl vertexshader a\nx\n\t  #endglsl\n", true,
     {{0, "a", "x\n"}}, ""},
    {"short_capital_and_later_markers_are_text_in_a_block",
     "#beginglsl vertexshader a\n"
     "#begin vertexshader b\n"
     "#begingls vertexshader c\n"
     "#BEGINGLSL vertexshader d\n"
     "#endgls\n"
     "#ENDGLSL\n"
     "// #beginglsl vertexshader e\n"
     "int x; #endglsl\n"
     "#endglsl\n",
     true,
     {{0, "a",
       "#begin vertexshader b\n#begingls vertexshader c\n#BEGINGLSL vertexshader d\n#endgls\n"
       "#ENDGLSL\n// #beginglsl vertexshader e\nint x; #endglsl\n"}},
     ""},
    {"short_and_capital_markers_outside_blocks_are_commentary",
     "#begin vertexshader b\n#BEGINGLSL vertexshader d\n#endgls\n#ENDGLSL\n", false, {},
     kNoBlock + ErrorLine(5)},
    {"end_marker_with_trailing_words", "#beginglsl vertexshader a\nx\n#endglsl of a, more words\ny\n",
     true, {{0, "a", "x\n"}}, ""},
    {"end_marker_with_letters_attached", "#beginglsl vertexshader a\nx\n#endglslxyz\n", true,
     {{0, "a", "x\n"}}, ""},

    // Tokens and white space.
    {"tab_vertical_tab_form_feed_separate_tokens_extra_tokens_ignored",
     "#beginglsl\tVertexShader\vtabbed\fextra tokens\there\nx\n#endglsl\n", true,
     {{0, "tabbed", "x\n"}}, ""},
    {"carriage_returns_separate_tokens", "#beginglsl\rfragmentshader\rcr_name\rextra\n#endglsl\n",
     true, {{1, "cr_name", ""}}, ""},
    {"missing_name_gives_empty_name", "#beginglsl vertexshader \t \nx\n#endglsl\n", true,
     {{0, "", "x\n"}}, ""},
    {"begin_marker_alone", "commentary\n#beginglsl\nx\n#endglsl\n", false, {},
     InvalidType("") + ErrorLine(2)},
    {"type_names_in_any_case",
     "#beginglsl VERTEXSHADER v\n#endglsl\n#beginglsl FragmentShader f\n#endglsl\n"
     "#beginglsl geometrySHADER g\n#endglsl\n#beginglsl CodeBlock c\n#endglsl\n",
     true, {{0, "v", ""}, {1, "f", ""}, {2, "g", ""}, {3, "c", ""}}, ""},
    {"invalid_type_reported_lowered_earlier_block_kept",
     "#beginglsl vertexshader a\nx\n#endglsl\n#beginglsl Foo b\ny\n#endglsl\n", false,
     {{0, "a", "x\n"}}, InvalidType("foo") + ErrorLine(4)},

    // The text of a block.
    {"text_kept_exactly",
     "#beginglsl vertexshader a\n    indented;\n\ttabbed;  \n\n   \nlast;\n#endglsl\n", true,
     {{0, "a", "    indented;\n\ttabbed;  \n\n   \nlast;\n"}}, ""},
    {"empty_line_gives_lone_newline", "#beginglsl vertexshader a\n\n#endglsl\n", true,
     {{0, "a", "\n"}}, ""},
    {"block_with_no_lines_has_empty_text", "#beginglsl vertexshader a\n#endglsl\n", true,
     {{0, "a", ""}}, ""},
    {"end_marker_on_last_line_without_newline", "#beginglsl vertexshader a\nx\n#endglsl", true,
     {{0, "a", "x\n"}}, ""},
    {"nul_byte_kept", "#beginglsl vertexshader a\nx\0y\n#endglsl\n"s, true,
     {{0, "a", "x\0y\n"s}}, ""},
    {"long_line_kept_whole", "#beginglsl vertexshader a\n" + std::string(100000, 'q') + "\n#endglsl\n",
     true, {{0, "a", std::string(100000, 'q') + "\n"}}, ""},

    // Error line numbers, and what stays registered after an error.
    {"begin_inside_block",
     "// shaders\n#beginglsl vertexshader a\nx\n#beginglsl fragmentshader b\ny\n#endglsl\n", false,
     {{0, "a", "x\n"}}, kBeginInBlock + ErrorLine(4)},
    {"begin_inside_block_does_not_read_its_type",
     "#beginglsl vertexshader a\n#beginglsl bogus b\n", false, {{0, "a", ""}},
     kBeginInBlock + ErrorLine(2)},
    {"end_without_block", "one\ntwo\n#endglsl\n", false, {}, kEndWithoutBlock + ErrorLine(3)},
    {"end_after_closed_block_stops_reading",
     "#beginglsl vertexshader a\nx\n#endglsl\n#endglsl\n#beginglsl vertexshader b\n#endglsl\n",
     false, {{0, "a", "x\n"}}, kEndWithoutBlock + ErrorLine(4)},
    {"eof_with_block_open", "c\n#beginglsl vertexshader a\nx\ny\n", false, {{0, "a", "x\ny\n"}},
     kEofInBlock + ErrorLine(5)},
    {"eof_with_block_open_last_line_without_newline", "c\n#beginglsl vertexshader a\nx\ny", false,
     {{0, "a", "x\ny\n"}}, kEofInBlock + ErrorLine(5)},
    {"eof_right_after_begin_line", "#beginglsl vertexshader a", false, {{0, "a", ""}},
     kEofInBlock + ErrorLine(2)},
    {"empty_file", "", false, {}, kNoBlock + ErrorLine(1)},
    {"single_empty_line", "\n", false, {}, kNoBlock + ErrorLine(2)},
    {"commentary_only", "a\nb\nc\n", false, {}, kNoBlock + ErrorLine(4)},
    {"commentary_only_last_line_without_newline", "a\nb\nc", false, {}, kNoBlock + ErrorLine(4)},
    {"duplicate_in_the_same_file",
     "#beginglsl vertexshader a\nx\n#endglsl\n#beginglsl fragmentshader a\ny\n#endglsl\n", false,
     {{0, "a", "x\n"}}, Duplicate("a") + ErrorLine(4)},

    // Carriage returns: one directly before a newline is dropped, any other stays.
    {"crlf_file_gives_the_same_blocks", WithCrlf(kWellFormed), true, kWellFormedBlocks, ""},
    {"crlf_commentary_only", "a\r\nb\r\n", false, {}, kNoBlock + ErrorLine(3)},
    {"crlf_eof_with_block_open", WithCrlf("#beginglsl vertexshader a\nx\n"), false,
     {{0, "a", "x\n"}}, kEofInBlock + ErrorLine(3)},
    {"carriage_return_not_before_newline_kept",
     "#beginglsl vertexshader a\r\nx\ry\r\nz\r\r\n\r\n\rw\n#endglsl\r\n", true,
     {{0, "a", "x\ry\nz\r\n\n\rw\n"}}, ""},
    {"carriage_return_at_end_of_file_kept", "#beginglsl vertexshader a\nx\r", false,
     {{0, "a", "x\r\n"}}, kEofInBlock + ErrorLine(3)},
    {"end_marker_followed_by_carriage_return_at_end_of_file", "#beginglsl vertexshader a\n#endglsl\r",
     true, {{0, "a", ""}}, ""},
};

// A type of its own gives these rows their own suite name, apart from the Loader tests that handle
// several files.
class LoaderFile : public EmptyRegistryParamTest<FileCase> {};

// Runs once per row, and ExpectFileCase compares the complete message and registry, so an extra
// message or block fails a row as surely as a missing one.
TEST_P(LoaderFile, RegistersBlocksAndReportsErrors)
{
    ExpectFileCase(GetParam(), "skitterdrift_loader");
}

// The label becomes part of the test name, so it must be unique among the rows and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Loader, LoaderFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// Files that cannot be read, and several files in one run.

class Loader : public EmptyRegistryTest {
protected:
    void SetUp() override
    {
        EmptyRegistryTest::SetUp();
        // Checked here because a fatal failure in SetUp makes GoogleTest skip the test body, so no
        // test goes on to write into a folder that could not be made.
        ASSERT_TRUE(dir.Ok());
    }

    // GoogleTest builds a new fixture object for each test, so the folder is made before SetUp
    // runs and goes out of use with the test. Tests can therefore reuse names such as first.glsl.
    TempFolder dir{"skitterdrift_loader"};
};

TEST_F(Loader, MissingFilePrintsOnlyTheOpenFailure)
{
    const std::string fileName = dir.path + "/no_such_file.glsl";
    // Starts as the opposite of the expected value, so the check below cannot pass on the initial
    // value.
    bool result = true;
    const std::string err = LoadCapturingStderr(fileName, result);

    EXPECT_FALSE(result);
    // Comparing the whole output also proves that no "Error on line" text follows: a file that
    // never opened has no line to name.
    EXPECT_EQ(err, "GlShaderMgr::LoadShaderSource: Failed to open shader source file " + fileName + ".\n");
    EXPECT_EQ(NumShdrInfos(), 0u);
}

// A directory opens on Linux but yields no line: like an empty file, it holds no block.
// Windows does not open a directory as a file.
TEST_F(Loader, DirectoryHoldsNoBlock)
{
    bool result = true;
    const std::string err = LoadCapturingStderr(dir.path, result);

    EXPECT_FALSE(result);
#ifdef _WIN32
    EXPECT_EQ(err, kOpenFailure + dir.path + ".\n");
#else
    // No line was read, so the number is 1, as in the empty_file row.
    EXPECT_EQ(err, kNoBlock + "     Error on line 1 of " + dir.path + ".\n");
#endif
    EXPECT_EQ(NumShdrInfos(), 0u);
}

// Loading adds to the registry rather than replacing it: the second file's block takes the next
// index, after the block of the first.
TEST_F(Loader, BlocksAccumulateAcrossFiles)
{
    const std::string first = dir.Write("first.glsl", "#beginglsl vertexshader a\nx\n#endglsl\n");
    const std::string second = dir.Write("second.glsl", "#beginglsl codeblock b\ny\n#endglsl\n");

    bool result = false;
    EXPECT_EQ(LoadCapturingStderr(first, result), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(LoadCapturingStderr(second, result), "");
    EXPECT_TRUE(result);
    ExpectRegistry({{0, "a", "x\n"}, {3, "b", "y\n"}});
}

// Names are unique across the whole registry, not per file or per type: a fragment shader cannot
// take the name of a vertex shader loaded earlier.
TEST_F(Loader, NameFromAnEarlierFileIsADuplicate)
{
    const std::string first = dir.Write("first.glsl", "#beginglsl vertexshader shared\nx\n#endglsl\n");
    const std::string second = dir.Write(
        "second.glsl",
        "#beginglsl fragmentshader own\ny\n#endglsl\n#beginglsl fragmentshader shared\nz\n#endglsl\n");

    bool result = false;
    ASSERT_EQ(LoadCapturingStderr(first, result), "");
    ASSERT_TRUE(result);
    const std::string err = LoadCapturingStderr(second, result);

    EXPECT_FALSE(result);
    EXPECT_EQ(err, Duplicate("shared") + "     Error on line 4 of " + second + ".\n");
    // A failed load is not rolled back: "own", read before the duplicate, stays registered, and
    // "shared" keeps the text from the first file.
    ExpectRegistry({{0, "shared", "x\n"}, {1, "own", "y\n"}});
}

// The demand for at least one block applies to each file by itself. A check of the registry's size
// would wrongly accept the second file, because block a is already there.
TEST_F(Loader, LaterFileWithoutBlocksFailsThoughTheRegistryIsNotEmpty)
{
    const std::string first = dir.Write("first.glsl", "#beginglsl vertexshader a\n#endglsl\n");
    const std::string second = dir.Write("second.glsl", "only commentary\n");

    bool result = false;
    ASSERT_EQ(LoadCapturingStderr(first, result), "");
    ASSERT_TRUE(result);
    const std::string err = LoadCapturingStderr(second, result);

    EXPECT_FALSE(result);
    EXPECT_EQ(err, kNoBlock + "     Error on line 2 of " + second + ".\n");
    EXPECT_EQ(NumShdrInfos(), 1u);
}

// Each block knows the line of its file where its text begins, which turns a
// compiler's line of the text into a line of the file: after commentary, indented or
// with letters attached to the marker, in a CRLF file, for an empty block, in a second
// file, and for the block a format error left open.
TEST_F(Loader, EveryBlockKnowsTheFileLineItsTextBeginsOn)
{
    struct Case {
        const char* label;
        std::string bytes;
        // One entry per block that gets registered, in registry order.
        std::vector<long> firstLines;
    };
    // The expected number is the begin line's number plus one. In the first case the begin lines
    // are 3 and 8, giving 4 and 9. An empty block gets the number of its #endglsl line, as the
    // CRLF case shows with 6. In the last case the second begin line is an error, so codeblock b
    // is never registered and only one number is expected.
    const std::vector<Case> cases = {
        {"after commentary", "one\ntwo\n#beginglsl vertexshader a\nx\ny\n#endglsl\n\n#beginglsl codeblock b\nz\n#endglsl\n",
         {4, 9}},
        {"indented and attached", "  #beginglslX fragmentshader a\n#endglsl\n\t#beginglsl codeblock b extra\nw\n#endglsl\n",
         {2, 4}},
        {"CRLF", "c\r\n#beginglsl vertexshader a\r\nx\r\n#endglsl\r\n#beginglsl codeblock b\r\n#endglsl\r\n", {3, 6}},
        {"left open by the end of the file", "#beginglsl vertexshader a\n#endglsl\n#beginglsl codeblock b\nx\n", {2, 4}},
        {"left open by a second begin line", "\n#beginglsl vertexshader a\nx\n#beginglsl codeblock b\n", {3}},
    };
    for (const Case& c : cases) {
        // The cases reuse the names a and b, which would be rejected as duplicates if the blocks
        // of the case before were still registered.
        GlShaderMgr::ForgetAllBlocks();
        bool result = false;
        // The result and the messages are left unchecked because the last two cases are meant to
        // fail; only the line numbers matter here.
        LoadCapturingStderr(dir.Write("lines.glsl", c.bytes), result);
        std::vector<long> firstLines;
        for (std::size_t i = 0; i < NumShdrInfos(); ++i)
            firstLines.push_back(GetShdrInfo(i).firstLine);
        EXPECT_EQ(firstLines, c.firstLines) << c.label;
    }
    // A second file counts its lines from 1 again.
    GlShaderMgr::ForgetAllBlocks();
    bool result = false;
    LoadCapturingStderr(dir.Write("first.glsl", "x\nx\nx\n#beginglsl vertexshader a\n#endglsl\n"), result);
    LoadCapturingStderr(dir.Write("second.glsl", "#beginglsl vertexshader b\n#endglsl\n"), result);
    // Fatal, because the two lookups below need both indexes to exist.
    ASSERT_EQ(NumShdrInfos(), 2u);
    EXPECT_EQ(GetShdrInfo(0).firstLine, 5);
    EXPECT_EQ(GetShdrInfo(1).firstLine, 2);
}

// Reads the real shader file from BINARY_DIR, so it depends on that file being in place. It checks
// only the two names, their types and that their text is not empty, which leaves the shader code
// free to change; renaming either block fails the test.
TEST_F(Loader, ShippedShaderFileLoadsCleanly)
{
    const std::string fileName = std::string(BINARY_DIR) + "/Skitterdrift.glsl";
    bool result = false;
    EXPECT_EQ(LoadCapturingStderr(fileName, result), "");
    EXPECT_TRUE(result);

    const std::size_t vertex = GlShaderMgr::FindShdrInfo("vs1_SKD");
    const std::size_t fragment = GlShaderMgr::FindShdrInfo("fragmentShader_ColorOnly");
    // FindShdrInfo returns the number of blocks when a name is absent, so being below that number
    // means found. The check is fatal because the index is then passed to GetShdrInfo.
    ASSERT_LT(vertex, NumShdrInfos());
    ASSERT_LT(fragment, NumShdrInfos());
    EXPECT_EQ(GetShdrInfo(vertex).shaderType, 0);
    EXPECT_EQ(GetShdrInfo(fragment).shaderType, 1);
    EXPECT_FALSE(GetShdrInfo(vertex).sourceCode.empty());
    EXPECT_FALSE(GetShdrInfo(fragment).sourceCode.empty());
}

// A file of several megabytes, far larger than what the loader reads at a time, with
// blocks from empty to thousands of lines, lines up to 300 kB, LF and CRLF line ends
// mixed, carriage returns and NUL bytes inside lines, and commentary between blocks:
// every block's text is exactly its lines, however they fall across the reads.
TEST_F(Loader, LargeFileKeepsEveryBlockExactly)
{
    // The fixed seed makes a failure repeatable with the same standard library. Another library's
    // uniform_int_distribution may draw other values, which does no harm because the expected
    // blocks are built from the same draws as the file.
    std::mt19937 random(20261222);
    // Draws from 0 to n - 1. n must be at least 1, since n - 1 would wrap around for 0.
    const auto below = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Holds no newline, which would split a line in two and put the expected text out of step with
    // the file.
    const std::string alphabet = "abcXYZ019 \t{};=#\r"s + '\0';
    const auto textLine = [&] {
        // Long lines now and then; a line never begins with a marker's '#'.
        const std::size_t length = below(20) == 0 ? below(300000) : below(120);
        // This first letter also keeps the line from being empty, so the calls to back() below are
        // valid even when length is 0.
        std::string line = "v";
        for (std::size_t i = 0; i < length; ++i)
            line += alphabet[below(alphabet.size())];
        // A carriage return in last place would be dropped if a bare newline followed it: "va\r"
        // plus "\n" loads as "va\n", while the expected text would hold "va\r\n".
        if (line.back() == '\r')
            line.back() = 'r';
        return line;
    };
    const auto lineEnd = [&] { return below(3) == 0 ? "\r\n"s : "\n"s; };

    std::string file;
    std::vector<Block> expected;
    // The size is tested only between blocks, so the file ends past 6,000,000 bytes and can end
    // far past it: lines average about 7.5 kB, so a single block of 2000 lines adds some 15 MB.
    // The counter keeps every block name unique.
    for (int block = 0; file.size() < 6000000; ++block) {
        file += "commentary " + std::to_string(block) + lineEnd();
        const std::string name = "block_" + std::to_string(block);
        file += "#beginglsl codeblock " + name + lineEnd();
        // About one block in four draws up to 3999 lines and the others 0 to 5, so blocks with no
        // text turn up among the large ones.
        const std::size_t lines = below(4) == 0 ? below(4000) : below(6);
        std::string text;
        for (std::size_t i = 0; i < lines; ++i) {
            // Held in a variable because each call of textLine draws a new line, and the file and
            // the expected text need the same one.
            const std::string line = textLine();
            file += line + lineEnd();
            // Always a bare newline, whichever ending the file got, since the loader stores both
            // endings as one.
            text += line + '\n';
        }
        file += "#endglsl" + lineEnd();
        expected.push_back({3, name, text});
    }
    const std::string fileName = dir.Write("large.glsl", file);

    bool result = false;
    EXPECT_EQ(LoadCapturingStderr(fileName, result), "");
    EXPECT_TRUE(result);
    ExpectRegistry(expected);
}

}  // namespace
