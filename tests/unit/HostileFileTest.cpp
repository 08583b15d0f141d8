// Hostile shader source files: files that cannot be opened, NUL and non-UTF-8 bytes
// in markers, names and text, odd line ends, lines of 16 MB, names of 10,000 bytes,
// and odd file names. Each gives its message and a sound registry, never a crash or a
// hang. The files whose reading fails, and those without read permission, are made
// with what only Linux offers, in HostileFileLinuxTest.cpp.
#include "HostileFile.h"
#include "LoaderSupport.h"
#include "RegistryFixture.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <climits>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using GlShaderMgr::FindShdrInfo;
using GlShaderMgr::GetShdrInfo;
using GlShaderMgr::NumShdrInfos;

// ---------------------------------------------------------------------------------------
// Hostile bytes, one file per row.

std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Begin lines only, each a valid block of its own name.
std::string NumberedBeginLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "#beginglsl vertexshader b" + std::to_string(i) + "\n";
    return text;
}

// Every byte value but the newline, in order: the carriage return inside is followed
// by another byte, so it stays.
std::string EveryByteButNewline()
{
    std::string text;
    for (int c = 0; c < 256; ++c) {
        if (c != '\n')
            text += static_cast<char>(c);
    }
    return text;
}

// Text as an editor saves it in UTF-16, little-endian with a byte-order mark.
std::string Utf16Le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Text lines whose carriage return is the last byte of the first 2^k bytes of the file
// and whose newline is the first byte after them, for every k from 12 to 20: whatever
// the reader's buffer size between 4 KB and 1 MB, some line ending is split across two reads.
struct SplitLineEnds {
    std::string file;   // ends in an unclosed block
    std::string text;   // the block's text
};
const SplitLineEnds kSplitLineEnds = [] {
    SplitLineEnds split{"#beginglsl vertexshader a\n", ""};
    for (int k = 12; k <= 20; ++k) {
        const std::string line((std::size_t{1} << k) - 1 - split.file.size(), 'y');
        split.file += line + "\r\n";
        split.text += line + "\n";
    }
    return split;
}();

const std::string kName10000 = [] {
    std::string name;
    for (int i = 0; i < 10000; ++i)
        name += static_cast<char>('!' + i % 94);
    return name;
}();

const FileCase kFileCases[] = {
    // NUL bytes: an ordinary byte of tokens and text, never white space.
    {"nul_inside_block_name", "#beginglsl vertexshader a\0b\nx\n#endglsl\n"s, true,
     {{0, "a\0b"s, "x\n"}}, ""},
    {"nul_inside_type_name", "#beginglsl vertex\0shader a\nx\n#endglsl\n"s, false, {},
     InvalidType("vertex\0shader"s) + ErrorLine(1)},
    {"nul_inside_begin_marker_is_commentary", "#begin\0glsl vertexshader a\nx\n#endglsl\n"s, false, {},
     kEndWithoutBlock + ErrorLine(3)},
    {"nul_inside_markers_is_text_in_a_block",
     "#beginglsl vertexshader a\n#begin\0glsl vertexshader b\n\0\n#end\0glsl\n#endglsl\n"s, true,
     {{0, "a", "#begin\0glsl vertexshader b\n\0\n#end\0glsl\n"s}}, ""},
    {"nul_attached_to_markers", "#beginglsl\0 vertexshader a\nx\n#endglsl\0\n"s, true,
     {{0, "a", "x\n"}}, ""},
    {"nul_before_markers_makes_commentary", "\0#beginglsl vertexshader a\nx\n\0#endglsl\n"s, false, {},
     kNoBlock + ErrorLine(4)},

    // A file of begin lines only stops at the second; the first block keeps its empty
    // text, and the later lines are not examined.
    {"only_begin_lines", NumberedBeginLines(10000), false, {{0, "b0", ""}},
     kBeginInBlock + ErrorLine(2)},
    {"only_bare_begin_markers", Repeated("#beginglsl\n", 1000), false, {},
     InvalidType("") + ErrorLine(1)},

    // Line ends: only a newline ends a line; a carriage return is white space in tokens
    // and an ordinary byte in text.
    {"carriage_return_line_ends_make_one_line", "#beginglsl vertexshader a\rx\r#endglsl\r", false,
     {{0, "a", ""}}, kEofInBlock + ErrorLine(2)},
    {"newline_carriage_return_line_ends", "#beginglsl vertexshader a\n\rx\n\r#endglsl\n\r", true,
     {{0, "a", "\rx\n"}}, ""},
    {"lone_carriage_return_file", "\r", false, {}, kNoBlock + ErrorLine(2)},
    {"crlf_split_across_read_buffers", kSplitLineEnds.file + "#endglsl\r\n", true,
     {{0, "a", kSplitLineEnds.text}}, ""},
    // Ctrl-Z, which ends a file read in text mode on Windows, is an ordinary byte.
    {"ctrl_z_is_an_ordinary_byte", "#beginglsl vertexshader a\nx\x1Ay\n\x1A\n#endglsl\n", true,
     {{0, "a", "x\x1Ay\n\x1A\n"}}, ""},

    // Bytes that are not UTF-8, or not ASCII: kept as they are; only A to Z are lowered
    // in a type name, and none of them is white space.
    {"high_bytes_in_name_and_every_byte_in_text",
     "#beginglsl vertexshader \x80\x85\xA0\xC9\xFF\n" + EveryByteButNewline() + "\n#endglsl\n", true,
     {{0, "\x80\x85\xA0\xC9\xFF", EveryByteButNewline() + "\n"}}, ""},
    {"non_ascii_capitals_in_type_not_lowered", "#beginglsl VERTEX\xC3\x89SHADER\xC9 a\n#endglsl\n",
     false, {}, InvalidType("vertex\xC3\x89shader\xC9") + ErrorLine(1)},
    {"no_break_space_does_not_separate_tokens", "#beginglsl\xA0vertexshader a\n#endglsl\n", false, {},
     InvalidType("a") + ErrorLine(1)},
    // A byte-order mark is not white space, so the first token of the line it starts
    // does not start with '#'.
    {"byte_order_mark_hides_first_begin_line", "\xEF\xBB\xBF#beginglsl vertexshader a\nx\n#endglsl\n",
     false, {}, kEndWithoutBlock + ErrorLine(3)},
    {"byte_order_mark_before_commentary",
     "\xEF\xBB\xBF// shaders\n#beginglsl vertexshader a\nx\n#endglsl\n", true, {{0, "a", "x\n"}}, ""},
    // Each newline's zero byte begins a further line: three newlines, four lines.
    {"utf16_file_holds_no_begin_line", Utf16Le("#beginglsl vertexshader a\nx\n#endglsl\n"), false, {},
     kNoBlock + ErrorLine(5)},

    // A name of 10,000 bytes is printed whole.
    {"duplicate_of_a_10000_byte_name",
     "#beginglsl vertexshader " + kName10000 + "\nx\n#endglsl\n#beginglsl fragmentshader " +
         kName10000 + "\ny\n#endglsl\n",
     false, {{0, kName10000, "x\n"}}, Duplicate(kName10000) + ErrorLine(4)},
};

class HostileBytes : public EmptyRegistryParamTest<FileCase> {};

TEST_P(HostileBytes, GiveTheirMessageAndKeepTheRegistrySound)
{
    ExpectFileCase(GetParam(), "skitterdrift_hostile");
}

INSTANTIATE_TEST_SUITE_P(HostileFile, HostileBytes, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Lookup goes by every byte of a name: a NUL inside it or its ten-thousandth byte counts.
TEST_F(HostileFile, NulAndLongNamesAreFoundByTheirExactBytes)
{
    const std::string fileName = dir.Write(
        "blocks.glsl", "#beginglsl vertexshader a\0b\n#endglsl\n#beginglsl codeblock "s + kName10000 +
                           "\n#endglsl\n");
    bool result = false;
    ASSERT_EQ(LoadCapturingStderr(fileName, result), "");
    ASSERT_TRUE(result);

    EXPECT_EQ(FindShdrInfo("a\0b"s), 0u);
    EXPECT_EQ(FindShdrInfo(kName10000), 1u);
    std::string lastByteChanged = kName10000;
    lastByteChanged.back() = 'Z';
    for (const std::string& absent : {"a"s, "a\0"s, "a\0b\0"s, kName10000.substr(0, 9999), lastByteChanged})
        EXPECT_EQ(FindShdrInfo(absent), 2u) << absent.size() << "-byte name";
}

// A line of 16 MB as commentary, as the name on a begin line, and as text inside the
// block: the name and the text are kept byte for byte.
TEST_F(HostileFile, SixteenMegabyteLinesAreKeptWhole)
{
    constexpr std::size_t kLineBytes = 16u << 20;
    const auto pattern = [](std::size_t size, const std::string& alphabet) {
        std::string text(size, ' ');
        for (std::size_t i = 0; i < size; ++i)
            text[i] = alphabet[i % alphabet.size()];
        return text;
    };
    // The alphabet lengths do not divide 4096, so no two read buffers look alike.
    const std::string nameBytes = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.:\x80\xFF";
    const std::string textBytes = nameBytes + " \t;{}()#";
    const std::string commentary = "// " + pattern(kLineBytes, textBytes);
    const std::string name = pattern(kLineBytes, nameBytes);
    const std::string text = "    " + pattern(kLineBytes, textBytes);
    const std::string fileName =
        dir.Write("blocks.glsl", commentary + "\n#beginglsl vertexshader " + name + " more words\n" +
                                     text + "\n#endglsl\n" + commentary);

    bool result = false;
    EXPECT_EQ(LoadCapturingStderr(fileName, result), "");
    EXPECT_TRUE(result);
    ASSERT_EQ(NumShdrInfos(), 1u);
    EXPECT_EQ(GetShdrInfo(0).shaderType, 0);
    EXPECT_TRUE(SameBytes(GetShdrInfo(0).name, name));
    EXPECT_TRUE(SameBytes(GetShdrInfo(0).sourceCode, text + "\n"));
    EXPECT_EQ(FindShdrInfo(name), 0u);
}

// ---------------------------------------------------------------------------------------
// File names: the message prints the name as it was given, whatever its bytes.

struct FileNameCase {
    const char* label;
    std::string name;   // {D} stands for the test's folder
    bool create;        // write the file under this name first
    bool opens;         // whether the name opens a file
    const char* notOnWindows = nullptr;  // why Windows cannot run the case, if it cannot
    const char* notOnMacOS = nullptr;    // why macOS cannot, if it cannot
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const FileNameCase& c, std::ostream* os) { *os << c.label; }

// Every file that opens holds a block the file leaves open, so its error line shows the name.
const std::string kUnclosedBlock = "#beginglsl vertexshader a\nx\n";

// The longest path and path component that the system opens, in bytes.
#ifdef _WIN32
constexpr int kPathMax = _MAX_PATH;
constexpr int kNameMax = _MAX_FNAME - 1;
#else
constexpr int kPathMax = PATH_MAX;
constexpr int kNameMax = NAME_MAX;
#endif
const char* const kNoControlCharacters = "Windows file names cannot hold control characters";
const char* const kOnlyUtf8 = "macOS file systems refuse to create a file whose name is not UTF-8";

const FileNameCase kFileNameCases[] = {
    {"empty_name", "", false, false},
    {"newline_in_name", "{D}/two\nlines.glsl", true, true, kNoControlCharacters},
    {"newline_in_missing_name", "{D}/no\nsuch.glsl", false, false},
    {"printf_directives_in_name", "{D}/%s%n%x%%.glsl", true, true},
    {"printf_directives_in_missing_name", "{D}/%s%n%x%%.missing", false, false},
    {"non_utf8_bytes_and_carriage_return_in_name", "{D}/\xFF\xFE\r\x80.glsl", true, true,
     kNoControlCharacters, kOnlyUtf8},
    {"non_utf8_bytes_in_name", "{D}/\xFF\xFE\x80.glsl", true, true, nullptr, kOnlyUtf8},
    {"spaces_around_name", "{D}/ blocks .glsl ", true, true},
    // The file exists, but the system refuses a path of kPathMax bytes or more.
    {"name_longer_than_path_max", "{D}/" + Repeated("./", kPathMax / 2 + 4) + "blocks.glsl", false, false,
     "whether Windows opens a path longer than MAX_PATH depends on its long-path setting"},
    {"component_longer_than_name_max", "{D}/" + std::string(kNameMax + 1, 'n'), false, false},
    {"symbolic_link_loop", "{D}/loop", false, false,
     "Windows lets only administrators and developer mode make symbolic links"},
    {"path_through_a_file", "{D}/blocks.glsl/inner.glsl", false, false},
};

class OddFileName : public EmptyRegistryParamTest<FileNameCase> {};

TEST_P(OddFileName, IsPrintedAsGiven)
{
    const FileNameCase& c = GetParam();
#if defined(_WIN32)
    if (c.notOnWindows != nullptr)
        GTEST_SKIP() << c.notOnWindows;
#elif defined(__APPLE__)
    if (c.notOnMacOS != nullptr)
        GTEST_SKIP() << c.notOnMacOS;
#endif
    TempFolder dir("skitterdrift_hostile");
    ASSERT_TRUE(dir.Ok());
    dir.Write("blocks.glsl", kUnclosedBlock);
#ifndef _WIN32
    ASSERT_EQ(::symlink("loop", (dir.path + "/loop").c_str()), 0);
#endif
    const std::string fileName = Substitute(c.name, "{D}", dir.path);
    if (c.create)
        TempFolder::WriteFile(fileName, kUnclosedBlock);

    bool result = true;
    const std::string err = LoadCapturingStderr(fileName, result);

    EXPECT_FALSE(result);
    if (c.opens) {
        EXPECT_EQ(err, kEofInBlock + "     Error on line 3 of " + fileName + ".\n");
        ExpectRegistry({{0, "a", "x\n"}});
    } else {
        EXPECT_EQ(err, kOpenFailure + fileName + ".\n");
        ExpectRegistry({});
    }
}

INSTANTIATE_TEST_SUITE_P(HostileFile, OddFileName, ::testing::ValuesIn(kFileNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
