// The Windows installer under Wine: a silent install into a fresh prefix, the program
// started as its Start-menu entry starts it, and a silent uninstall that leaves nothing
// of it behind.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kInstallFolder = "C:\\Program Files\\Skitterdrift";
const std::string kProgram = kInstallFolder + "\\skitterdrift.exe";
// Where the installer, run by an administrator as under Wine, puts the entry: in the
// Start menu of all users.
const std::string kStartMenuFolder = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Skitterdrift";
// What the installer leaves, beside the program.
const std::vector<std::string> kInstalledFiles = {
    kProgram,
    kInstallFolder + "\\Skitterdrift.glsl",
    kInstallFolder + "\\LICENSE",
    kInstallFolder + "\\README.md",
    kInstallFolder + "\\Uninstall.exe",
    kStartMenuFolder + "\\Skitterdrift.lnk",
    kStartMenuFolder + "\\Uninstall.lnk",
};

// The Linux path of a file on drive C: of a prefix.
std::string OnDriveC(const std::string& prefix, const std::string& windowsPath)
{
    std::string path = windowsPath.substr(3);
    std::replace(path.begin(), path.end(), '\\', '/');
    return prefix + "/drive_c/" + path;
}

// What a shortcut starts, as Windows' shell starts it: the target with the arguments,
// in the working folder.
struct Shortcut {
    std::string target;
    std::string arguments;
    std::string workingFolder;
};

// A value as lnkinfo prints it. Debian 13's lnkinfo (20240423) escapes a backslash as
// two, "C:\\Program Files"; Debian 12's (20181227) prints it as it is. A Windows path
// with a drive letter or a share name holds at least one backslash that stands alone,
// so a value whose backslashes all come in pairs is escaped.
std::string LnkinfoValue(const std::string& printed)
{
    bool escaped = false;
    for (std::size_t i = 0; i < printed.size();) {
        const std::size_t run = printed.find_first_not_of('\\', i);
        const std::size_t end = run == std::string::npos ? printed.size() : run;
        if (end > i && (end - i) % 2 != 0)
            return printed;
        escaped = escaped || end > i;
        i = end == i ? i + 1 : end;
    }
    if (!escaped)
        return printed;
    std::string value;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        value += printed[i];
        if (printed[i] == '\\')
            ++i;
    }
    return value;
}

// The shortcut that an lnkinfo report describes; nothing when it names no target.
std::optional<Shortcut> ParseLnkinfoReport(const std::string& report)
{
    // Lines such as "\tWorking directory\t\t: C:\Program Files\Skitterdrift".
    const auto field = [&report](const std::string& name) -> std::optional<std::string> {
        for (const std::string& line : SplitLines(report)) {
            const size_t start = line.find_first_not_of('\t');
            const size_t colon = line.find(':');
            if (start == std::string::npos || colon == std::string::npos || line.compare(start, name.size(), name) != 0)
                continue;
            if (line.find_first_not_of('\t', start + name.size()) != colon)
                continue;
            const size_t value = colon + 1 < line.size() && line[colon + 1] == ' ' ? colon + 2 : colon + 1;
            return LnkinfoValue(line.substr(value));
        }
        return std::nullopt;
    };
    const auto target = field("Local path");
    if (!target)
        return std::nullopt;
    return Shortcut{*target, field("Command line arguments").value_or(""), field("Working directory").value_or("")};
}

// Reads a shortcut file (.lnk) with lnkinfo (Debian's liblnk-utils); nothing when it
// cannot read it.
std::optional<Shortcut> ReadShortcut(const std::string& path)
{
    std::string report;
    if (RunCommand("lnkinfo '" + path + "' 2>/dev/null", &report) != 0)
        return std::nullopt;
    return ParseLnkinfoReport(report);
}

// The files and folders of drive C: whose names mention Skitterdrift, in any case.
std::vector<std::string> NamedForTheProgram(const std::string& prefix)
{
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(prefix + "/drive_c", fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        std::string name = entry->path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name.find("skitterdrift") != std::string::npos)
            found.push_back(entry->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The reports of both releases' lnkinfo give the same shortcut; values are compared
// exactly, so an escape left in or a backslash too many shows.
TEST(WindowsInstaller, ReadsTheShortcutAsEitherReleasesLnkinfoPrintsIt)
{
    struct Case {
        const char* release;
        std::string report;
        Shortcut expected;
    };
    const Shortcut installed{kProgram, "", kInstallFolder};
    const std::vector<Case> cases = {
        {"Debian 12",
         "Windows Shortcut information:\n\tLocal path\t\t\t: C:\\Program Files\\Skitterdrift\\skitterdrift.exe\n"
         "\tWorking directory\t\t: C:\\Program Files\\Skitterdrift\n",
         installed},
        {"Debian 13",
         "Windows Shortcut information:\n\tLocal path\t\t\t: C:\\\\Program Files\\\\Skitterdrift\\\\skitterdrift.exe\n"
         "\tWorking directory\t\t: C:\\\\Program Files\\\\Skitterdrift\n",
         installed},
        {"Debian 12, a share and arguments",
         "\tLocal path\t\t\t: \\\\server\\share\\run.exe\n\tCommand line arguments\t\t: --fast\n"
         "\tWorking directory\t\t: \\\\server\\share\n",
         {"\\\\server\\share\\run.exe", "--fast", "\\\\server\\share"}},
        {"Debian 13, a share and arguments",
         "\tLocal path\t\t\t: \\\\\\\\server\\\\share\\\\run.exe\n\tCommand line arguments\t\t: --fast\n"
         "\tWorking directory\t\t: \\\\\\\\server\\\\share\n",
         {"\\\\server\\share\\run.exe", "--fast", "\\\\server\\share"}},
    };
    for (const Case& c : cases) {
        const std::optional<Shortcut> shortcut = ParseLnkinfoReport(c.report);
        ASSERT_TRUE(shortcut) << c.release;
        EXPECT_EQ(c.expected.target, shortcut->target) << c.release;
        EXPECT_EQ(c.expected.arguments, shortcut->arguments) << c.release;
        EXPECT_EQ(c.expected.workingFolder, shortcut->workingFolder) << c.release;
    }
    EXPECT_FALSE(ParseLnkinfoReport("Windows Shortcut information:\n\tWorking directory\t\t: C:\\\n"))
        << "a report that names no target";
}

TEST(WindowsInstaller, InstallsAStartMenuEntryThatStartsTheProgramAndUninstallsWithoutATrace)
{
    const char* installer = std::getenv("SKITTERDRIFT_E2E_INSTALLER");
    if (!Tested().Windows() || installer == nullptr || *installer == '\0')
        GTEST_SKIP() << "installs the Windows build's NSIS installer under Wine; runs when the tests drive the "
                        "Windows build and SKITTERDRIFT_E2E_INSTALLER names the installer (scripts/run-windows-e2e)";
    ASSERT_TRUE(fs::is_regular_file(installer)) << installer << " is not a file";

    // The Start menu starts a shortcut through the shell, which runs its target in its
    // working folder. Under Wine 8 that gives the program a console window of its own
    // and the caller no handle to it, so the batch file starts the target in that
    // folder through the shell itself, keeping its console and waiting for the exit
    // code; the shortcut is read below to hold the same. The run directory has no
    // shader file: the grid is drawn only when the working folder is the install folder.
    LaunchOptions options;
    options.wineSetup = {"\"" + WindowsPath(installer) + "\" /S"};
    options.windowsCommand = "start \"\" /d \"" + kInstallFolder + "\" /b /wait \"" + kProgram + "\"";
    ProgramSession session(options);
    const std::string prefix = session.WinePrefix();
    ASSERT_FALSE(fs::exists(session.Directory() + "/Skitterdrift.glsl"));
    for (const std::string& file : kInstalledFiles)
        EXPECT_TRUE(fs::is_regular_file(OnDriveC(prefix, file))) << file << " was not installed\n"
                                                                  << session.Describe();
    EXPECT_EQ(ReadFile(fs::path(Tested().program).parent_path() / "Skitterdrift.glsl"),
              ReadFile(OnDriveC(prefix, kInstallFolder + "\\Skitterdrift.glsl")));

    const std::optional<Shortcut> shortcut = ReadShortcut(OnDriveC(prefix, kStartMenuFolder + "\\Skitterdrift.lnk"));
    ASSERT_TRUE(shortcut) << "the Start-menu entry is not a shortcut file";
    EXPECT_EQ(kProgram, shortcut->target);
    EXPECT_EQ("", shortcut->arguments);
    EXPECT_EQ(kInstallFolder, shortcut->workingFolder);

    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    ASSERT_TRUE(session.AwaitPicture(ShowsParticles, "the particle grid")) << session.Describe();
    session.Key("Escape");
    EXPECT_EQ(0, session.WaitForExit()) << session.Describe();
    EXPECT_EQ("", DescribeBannerProblems(SplitLines(session.Stdout()))) << session.Describe();
    EXPECT_EQ("", session.Stderr()) << session.Describe();

    // As Windows' list of programs runs it: without _?=, so that the uninstaller,
    // copied to the temporary folder, can remove itself and the install folder.
    std::string output;
    EXPECT_EQ(0, session.RunInWine("\"" + kInstallFolder + "\\Uninstall.exe\" /S", &output)) << output;
    EXPECT_EQ(std::vector<std::string>(), NamedForTheProgram(prefix));
    EXPECT_EQ(std::string::npos, ReadFile(prefix + "/system.reg").find("Skitterdrift"))
        << "the registry of the machine still names the program";
}

}  // namespace
