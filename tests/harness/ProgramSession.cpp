// One run of the real program for an end-to-end test: started in a fresh directory
// with its output in files, driven on the test's desktop with real key and pointer
// events, photographed, and always killed at the end. The program is the build's own,
// a Windows build run through Wine, or a build for another processor run through an
// emulator.
#include "ProgramSession.h"

#include "X11Desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>


namespace {

using Clock = std::chrono::steady_clock;

const auto kPollInterval = std::chrono::milliseconds(100);

Clock::time_point DeadlineIn(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Wine as the tests want it, from the settings the scripts read too (WINE_SETTINGS,
// scripts/lib/wine.env: quiet, no engine or menu prompts, no XInput, a UTF-8 locale).
// The prefix lies in the run directory, so that nothing of one run is shared with
// another; the wineserver keeps its socket in a folder named after the prefix's device
// and inode, so each prefix has a server of its own. TMPDIR is unset: Debian 13's
// Wine 10 aborts its server whenever it is set.
std::vector<std::pair<std::string, std::string>> WineEnvironment(const std::string& runDirectory)
{
    std::vector<std::pair<std::string, std::string>> environment = {{"WINEPREFIX", runDirectory + "/wine-prefix"}};
    std::ifstream settings(WINE_SETTINGS);
    for (std::string line; std::getline(settings, line);) {
        const size_t equals = line.find('=');
        if (!line.empty() && line[0] != '#' && equals != std::string::npos)
            environment.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return environment;
}

// A shell command that runs one of Wine's programs (its loader, or the wineserver that
// lies beside it) for the run directory's prefix.
std::string WineCommand(const std::string& runDirectory, const std::string& wineProgram,
                        const std::string& arguments)
{
    std::string command = "env -u TMPDIR";
    for (const auto& [name, value] : WineEnvironment(runDirectory))
        command += " " + name + "='" + value + "'";
    return command + " '" + wineProgram + "' " + arguments;
}

// Under Wine the program runs from a batch file, which then writes the exit code that
// Windows gives the program into a file (see Launch).
const char kWineBatchFile[] = "run.bat";
const char kWineExitCodeFile[] = "exit-code.txt";

std::string Wineserver()
{
    return (std::filesystem::path(Tested().wine).parent_path() / "wineserver").string();
}

// The program's text with its line ends written as '\n'.
std::string ToNewlines(const std::string& bytes, const std::string& end)
{
    if (end == "\n")
        return bytes;
    std::string text;
    size_t start = 0;
    for (size_t at = bytes.find(end); at != std::string::npos; at = bytes.find(end, start)) {
        text.append(bytes, start, at - start).push_back('\n');
        start = at + end.size();
    }
    return text.append(bytes, start, std::string::npos);
}

// How a process ended, from its waitpid status: "exit code 1", or "signal 9".
std::string DescribeEnd(int status)
{
    return WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                             : "signal " + std::to_string(WTERMSIG(status));
}

std::string SafeFileName(std::string name)
{
    for (char& c : name) {
        if (c == '/' || c == ' ')
            c = '_';
    }
    return name;
}

}  // namespace

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const TestedProgram& Tested()
{
    static const TestedProgram tested = [] {
        const auto variable = [](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value != nullptr ? value : "");
        };
        TestedProgram program;
        program.program = variable("SKITTERDRIFT_E2E_PROGRAM");
        if (program.program.empty())
            program.program = SKITTERDRIFT_EXE;
        program.wine = variable("SKITTERDRIFT_E2E_WINE");
        program.winePrefixTemplate = variable("SKITTERDRIFT_E2E_WINE_TEMPLATE");
        std::istringstream emulator(variable("SKITTERDRIFT_E2E_EMULATOR"));
        for (std::string word; std::getline(emulator, word, ';');)
            program.emulator.push_back(word);
        return program;
    }();
    return tested;
}

std::string WindowsPath(const std::string& path)
{
    std::string windowsPath = "Z:" + std::filesystem::absolute(path).string();
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    return windowsPath;
}

int RunCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    const int status = pclose(pipe);
    if (output != nullptr)
        *output = std::move(text);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DescribeBannerProblems(const std::vector<std::string>& lines)
{
    const std::string glewLine =
        std::string("Using GLEW version ") + reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)) + ".";
    const std::regex driverLines[] = {
        std::regex("Renderer: .+"),
        std::regex("OpenGL version supported .+"),
        std::regex("Supported GLSL version is .+\\."),
    };
    std::string problems;
    if (lines.size() < 4 + kHelpLines.size())
        problems += "only " + std::to_string(lines.size()) + " lines; ";
    for (size_t i = 0; i < 3 && i < lines.size(); ++i) {
        if (!std::regex_match(lines[i], driverLines[i]))
            problems += "line " + std::to_string(i + 1) + " is \"" + lines[i] + "\"; ";
    }
    if (lines.size() > 3 && lines[3] != glewLine)
        problems += "line 4 is \"" + lines[3] + "\", not \"" + glewLine + "\"; ";
    for (size_t i = 0; i < kHelpLines.size() && 4 + i < lines.size(); ++i) {
        if (lines[4 + i] != kHelpLines[i])
            problems += "line " + std::to_string(5 + i) + " is \"" + lines[4 + i] + "\", not \"" +
                        kHelpLines[i] + "\"; ";
    }
    return problems;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string DescribeLineEndProblems(const std::string& bytes, const std::string& end)
{
    const std::string endName = end == "\n" ? "LF" : "CR LF";
    size_t lines = 0;
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        ++lines;
        if (at + 1 < end.size() || bytes.compare(at + 1 - end.size(), end.size(), end) != 0)
            return "line " + std::to_string(lines) + " does not end in " + endName;
    }
    if (!bytes.empty() && bytes.back() != '\n')
        return "the last line does not end in " + endName;
    const auto returns = std::count(bytes.begin(), bytes.end(), '\r');
    const auto returnsInLineEnds = std::count(end.begin(), end.end(), '\r') * static_cast<long>(lines);
    if (returns != returnsInLineEnds)
        return std::to_string(returns - returnsInLineEnds) + " carriage returns outside the line ends";
    return "";
}

ProgramSession::ProgramSession(const LaunchOptions& options) : launchOptions(options)
{
    if (options.windowManager && !OnWayland())
        StartWindowManager();
    // Orphans of a launcher come to the nearest subreaper among their ancestors.
    if (options.detaches && prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        Note("cannot adopt what the launcher leaves: " + std::string(std::strerror(errno)));
    Launch(options);
}

ProgramSession::~ProgramSession()
{
    if (pid > 0 && !reaped) {
        SignalAll(SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // The prefix's wineserver, and any Wine process the program started, run outside
    // the program's process group.
    if (throughWine)
        RunCommand(WineCommand(directory, Wineserver(), "-k >/dev/null 2>&1"));
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    if (windowManager > 0) {
        kill(-windowManager, SIGKILL);
        int status = 0;
        waitpid(windowManager, &status, 0);
    }
}

// evilwm: a small window manager that carries out other clients' requests to resize a
// window, as a desktop does for its user who drags the window's edge. It will not start
// without a font, and Xvfb has no font files: "fixed" is built into the server. Its
// messages go to the test's stderr.
void ProgramSession::StartWindowManager()
{
    std::fflush(nullptr);
    windowManager = fork();
    if (windowManager == 0) {
        setpgid(0, 0);
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0)
            _exit(126);
        dup2(in, 0);
        execlp("evilwm", "evilwm", "-fn", "fixed", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (windowManager < 0) {
        Note("fork failed for the window manager: " + std::string(std::strerror(errno)));
        return;
    }
    setpgid(windowManager, windowManager);
    // The program's window is to be managed from its first map on.
    const auto deadline = DeadlineIn(kPatience);
    while (!X11WindowManagerRuns()) {
        int status = 0;
        if (waitpid(windowManager, &status, WNOHANG) == windowManager) {
            Note("the window manager evilwm ended before it took the display, with " + DescribeEnd(status));
            windowManager = -1;
            return;
        }
        if (Clock::now() >= deadline) {
            Note("the window manager evilwm did not take the display within " + std::to_string(kPatience) + " s");
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

void ProgramSession::Launch(const LaunchOptions& options)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "skitterdrift-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        Note("cannot create a run directory: " + std::string(std::strerror(errno)));
        return;
    }
    directory = pattern;
    const std::string program = options.ownBuild ? SKITTERDRIFT_EXE : Tested().program;
    const std::string shaderPath = directory + "/Skitterdrift.glsl";
    if (options.shaderText) {
        std::ofstream(shaderPath, std::ios::binary) << *options.shaderText;
    } else if (options.withShaderFile && options.command.empty() && options.windowsCommand.empty()) {
        // The build places the shader file beside the program.
        std::filesystem::copy_file(std::filesystem::path(program).parent_path() / "Skitterdrift.glsl", shaderPath);
    }
    throughWine = Tested().Windows() && !options.ownBuild;
    if (throughWine && !PrepareWinePrefix())
        return;
    for (size_t i = 0; throughWine && i < options.wineSetup.size(); ++i) {
        std::string output;
        if (const int code = RunInWine(options.wineSetup[i], &output); code != 0) {
            Note("the program was not started: " + options.wineSetup[i] + " ended with exit code " +
                 std::to_string(code) + ", output \"" + output + "\"");
            return;
        }
    }

    std::vector<std::string> words = options.launcher;
    if (throughWine) {
        // Wine's server kills a program's Linux process that is still ending half a
        // second after its last Windows thread did, as the OpenGL driver's teardown can
        // be on a busy machine; that process's exit status then says SIGKILL after a
        // clean exit. So a batch file runs the program and, before it ends itself,
        // writes down the exit code Windows gave the program; WaitForExit reads that.
        // The file's path is a full one, as the command may change the folder.
        const std::string start =
            options.windowsCommand.empty() ? "\"" + WindowsPath(program) + "\"" : options.windowsCommand;
        std::ofstream(directory + "/" + kWineBatchFile, std::ios::binary)
            << "@echo off\r\n" << start << "\r\n>\"" << WindowsPath(directory + "/" + kWineExitCodeFile)
            << "\" echo %ERRORLEVEL%\r\n";
        words.insert(words.end(), {Tested().wine, "cmd", "/c", kWineBatchFile});
        lineEnd = "\r\n";
    } else if (!options.command.empty()) {
        words.insert(words.end(), options.command.begin(), options.command.end());
    } else {
        if (!options.ownBuild)
            words.insert(words.end(), Tested().emulator.begin(), Tested().emulator.end());
        words.push_back(program);
    }
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string outPath = directory + "/stdout.txt";
    const std::string errPath = directory + "/stderr.txt";

    std::fflush(nullptr);
    pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (throughWine) {
            for (const auto& [name, value] : WineEnvironment(directory))
                setenv(name.c_str(), value.c_str(), 1);
            unsetenv("TMPDIR");
        }
        for (const auto& [name, value] : options.environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) {
        Note("fork failed: " + std::string(std::strerror(errno)));
        return;
    }
    // Also from this side, so that a kill of the group cannot race the child's own call.
    setpgid(pid, pid);
    group = pid;
}

pid_t ProgramSession::AdoptProgram()
{
    const auto deadline = DeadlineIn(5.0);
    while (Clock::now() < deadline) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream children(task.path() / "children");
            pid_t child = -1;
            while (children >> child) {
                if (child == windowManager)
                    continue;
                // A launcher's helper that has ended in turn is reaped and passed over.
                int status = 0;
                if (waitpid(child, &status, WNOHANG) == child)
                    continue;
                return child;
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return -1;
}

void ProgramSession::SignalAll(int signalNumber)
{
    if (group > 0)
        kill(-group, signalNumber);
    if (pid > 0 && pid != group)
        kill(pid, signalNumber);
}

// Wine keeps all the state of a prefix (registry, drive C:, the wineserver that runs the
// prefix's processes) apart from every other prefix, so each run gets one of its own.
// Copying a prepared prefix spares the ten seconds Wine takes to set one up. Its
// executable images (some 700 MB of DLLs and programs), which Wine only reads, are
// linked; every other file, the registry and the .ini files among them, is copied, as
// Wine may rewrite it where it lies.
bool ProgramSession::PrepareWinePrefix()
{
    namespace fs = std::filesystem;
    const std::string prefix = directory + "/wine-prefix";
    const std::string& from = Tested().winePrefixTemplate;
    std::error_code error;
    const auto failed = [&] {
        if (error)
            Note("cannot prepare the Wine prefix " + prefix + ": " + error.message());
        return static_cast<bool>(error);
    };
    if (from.empty()) {
        // The first run in a new prefix sets it up, and says so on stderr: done apart
        // from the program, whose stderr the tests read.
        if (RunCommand(WineCommand(directory, Tested().wine, "wineboot --init >/dev/null 2>&1")) != 0) {
            Note("Wine could not set up a prefix in " + prefix);
            return false;
        }
        return true;
    }
    fs::copy(from, prefix, fs::copy_options::recursive | fs::copy_options::create_hard_links |
                               fs::copy_options::copy_symlinks, error);
    if (failed())
        return false;
    const auto isImage = [](const fs::path& file) {
        std::string extension = file.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return extension == ".dll" || extension == ".exe" || extension == ".drv" || extension == ".sys" ||
               extension == ".ocx" || extension == ".cpl" || extension == ".acm" || extension == ".ax";
    };
    for (fs::recursive_directory_iterator entry(from, error); !error && entry != fs::recursive_directory_iterator();
         entry.increment(error)) {
        if (entry->is_symlink() || !entry->is_regular_file() || isImage(entry->path()))
            continue;
        const fs::path copy = fs::path(prefix) / fs::relative(entry->path(), from, error);
        if (!error && fs::remove(copy, error))
            fs::copy_file(entry->path(), copy, error);
    }
    return !failed();
}

std::string ProgramSession::WinePrefix() const
{
    return throughWine ? directory + "/wine-prefix" : std::string();
}

int ProgramSession::RunInWine(const std::string& windowsCommand, std::string* output)
{
    if (!throughWine)
        return -1;
    const char kBatchFile[] = "wine-command.bat";
    std::ofstream(directory + "/" + kBatchFile, std::ios::binary) << "@echo off\r\n" << windowsCommand << "\r\n";
    // The prefix's server ends once no process of the prefix is left.
    const int code = RunCommand("cd '" + directory + "' && " +
                                    WineCommand(directory, Tested().wine, std::string("cmd /c ") + kBatchFile) + " 2>&1",
                                output);
    RunCommand(WineCommand(directory, Wineserver(), "-w"));
    return code;
}

std::string ProgramSession::Stdout() const
{
    return ToNewlines(StdoutBytes(), lineEnd);
}

std::string ProgramSession::Stderr() const
{
    return ToNewlines(StderrBytes(), lineEnd);
}

std::string ProgramSession::StdoutBytes() const
{
    return directory.empty() ? std::string() : ReadFile(directory + "/stdout.txt");
}

std::string ProgramSession::StderrBytes() const
{
    return directory.empty() ? std::string() : ReadFile(directory + "/stderr.txt");
}

void ProgramSession::Reap(int status)
{
    reaped = true;
    exitStatus = status;
}

bool ProgramSession::Running()
{
    if (pid <= 0 || reaped)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        if (launchOptions.detaches && !adopted) {
            adopted = true;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                Note("the launcher ended with " + DescribeEnd(status));
            } else if (const pid_t program = AdoptProgram(); program > 0) {
                pid = program;
                return true;
            } else {
                Note("the launcher ended and left no program running");
            }
        }
        Reap(status);
        return false;
    }
    return true;
}

bool ProgramSession::WaitForWindow(double seconds)
{
    const auto deadline = DeadlineIn(seconds);
    while (Clock::now() < deadline) {
        if (!Running() && WineFailedToStartIt()) {
            // Under load Wine now and then fails to start a program at all (about one
            // session in a hundred): it ends before the program's first line, with
            // Wine's own message or none. That is Wine's failure, not the program's, so
            // the run is made once more in a fresh directory.
            Note("Wine did not start the program (exit code " + std::to_string(WEXITSTATUS(exitStatus)) +
                 ", stdout \"" + Stdout() + "\"); started it once more");
            relaunched = true;
            std::error_code ignored;
            RunCommand(WineCommand(directory, Wineserver(), "-k >/dev/null 2>&1"));
            std::filesystem::remove_all(directory, ignored);
            pid = -1;
            reaped = false;
            exitStatus = 0;
            Launch(launchOptions);
            continue;
        }
        if (!Running()) {
            Note("the program ended before its window was shown, with " + DescribeEnd(exitStatus) +
                 (desktop->Answers() ? "" : "; the " + desktop->Name() + " display does not answer either"));
            return false;
        }
        if (desktop->FindWindow())
            return true;
        std::this_thread::sleep_for(kPollInterval);
    }
    Note("no visible window titled \"Skitterdrift\" within " + std::to_string(seconds) + " s");
    return false;
}

bool ProgramSession::WineFailedToStartIt() const
{
    if (!throughWine || relaunched || !WIFEXITED(exitStatus) || WEXITSTATUS(exitStatus) == 0 ||
        WEXITSTATUS(exitStatus) == 255)
        return false;
    const std::string out = Stdout();
    return out.rfind("Renderer: ", 0) != 0 && out.find("Failed to create GLFW window!") == std::string::npos;
}

void ProgramSession::Key(const std::string& keyName)
{
    const std::string problem = desktop->Key(keyName);
    if (!problem.empty())
        Note(problem);
}

void ProgramSession::MovePointer(int x, int y)
{
    const std::string problem = desktop->MovePointer(x, y);
    if (!problem.empty())
        Note(problem);
}

void ProgramSession::Resize(int width, int height)
{
    const std::string problem = desktop->Resize(width, height);
    if (!problem.empty())
        Note(problem);
}

bool ProgramSession::RequestClose()
{
    const std::string problem = desktop->RequestClose();
    if (!problem.empty())
        Note(problem);
    return problem.empty();
}

Picture ProgramSession::Screenshot()
{
    return desktop->Screenshot();
}

std::optional<Picture> ProgramSession::AwaitPicture(const std::function<bool(const Picture&)>& condition,
                                                    const std::string& what, double seconds)
{
    const auto deadline = DeadlineIn(seconds);
    Picture last;
    while (Clock::now() < deadline) {
        Picture picture = Screenshot();
        if (!picture.Empty()) {
            if (condition(picture) && Screenshot() == picture)
                return picture;
            last = std::move(picture);
        } else if (!Running()) {
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    std::string seen = last.Empty() ? "no picture could be taken" : "last picture " + SavePicture(last, "timeout");
    Note("gave up waiting for " + what + (Running() ? "" : " (the program has ended)") + "; " + seen);
    return std::nullopt;
}

std::optional<Picture> ProgramSession::PointAt(int x, int y)
{
    // A move to where the pointer already is sends no event, so come from a neighbour;
    // on Wayland the move that enters the window tells only that it entered.
    MovePointer(x + 4, y + 4);
    MovePointer(x, y);
    const double scale = desktop->Scale();
    const int markerX = static_cast<int>(std::lround(x * scale));
    const int markerY = static_cast<int>(std::lround(y * scale));
    return AwaitPicture([markerX, markerY](const Picture& p) { return ShowsMarkerAt(p, markerX, markerY); },
                        "the cursor marker at " + std::to_string(markerX) + ", " + std::to_string(markerY));
}

std::string ProgramSession::SavePicture(const Picture& picture, const std::string& label)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string testName =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "outside-test";
    const std::filesystem::path folder = std::filesystem::path(BINARY_DIR) / "e2e-pictures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path =
        (folder / SafeFileName(testName + "-" + std::to_string(++savedPictures) + "-" + label + ".png")).string();
    return WritePng(picture, path) ? path : "(could not write " + path + ")";
}

std::optional<int> ProgramSession::WaitForExit(double seconds)
{
    const auto deadline = DeadlineIn(seconds);
    while (Running()) {
        if (Clock::now() >= deadline) {
            Note("the program was still running after " + std::to_string(seconds) + " s and was killed");
            SignalAll(SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            Reap(status);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid <= 0)
        return std::nullopt;
    if (const std::optional<int> code = WindowsExitCode())
        return *code;
    if (WIFEXITED(exitStatus))
        return WEXITSTATUS(exitStatus);
    return -WTERMSIG(exitStatus);
}

std::optional<int> ProgramSession::WindowsExitCode() const
{
    if (!throughWine)
        return std::nullopt;
    const std::string text = ReadFile(directory + "/" + kWineExitCodeFile);
    char* end = nullptr;
    const long code = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return std::nullopt;
    // As Wine hands a Windows exit code to Linux: its low byte, but 1 for a code
    // whose low byte alone would read as success.
    const auto windowsCode = static_cast<std::uint32_t>(code);
    if (windowsCode != 0 && (windowsCode & 0xff) == 0)
        return 1;
    return static_cast<int>(windowsCode & 0xff);
}

void ProgramSession::Signal(int signalNumber)
{
    // To the whole process group, which under Wine holds the program beside its batch file.
    if (pid > 0 && !reaped)
        SignalAll(signalNumber);
}

std::string ProgramSession::Describe() const
{
    return notes + "--- stdout of the program ---\n" + Stdout() + "--- stderr of the program ---\n" + Stderr() +
           "---\n";
}
