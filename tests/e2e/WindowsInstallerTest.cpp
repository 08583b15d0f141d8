// The Windows installer under Wine: a silent install into a fresh prefix, the program
// started as its Start-menu entry starts it, and a silent uninstall that leaves nothing
// of it behind.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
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

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

// Reads a shortcut file (.lnk, the Shell Link format): a header with flags that say
// which parts follow, the target's item list, the link information with the target's
// local path, then counted strings. Characters beyond ASCII read as '?'. Nothing when
// the file is not a shortcut or ends early.
std::optional<Shortcut> ReadShortcut(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    bool complete = true;
    const auto number = [&](size_t at, size_t size) {
        if (at + size > bytes.size()) {
            complete = false;
            return std::uint32_t{0};
        }
        std::uint32_t value = 0;
        for (size_t i = size; i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    const auto zeroEnded = [&](size_t at) {
        const size_t end = bytes.find('\0', at);
        if (at >= bytes.size() || end == std::string::npos) {
            complete = false;
            return std::string();
        }
        return bytes.substr(at, end - at);
    };
    const std::uint32_t kHeaderSize = 0x4c;
    if (number(0, 4) != kHeaderSize)
        return std::nullopt;
    const std::uint32_t flags = number(0x14, 4);
    const bool unicode = (flags & 0x80) != 0;
    size_t at = kHeaderSize;
    if (flags & 0x01)  // the item list of the target
        at += 2 + number(at, 2);
    Shortcut shortcut;
    if (flags & 0x02) {  // link information
        const std::uint32_t size = number(at, 4);
        // A target on a local volume: its base path, then a common suffix.
        if (number(at + 8, 4) & 0x01)
            shortcut.target = zeroEnded(at + number(at + 16, 4)) + zeroEnded(at + number(at + 24, 4));
        at += size;
    }
    // The strings in their order: name, relative path, working folder, arguments, icon.
    for (const std::uint32_t flag : {0x04u, 0x08u, 0x10u, 0x20u, 0x40u}) {
        if (!(flags & flag))
            continue;
        const std::uint32_t length = number(at, 2);
        at += 2;
        std::string text;
        // Some writers count a final NUL too.
        for (std::uint32_t i = 0; i < length && complete; ++i) {
            const std::uint32_t character = unicode ? number(at + 2 * i, 2) : number(at + i, 1);
            if (character == 0)
                break;
            text.push_back(character < 0x80 ? static_cast<char>(character) : '?');
        }
        at += unicode ? 2 * length : length;
        if (flag == 0x10)
            shortcut.workingFolder = text;
        else if (flag == 0x20)
            shortcut.arguments = text;
    }
    if (!complete)
        return std::nullopt;
    return shortcut;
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
