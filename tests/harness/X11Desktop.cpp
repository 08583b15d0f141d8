// The X11 desktop of the end-to-end tests: an X server with no window manager, driven
// with real key and pointer events through XTEST (xdotool) and photographed with
// ImageMagick's import.
#include "CloseRequest.h"
#include "Desktop.h"
#include "ProgramSession.h"

#include <cstdlib>
#include <string>

namespace {

class X11Desktop : public Desktop {
public:
    std::string Name() const override { return "X11"; }

    bool FindWindow() override
    {
        std::string found;
        if (RunCommand("xdotool search --onlyvisible --name '^Skitterdrift$' 2>/dev/null", &found) != 0)
            return false;
        window = std::strtoul(found.c_str(), nullptr, 10);
        if (window == 0)
            return false;
        RunCommand("timeout 20 xdotool windowfocus --sync " + std::to_string(window) + " 2>&1");
        return true;
    }

    bool Answers() override { return RunCommand("xdotool getdisplaygeometry >/dev/null 2>&1") == 0; }

    std::string Key(const std::string& keyName) override
    {
        return RunCommand("timeout 20 xdotool key " + keyName + " 2>&1") == 0 ? ""
                                                                               : "xdotool key " + keyName + " failed";
    }

    std::string MovePointer(int x, int y) override
    {
        const std::string command = "timeout 20 xdotool mousemove --window " + std::to_string(window) + " " +
                                    std::to_string(x) + " " + std::to_string(y) + " 2>&1";
        if (RunCommand(command) == 0)
            return "";
        return "xdotool mousemove to " + std::to_string(x) + ", " + std::to_string(y) + " failed";
    }

    // There is no window manager in the way.
    std::string Resize(int width, int height) override
    {
        const std::string command = "timeout 20 xdotool windowsize --sync " + std::to_string(window) + " " +
                                    std::to_string(width) + " " + std::to_string(height) + " 2>&1";
        return RunCommand(command) == 0 ? "" : "xdotool windowsize failed";
    }

    std::string RequestClose() override
    {
        return SendCloseRequest(window) ? "" : "could not send WM_DELETE_WINDOW";
    }

    Picture Screenshot() override
    {
        if (window == 0)
            return {};
        std::string bytes;
        if (RunCommand("import -window " + std::to_string(window) + " -depth 8 ppm:- 2>/dev/null", &bytes) != 0)
            return {};
        return ParsePpm(bytes);
    }

    unsigned long XWindow() const override { return window; }

    double Scale() override { return 1.0; }

private:
    unsigned long window = 0;  // X window id, once found
};

}  // namespace

std::unique_ptr<Desktop> OpenX11Desktop()
{
    return std::make_unique<X11Desktop>();
}
