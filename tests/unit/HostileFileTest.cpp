// Hostile shader source files: files that cannot be opened or whose reading fails,
// NUL and non-UTF-8 bytes in markers, names and text, odd line ends, lines of 16 MB,
// names of 10,000 bytes, and odd file names. Each gives its message and a sound
// registry, never a crash or a hang. The files that fail to read come from POSIX
// processes, terminals and users, and some from Linux's /proc; where the system lacks
// them those tests are skipped with the reason.
#include "LoaderSupport.h"
#include "ProcessMemory.h"
#include "RegistryFixture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;
using GlShaderMgr::FindShdrInfo;
using GlShaderMgr::GetShdrInfo;
using GlShaderMgr::LoadShaderSource;
using GlShaderMgr::NumShdrInfos;

class HostileFile : public EmptyRegistryTest {
protected:
    void SetUp() override
    {
        EmptyRegistryTest::SetUp();
        ASSERT_TRUE(dir.Ok());
    }

    TempFolder dir{"skitterdrift_hostile"};
};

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

// ---------------------------------------------------------------------------------------
// Files that open but cannot be read, and files without read permission: made with a
// child process, a pseudo-terminal, another user, or Linux's /proc and address-space
// limit, none of which Windows offers.
#ifndef _WIN32

// The registry as text, for results that come back from a child process.
std::string DescribeBlocks(const std::vector<Block>& blocks)
{
    std::string text;
    for (const Block& b : blocks)
        text += "type " + std::to_string(b.type) + " name `" + b.name + "' text `" + b.sourceCode + "'\n";
    return text;
}

std::string DescribeRegistry()
{
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < NumShdrInfos(); ++i)
        blocks.push_back({GetShdrInfo(i).shaderType, GetShdrInfo(i).name, GetShdrInfo(i).sourceCode});
    return DescribeBlocks(blocks);
}

// What a child process printed on standard error and reported back, and how it ended.
struct ChildOutcome {
    std::string stderrText;
    std::string report;
    int status = -1;  // as waitpid gives it
};

// Seconds after which a child is stopped by SIGALRM, so that a hang fails the test.
constexpr unsigned kChildSeconds = 30;

std::string ReadToEnd(int fd)
{
    std::string bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

// Runs body in a child process whose standard error goes to a pipe; the string body
// returns comes back as the report.
ChildOutcome RunInChild(const std::function<std::string()>& body)
{
    ChildOutcome outcome;
    int errPipe[2];
    int reportPipe[2];
    if (::pipe(errPipe) != 0)
        return outcome;
    if (::pipe(reportPipe) != 0) {
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        return outcome;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(errPipe[0]);
        ::close(reportPipe[0]);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(errPipe[1]);
        ::alarm(kChildSeconds);
        const std::string report = body();
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(reportPipe[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(errPipe[1]);
    ::close(reportPipe[1]);
    if (pid > 0) {
        outcome.stderrText = ReadToEnd(errPipe[0]);
        outcome.report = ReadToEnd(reportPipe[0]);
        ::waitpid(pid, &outcome.status, 0);
    }
    ::close(errPipe[0]);
    ::close(reportPipe[0]);
    return outcome;
}

// Loads fileName in the child and describes the outcome for the report.
std::string LoadAndDescribe(const std::string& fileName)
{
    const bool result = LoadShaderSource(fileName);
    return std::string(result ? "true" : "false") + "\n" + DescribeRegistry();
}

std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno) + "\n";
}

void ExpectCleanExit(const ChildOutcome& outcome)
{
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
        << "child status " << outcome.status
        << (WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGALRM ? " (it hung)" : "");
}

#endif

// The read of /proc/self/mem at offset 0 fails with EIO, since nothing is mapped
// there: the reading ends before the first line, as at the end of an empty file.
TEST_F(HostileFile, ReadFailingAtTheFirstByteEndsTheFileBeforeAnyLine)
{
#if !defined(__linux__)
    GTEST_SKIP() << "needs Linux's /proc/self/mem, which this system does not have";
#else
    const std::string fileName = "/proc/self/mem";
    {
        const int fd = ::open(fileName.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        char byte;
        const ssize_t n = ::read(fd, &byte, 1);
        const int readErrno = errno;
        ::close(fd);
        ASSERT_EQ(n, -1);
        ASSERT_EQ(readErrno, EIO);
    }
    std::string type = "codeblock";
    ASSERT_TRUE(GlShaderMgr::AllocateShdrInfo(type, "earlier"));

    bool result = true;
    const std::string err = LoadCapturingStderr(fileName, result);

    EXPECT_FALSE(result);
    EXPECT_EQ(err, kNoBlock + "     Error on line 1 of /proc/self/mem.\n");
    ExpectRegistry({{3, "earlier", ""}});
#endif
}

// A terminal whose other side closes while the loader waits for the next line: the
// read fails with EIO after the lines written to it.
struct TerminalCase {
    const char* label;
    std::string written;         // the lines the terminal delivers before it fails
    std::vector<Block> blocks;   // the registry afterwards
    std::string stderrText;      // with {F} for the terminal's name
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.label; }

const TerminalCase kTerminalCases[] = {
    {"read_fails_after_a_whole_block", "#beginglsl vertexshader a\nx\n#endglsl\n", {{0, "a", "x\n"}},
     kReadFailure + "{F}.\n" + ErrorLine(4)},
    // The loader takes the failed read for the end of the file.
    {"read_fails_inside_a_block", "#beginglsl vertexshader a\nx\n", {{0, "a", "x\n"}},
     kEofInBlock + ErrorLine(3)},
};

#if defined(__linux__)
// Whether the thread tid of this process sleeps, from /proc/self/task/TID/stat.
bool ThreadSleeps(pid_t tid)
{
    const std::string statPath = "/proc/self/task/" + std::to_string(tid) + "/stat";
    const int fd = ::open(statPath.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char stat[512];
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    stat[n] = '\0';
    // The state follows the parenthesised command name.
    const char* nameEnd = std::strrchr(stat, ')');
    return nameEnd != nullptr && nameEnd[1] == ' ' && nameEnd[2] == 'S';
}

// Runs in the child: opens a pseudo-terminal, writes the lines to its master side, and
// closes the master once the loader has read them all and sleeps in the next read.
std::string LoadFromFailingTerminal(const std::string& written)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return ErrnoText("no pseudo-terminal");
    const std::string terminal = ::ptsname(master);
    // A handle of our own on the terminal side, to watch what is left unread.
    const int watch = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    if (watch < 0)
        return ErrnoText("cannot open " + terminal);
    if (::write(master, written.data(), written.size()) != static_cast<ssize_t>(written.size()))
        return ErrnoText("cannot write to the terminal");
    const pid_t loaderThread = ::getpid();
    std::thread closer([&] {
        for (;;) {
            int unread = 0;
            if (::ioctl(watch, FIONREAD, &unread) == 0 && unread == 0 && ThreadSleeps(loaderThread))
                break;
            ::usleep(1000);
        }
        ::close(master);
    });
    const std::string description = LoadAndDescribe(terminal);
    closer.join();
    ::close(watch);
    return terminal + "\n" + description;
}
#endif

class FailingTerminal : public EmptyRegistryParamTest<TerminalCase> {};

TEST_P(FailingTerminal, ReportsWhereTheReadingStopped)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs a pseudo-terminal and a child process (fork), which Windows does not offer";
#elif !defined(__linux__)
    GTEST_SKIP() << "needs Linux's /proc/self/task, which this system does not have";
#else
    const TerminalCase& c = GetParam();
    const ChildOutcome outcome = RunInChild([&] { return LoadFromFailingTerminal(c.written); });

    ExpectCleanExit(outcome);
    const std::size_t nameEnd = outcome.report.find('\n');
    ASSERT_NE(nameEnd, std::string::npos) << outcome.report;
    const std::string terminal = outcome.report.substr(0, nameEnd);
    ASSERT_EQ(terminal.rfind("/dev/pts/", 0), 0u) << outcome.report;
    EXPECT_EQ(outcome.report.substr(nameEnd + 1), "false\n" + DescribeBlocks(c.blocks));
    EXPECT_EQ(outcome.stderrText, Substitute(c.stderrText, "{F}", terminal));
#endif
}

INSTANTIATE_TEST_SUITE_P(HostileFile, FailingTerminal, ::testing::ValuesIn(kTerminalCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A file without read permission cannot be opened. Root reads it all the same, so the
// child drops to the unprivileged user 65534 first when it runs as root; a readable
// file in the same directory shows that the mode alone stops the reading.
TEST_F(HostileFile, FileWithoutReadPermissionCannotBeOpened)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs POSIX file modes, another user and a child process (fork), which Windows does not offer";
#else
    const std::string blocks = "#beginglsl vertexshader a\nx\n#endglsl\n";
    const std::string locked = dir.Write("locked.glsl", blocks);
    const std::string readable = dir.Write("readable.glsl", blocks);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    ASSERT_EQ(::chmod(readable.c_str(), 0644), 0);

    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        constexpr uid_t kNobody = 65534;
        // As root, setgid and setuid set the real, effective and saved ids alike.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                                 ::setuid(kNobody) != 0))
            return ErrnoText("cannot drop to user 65534");
        const int fd = ::open(locked.c_str(), O_RDONLY);
        if (fd >= 0) {
            ::close(fd);
            return "the locked file opens\n";
        }
        if (errno != EACCES)
            return ErrnoText("the locked file fails to open for another reason");
        std::string report = "locked: " + LoadAndDescribe(locked);
        report += "readable: " + LoadAndDescribe(readable);
        return report;
    });

    ExpectCleanExit(outcome);
    EXPECT_EQ(outcome.report, "locked: false\nreadable: true\n" + DescribeBlocks({{0, "a", "x\n"}}));
    EXPECT_EQ(outcome.stderrText, kOpenFailure + locked + ".\n");
#endif
}

// A line too long for the memory left: the loader says so at that line and returns
// false; the block opened before it stays registered. The child's address space is
// limited to a little more than it uses, and the long line is a hole of a sparse file.
TEST_F(HostileFile, LineBeyondTheMemoryLeftStopsTheReadingAtThatLine)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs an address-space limit (RLIMIT_AS) and a child process (fork), which Windows does not offer";
#elif !defined(__linux__)
    GTEST_SKIP() << "needs Linux's /proc/self/statm and enforced address-space limit (RLIMIT_AS), "
                    "which this system does not have";
#else
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer treats running out of memory as a fatal error and never "
                    "throws std::bad_alloc";
#endif
    const std::string fileName = dir.Write("huge.glsl", "#beginglsl vertexshader a\nx\n");
    ASSERT_EQ(::truncate(fileName.c_str(), off_t{4} << 30), 0) << std::strerror(errno);

    const ChildOutcome outcome = RunInChild([&]() -> std::string {
        const std::uint64_t used = CurrentProcessMemory().addressSpace;
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = used + (std::uint64_t{256} << 20);
        if (used == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return ErrnoText("cannot limit the address space");
        return LoadAndDescribe(fileName);
    });

    ExpectCleanExit(outcome);
    EXPECT_EQ(outcome.report, "false\n" + DescribeBlocks({{0, "a", ""}}));
    EXPECT_EQ(outcome.stderrText,
              "GlShaderMgr::LoadShaderSource: Not enough memory to read shader source file " +
                  fileName + ".\n     Error on line 3 of " + fileName + ".\n");
#endif
}

}  // namespace
