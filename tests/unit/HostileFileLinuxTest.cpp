// Hostile shader source files made with what Linux offers: files that open but whose
// reading fails, from /proc and from a pseudo-terminal, a file without read permission
// for another user, and a line longer than an address-space limit leaves room for.
// Each gives its message and a sound registry, never a crash or a hang; each file is
// loaded in a child process, whose standard error and report come back through pipes.
#include "AddressSpaceLimit.h"
#include "HostileFile.h"
#include "LoaderSupport.h"
#include "ProcessMemory.h"
#include "RegistryFixture.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using GlShaderMgr::GetShdrInfo;
using GlShaderMgr::LoadShaderSource;
using GlShaderMgr::NumShdrInfos;

// AddressSanitizer treats running out of memory as a fatal error and never throws
// std::bad_alloc.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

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

// The read of /proc/self/mem at offset 0 fails with EIO, since nothing is mapped
// there: the reading ends before the first line, as at the end of an empty file.
TEST_F(HostileFile, ReadFailingAtTheFirstByteEndsTheFileBeforeAnyLine)
{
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

class FailingTerminal : public EmptyRegistryParamTest<TerminalCase> {};

TEST_P(FailingTerminal, ReportsWhereTheReadingStopped)
{
    const TerminalCase& c = GetParam();
    const ChildOutcome outcome = RunInChild([&] { return LoadFromFailingTerminal(c.written); });

    ExpectCleanExit(outcome);
    const std::size_t nameEnd = outcome.report.find('\n');
    ASSERT_NE(nameEnd, std::string::npos) << outcome.report;
    const std::string terminal = outcome.report.substr(0, nameEnd);
    ASSERT_EQ(terminal.rfind("/dev/pts/", 0), 0u) << outcome.report;
    EXPECT_EQ(outcome.report.substr(nameEnd + 1), "false\n" + DescribeBlocks(c.blocks));
    EXPECT_EQ(outcome.stderrText, Substitute(c.stderrText, "{F}", terminal));
}

INSTANTIATE_TEST_SUITE_P(HostileFile, FailingTerminal, ::testing::ValuesIn(kTerminalCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A file without read permission cannot be opened. Root reads it all the same, so the
// child drops to the unprivileged user 65534 first when it runs as root; a readable
// file in the same directory shows that the mode alone stops the reading.
TEST_F(HostileFile, FileWithoutReadPermissionCannotBeOpened)
{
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
}

// A line too long for the memory left: the loader says so at that line and returns
// false; the block opened before it stays registered. The child's address space is
// limited to a little more than it uses, and the long line is a hole of a sparse file.
TEST_F(HostileFile, LineBeyondTheMemoryLeftStopsTheReadingAtThatLine)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer treats running out of memory as a fatal error and never "
                        "throws std::bad_alloc";
    if (const std::string unenforced = UnenforcedAddressSpaceLimit(); !unenforced.empty())
        GTEST_SKIP() << unenforced;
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
}

}  // namespace
