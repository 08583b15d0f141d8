// One run of the real program for an end-to-end test: started in a fresh directory
// with its output in files, driven on the test's desktop (X11 or Wayland, Desktop.h)
// with real key and pointer events, photographed, and always killed at the end. The
// program is the build's own, a Windows build run through Wine, or a build for another
// processor run through an emulator.
#pragma once

#include "Desktop.h"
#include "Expectations.h"
#include "Picture.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct LaunchOptions {
    // Text written as Skitterdrift.glsl into the run directory; when unset, the real
    // shader file of the build is copied there.
    std::optional<std::string> shaderText;
    // False to start the program with no shader file at all.
    bool withShaderFile = true;
    // Changes to the environment: a name with a value sets it, a name without unsets it.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // Words run in front of the program, such as a tracer: {"apitrace", "trace", ...}.
    std::vector<std::string> launcher;
    // True to run this build's own program even where the tests drive another build.
    bool ownBuild = false;
    // True to run a window manager on the X display, started before the program and
    // ended with the session. Wayland has none to start: its compositor is one.
    bool windowManager = false;
    // Words run in place of the program, such as the installed command:
    // {"skitterdrift", "--shader-dir", "."}. The run directory then gets a shader file
    // only from shaderText. Not for a Windows program.
    std::vector<std::string> command;
    // True when the command starts the program and ends, as a desktop's launcher does
    // ("gio launch FILE.desktop"): the session then follows the program it left, which
    // the test process adopts as the subreaper of its descendants.
    bool detaches = false;
    // For a Windows program: Windows commands run one after the other in the session's
    // prefix before the program starts, such as a silent install (see RunInWine). The
    // program is not started when one fails.
    std::vector<std::string> wineSetup;
    // For a Windows program: the batch-file line that starts it, in place of its own
    // path. The run directory then gets a shader file only from shaderText.
    std::string windowsCommand;
};

// The program the tests drive, read once from the environment. By default the build's
// own. SKITTERDRIFT_E2E_PROGRAM names another build of it; with SKITTERDRIFT_E2E_WINE,
// the path of Wine's loader, it is a Windows build, run through Wine with a prefix of
// its own for each run: a copy of the prepared prefix SKITTERDRIFT_E2E_WINE_TEMPLATE
// names, or else one that Wine sets up anew. With SKITTERDRIFT_E2E_EMULATOR, the words
// of an emulator's command separated by ';' as in a CMake list (the cross build's
// CMAKE_CROSSCOMPILING_EMULATOR), it is a build for another processor, run through that
// command.
struct TestedProgram {
    std::string program;                // the executable
    std::string wine;                   // Wine's loader for a Windows program, else empty
    std::string winePrefixTemplate;     // a prefix that Wine has set up, to copy; may be empty
    std::vector<std::string> emulator;  // the words run in front of the program, else none

    bool Windows() const { return !wine.empty(); }
    bool Emulated() const { return !emulator.empty(); }
};
const TestedProgram& Tested();

// Empty when lines begin with the banner: the four driver lines in their framing
// ("Renderer: ", "OpenGL version supported ", "Supported GLSL version is " ... ".",
// "Using GLEW version " with GLEW's own version and "."), then kHelpLines; else what
// is wrong.
std::string DescribeBannerProblems(const std::vector<std::string>& lines);

// A file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Runs a shell command; its exit status, or -1 when it could not run or was killed.
// Its standard output goes to output when given.
int RunCommand(const std::string& command, std::string* output = nullptr);

// The path of a Linux file on Wine's drive Z:, which is the Linux root.
std::string WindowsPath(const std::string& path);

// Splits text into lines at '\n'; a final newline ends the last line.
std::vector<std::string> SplitLines(const std::string& text);

// Empty when every line of the bytes ends in lineEnd and no other carriage return is
// among them; else what is wrong.
std::string DescribeLineEndProblems(const std::string& bytes, const std::string& lineEnd);

class ProgramSession {
public:
    explicit ProgramSession(const LaunchOptions& options = {});
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // The run directory, which is the program's working directory.
    const std::string& Directory() const { return directory; }
    // The Wine prefix of a Windows program's session, in the run directory; else empty.
    std::string WinePrefix() const;
    // Runs a Windows command line in the session's Wine prefix from a batch file in the
    // run directory, and waits until it and all it started have ended (an NSIS
    // uninstaller hands over to a copy of itself and returns at once), so not while the
    // program runs. The batch file's exit code, or -1 when it could not run; its output
    // goes to output when given.
    int RunInWine(const std::string& windowsCommand, std::string* output = nullptr);
    // What ends a line of the program's console output: "\r\n" from a Windows program,
    // whose standard streams are in text mode, else "\n".
    const std::string& LineEnd() const { return lineEnd; }
    // The program's output with its line ends written as '\n'.
    std::string Stdout() const;
    std::string Stderr() const;
    // The bytes as the program wrote them.
    std::string StdoutBytes() const;
    std::string StderrBytes() const;

    // Waits until the program's window is visible, then gives it the keyboard focus.
    // False when the program ends first or the window does not come.
    bool WaitForWindow(double seconds = kPatience);
    // The X window id; 0 before the window is found and on Wayland.
    unsigned long Window() const { return desktop->XWindow(); }
    // The desktop the program runs on.
    Desktop& OnDesktop() { return *desktop; }

    // A real key press and release, by X key name ("space", "s", "S", "Escape"); a
    // capital letter is typed with Shift.
    void Key(const std::string& keyName);
    // Moves the real pointer to (x, y) of the window, in its screen coordinates.
    void MovePointer(int x, int y);
    // Resizes the window, in its screen coordinates.
    void Resize(int width, int height);
    // Asks the window to close as a desktop's close button does (WM_DELETE_WINDOW on
    // X11, the toplevel's close event on Wayland). False, with a note, when it could
    // not be asked.
    bool RequestClose();

    // The window's content now; an empty picture when it cannot be read.
    Picture Screenshot();
    // Polls screenshots until one meets the condition and the next one is the same
    // picture (so that it is not caught half-drawn). On timeout, saves the last
    // picture seen, notes what was awaited and returns nothing.
    std::optional<Picture> AwaitPicture(const std::function<bool(const Picture&)>& condition,
                                        const std::string& what, double seconds = kPatience);
    // Moves the pointer to (x, y) and waits for a frame that draws the cursor marker
    // there, which proves that a frame has been drawn since. On a scaled display the
    // marker is looked for at (x, y) times the scale, in framebuffer pixels.
    std::optional<Picture> PointAt(int x, int y);

    // Saves picture as a PNG file under the build directory, named after the running
    // test and label; returns the path.
    std::string SavePicture(const Picture& picture, const std::string& label);

    // Waits for the program to end: its exit code (0 to 255), or minus the signal that
    // ended it. When it is still running after the timeout it is killed, a note is
    // made and nothing is returned. A Windows program's exit code is the one Windows
    // gave it, as Wine would pass it on to Linux.
    std::optional<int> WaitForExit(double seconds = kPatience);
    // Sends a signal to the program, with its launcher if it has one.
    void Signal(int signalNumber);
    bool Running();

    // Everything a failure message needs: notes, pictures saved, stdout and stderr.
    std::string Describe() const;
    void Note(const std::string& text) { notes += text + "\n"; }

private:
    void StartWindowManager();
    void Launch(const LaunchOptions& options);
    // True, once, when a run through Wine has ended before the program printed a line:
    // Wine did not start it.
    bool WineFailedToStartIt() const;
    bool PrepareWinePrefix();
    void Reap(int status);
    // The exit code a Windows program ended with, once its batch file has written it.
    std::optional<int> WindowsExitCode() const;
    // After a detaching command has ended: the program it left, now a child of this
    // process; -1 when none comes within a few seconds.
    pid_t AdoptProgram();
    // Sends a signal to the program's process group, and to the program itself when a
    // launcher started it in the launcher's group.
    void SignalAll(int signalNumber);

    LaunchOptions launchOptions;
    bool relaunched = false;         // started once more after Wine failed to start it
    std::string directory;
    bool throughWine = false;        // a Windows program, with a Wine prefix of its own in directory
    std::string lineEnd = "\n";
    pid_t pid = -1;                  // the program (or its launcher)
    pid_t group = -1;                // the process group the launch made, led by the first pid
    bool adopted = false;            // pid is the program a detaching command left
    bool reaped = false;
    int exitStatus = 0;              // waitpid status once reaped
    pid_t windowManager = -1;        // leader of its own process group, once started
    std::unique_ptr<Desktop> desktop = OpenDesktop();
    std::string notes;
    int savedPictures = 0;
};
