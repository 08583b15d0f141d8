// Minimising and restoring a window as an X window manager does it. A client asks for
// a minimise with a WM_CHANGE_STATE message to the root window, which nothing answers
// without a window manager; the manager then unmaps the window and sets its WM_STATE
// property to IconicState, and on restore maps it and sets NormalState. This does the
// manager's part directly, so the program sees the same events as under a real one.
#include "WindowState.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Sets the ICCCM WM_STATE property: the state and no icon window.
void SetWmState(Display* display, Window window, long state)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const long data[2] = {state, static_cast<long>(None)};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
}

// Maps or unmaps the window and sets the state a window manager would give it.
bool ChangeWindowState(unsigned long window, bool mapped, long state)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    if (mapped)
        XMapWindow(display, window);
    else
        XUnmapWindow(display, window);
    SetWmState(display, window, state);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

}  // namespace

bool MinimiseWindow(unsigned long window)
{
    return ChangeWindowState(window, false, IconicState);
}

bool RestoreWindow(unsigned long window)
{
    return ChangeWindowState(window, true, NormalState);
}
