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

}  // namespace

bool MinimiseWindow(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XUnmapWindow(display, window);
    SetWmState(display, window, IconicState);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool RestoreWindow(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XMapWindow(display, window);
    SetWmState(display, window, NormalState);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
