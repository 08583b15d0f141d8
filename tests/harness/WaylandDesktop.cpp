// The Wayland desktop of the end-to-end tests: a headless sway. The window is found and
// closed through sway's IPC (swaymsg, read with jq), photographed with grim, and driven
// by the test client wayland_virtual_input, which holds one virtual keyboard with the
// standard keymap and one virtual pointer for the whole session: GLFW names a key by
// its keycode, so keys go in as evdev codes, and the pointer must stay between moves.
#include "Desktop.h"
#include "ProgramSession.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

// sway's criteria for the program's window.
const std::string kCriteria = "'[title=\"^Skitterdrift$\"]'";

// How long a command of the input client may take, in milliseconds.
const int kAnswerTimeout = 20000;

// The evdev codes (linux/input-event-codes.h) of the keys the tests type, by X key name.
const std::map<std::string, int> kEvdevCodes = {
    {"Escape", 1}, {"space", 57}, {"Return", 28},
    {"q", 16}, {"w", 17}, {"e", 18}, {"r", 19}, {"t", 20}, {"y", 21}, {"u", 22}, {"i", 23}, {"o", 24},
    {"p", 25}, {"a", 30}, {"s", 31}, {"d", 32}, {"f", 33}, {"g", 34}, {"h", 35}, {"j", 36}, {"k", 37},
    {"l", 38}, {"z", 44}, {"x", 45}, {"c", 46}, {"v", 47}, {"b", 48}, {"n", 49}, {"m", 50},
};
const int kLeftShift = 42;

// The window's content in the compositor's layout, in logical pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The test client that holds the virtual keyboard and pointer: one command a line on
// its standard input, one answer a line on its standard output.
class VirtualInput {
public:
    ~VirtualInput()
    {
        if (pid <= 0)
            return;
        close(toClient);  // end of input: the client removes its devices and ends
        close(fromClient);
        int status = 0;
        for (int waited = 0; waited < 100 && waitpid(pid, &status, WNOHANG) == 0; ++waited)
            usleep(20000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }

    // Starts the client and waits for its devices; empty, or what went wrong.
    std::string Start()
    {
#ifdef WAYLAND_VIRTUAL_INPUT
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return "cannot make pipes for the input client";
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            execl(WAYLAND_VIRTUAL_INPUT, WAYLAND_VIRTUAL_INPUT, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toClient = in[1];
        fromClient = out[0];
        if (pid < 0)
            return "cannot start the input client";
        // A client that has ended must not take the tests with it through SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        const std::string answer = ReadLine();
        return answer == "ready" ? "" : "the input client did not get ready: \"" + answer + "\"";
#else
        return "the Wayland input client (tests/wayland) was not built";
#endif
    }

    // Sends one command; empty when it was carried out, else what went wrong.
    std::string Send(const std::string& command)
    {
        if (pid <= 0)
            return "no input client for \"" + command + "\"";
        const std::string line = command + "\n";
        if (write(toClient, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return "the input client took no \"" + command + "\"";
        const std::string answer = ReadLine();
        return answer == "ok" ? "" : "\"" + command + "\" answered \"" + answer + "\"";
    }

private:
    std::string ReadLine()
    {
        std::string line;
        char c = 0;
        while (true) {
            pollfd ready{fromClient, POLLIN, 0};
            if (poll(&ready, 1, kAnswerTimeout) <= 0)
                return line + " (no answer in time)";
            if (read(fromClient, &c, 1) != 1)
                return line + " (the client ended)";
            if (c == '\n')
                return line;
            line.push_back(c);
        }
    }

    pid_t pid = -1;
    int toClient = -1;
    int fromClient = -1;
};

class WaylandDesktop : public Desktop {
public:
    // The devices come before the program's window, as on a real desktop.
    WaylandDesktop() : inputProblem(input.Start()) {}

    std::string Name() const override { return "Wayland"; }

    bool FindWindow() override
    {
        std::string found;
        const std::string query =
            "swaymsg -t get_tree 2>/dev/null | jq -r 'first(.. | objects | "
            "select(.name? == \"Skitterdrift\" and .visible? == true) | "
            "\"\\(.rect.x + .window_rect.x) \\(.rect.y + .window_rect.y) \\(.window_rect.width) "
            "\\(.window_rect.height)\")' 2>/dev/null";
        if (RunCommand(query, &found) != 0)
            return false;
        std::istringstream in(found);
        Rect rect;
        if (!(in >> rect.x >> rect.y >> rect.width >> rect.height) || rect.width <= 0 || rect.height <= 0)
            return false;
        window = rect;
        RunCommand("swaymsg " + kCriteria + " focus >/dev/null 2>&1");
        return true;
    }

    bool Answers() override { return RunCommand("swaymsg -t get_version >/dev/null 2>&1") == 0; }

    std::string Key(const std::string& keyName) override
    {
        if (!inputProblem.empty())
            return inputProblem;
        std::string name = keyName;
        const bool shifted = name.size() == 1 && std::isupper(static_cast<unsigned char>(name[0]));
        if (shifted)
            name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        const auto code = kEvdevCodes.find(name);
        if (code == kEvdevCodes.end())
            return "no evdev code for the key " + keyName;
        if (!shifted)
            return input.Send("key " + std::to_string(code->second));
        std::string problem = input.Send("press " + std::to_string(kLeftShift));
        if (problem.empty())
            problem = input.Send("key " + std::to_string(code->second));
        const std::string released = input.Send("release " + std::to_string(kLeftShift));
        return problem.empty() ? released : problem;
    }

    // The compositor draws the pointer into its pictures, so the pointer leaves the
    // window again after each move; the program keeps the last position it was told.
    // A move that enters the window brings only the enter event, without a position,
    // so the pointer enters beside the place and then moves onto it.
    std::string MovePointer(int x, int y) override
    {
        if (!inputProblem.empty())
            return inputProblem;
        const Rect layout = Layout();
        if (layout.width <= 0)
            return "sway reports no output";
        const auto moveTo = [this, &layout](int layoutX, int layoutY) {
            return input.Send("move " + std::to_string(layoutX) + " " + std::to_string(layoutY) + " " +
                              std::to_string(layout.width) + " " + std::to_string(layout.height));
        };
        std::string problem = moveTo(window.x + x + (x > 0 ? -1 : 1), window.y + y);
        if (problem.empty())
            problem = moveTo(window.x + x, window.y + y);
        if (problem.empty())
            problem = moveTo(0, 0);  // the window is centred, well away from the corner
        return problem;
    }

    // A floating window, so it takes the size asked for; then waits until sway says so.
    std::string Resize(int width, int height) override
    {
        const std::string command = "swaymsg " + kCriteria + " resize set width " + std::to_string(width) +
                                    " px height " + std::to_string(height) + " px >/dev/null 2>&1";
        if (RunCommand(command) != 0)
            return "swaymsg resize failed";
        for (int tries = 0; tries < 200; ++tries) {
            if (FindWindow() && window.width == width && window.height == height)
                return "";
            usleep(50000);
        }
        return "the window did not take the size " + std::to_string(width) + " x " + std::to_string(height);
    }

    // What a compositor's close control sends: xdg_toplevel's close event.
    std::string RequestClose() override
    {
        return RunCommand("swaymsg " + kCriteria + " kill >/dev/null 2>&1") == 0 ? "" : "swaymsg kill failed";
    }

    // grim takes the region at the output's scale, so a scaled window comes in
    // framebuffer pixels.
    Picture Screenshot() override
    {
        if (window.width <= 0)
            return {};
        const std::string region = std::to_string(window.x) + "," + std::to_string(window.y) + " " +
                                   std::to_string(window.width) + "x" + std::to_string(window.height);
        std::string bytes;
        if (RunCommand("grim -t ppm -g '" + region + "' - 2>/dev/null", &bytes) != 0)
            return {};
        return ParsePpm(bytes);
    }

    double Scale() override
    {
        std::string text;
        if (RunCommand("swaymsg -t get_outputs 2>/dev/null | jq -r '.[0].scale' 2>/dev/null", &text) != 0)
            return 0.0;
        return std::atof(text.c_str());
    }

private:
    // The output layout's size in logical pixels: the one output, at the origin.
    Rect Layout()
    {
        std::string text;
        RunCommand("swaymsg -t get_outputs 2>/dev/null | jq -r '.[0].rect | \"\\(.width) \\(.height)\"' 2>/dev/null",
                   &text);
        Rect layout;
        std::istringstream(text) >> layout.width >> layout.height;
        return layout;
    }

    Rect window;               // the window's content, once found
    VirtualInput input;
    std::string inputProblem;  // why the input client cannot serve, if it cannot
};

}  // namespace

std::unique_ptr<Desktop> OpenWaylandDesktop()
{
    return std::make_unique<WaylandDesktop>();
}
